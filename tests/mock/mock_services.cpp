#include "mock/mock_services.h"

#include <algorithm>

#include <sys/socket.h>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include "qt/gbk.h"

namespace pagloom::testing {

// Cuts the target at its first '?', or keeps it whole when there is none; "/search?q=a" gives
// "/search".
QByteArray MockRequest::path() const {
  const qsizetype q = target.indexOf('?');
  return q < 0 ? target : target.left(q);
}

// Returns the raw, still percent-encoded value of the first query pair that starts with "key=". A
// missing query, a missing key or a bare "key" without '=' gives an empty array. Because '=' is
// part of the prefix, key "a" in "/x?ab=1&a=2" matches only the second pair.
QByteArray MockRequest::query_value(const QByteArray& key) const {
  const qsizetype q = target.indexOf('?');
  if (q < 0) return {};
  for (const QByteArray& pair : target.mid(q + 1).split('&')) {
    if (pair.startsWith(key + '=')) return pair.mid(key.size() + 1);
  }
  return {};
}

// Header names are compared without regard to case. When a header repeats, the first one wins, and
// a missing header gives an empty array.
QByteArray MockRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return {};
}

// Holds everything the server thread and the test thread both change. Each member is read or
// written under `mutex`, which is mutable so that const readers can still lock it.
struct MockServices::State {
  mutable QMutex mutex;
  std::vector<MockRequest> log;
  QHash<QByteArray, QString> sessions;   // token -> user name
  QHash<QString, QString> export_named;  // id -> the id its export record names
  QHash<QString, QString> export_links;  // id -> the affiliate link its record carries
  int export_error = 0;                  // status of the error page every export answers
  // Mutable so that export_workbook, which holds a const State, can add its writer time.
  mutable qint64 writer_ms = 0;          // time spent writing workbooks
  QHash<QByteArray, MockFault> faults;   // path -> the fault its requests get
  // Verification mode: searches still answered before the verification page
  // (-1: the mode is off), and whether that page stands in their way now.
  int searches_before_verification = -1;
  bool verification_pending = false;

  // True when this marketplace search meets the verification page.
  bool search_blocked() {
    QMutexLocker lock(&mutex);
    if (verification_pending) return true;
    if (searches_before_verification < 0) return false;
    if (searches_before_verification == 0) {
      searches_before_verification = -1;
      verification_pending = true;
      return true;
    }
    --searches_before_verification;
    return false;
  }
  // Any negative count switches the mode off. Arming also drops a pending page, so a new countdown
  // always starts unblocked.
  void arm_verification(int searches) {
    QMutexLocker lock(&mutex);
    searches_before_verification = searches < 0 ? -1 : searches;
    verification_pending = false;
  }
  // Once the page has appeared, the countdown is already at -1, so solving it lets searches pass
  // until the mode is armed again.
  void solve_verification() {
    QMutexLocker lock(&mutex);
    verification_pending = false;
  }

  // Paths without an entry get MockFault::None and are answered normally.
  MockFault fault_of(const QByteArray& path) const {
    QMutexLocker lock(&mutex);
    return faults.value(path, MockFault::None);
  }

  void record(const MockRequest& request) {
    QMutexLocker lock(&mutex);
    log.push_back(request);
  }
  // The token is a random 64-bit number in hex. It is made before the lock is taken because the
  // global generator is thread-safe. Two logins with the same name get separate tokens.
  QByteArray open_session(const QString& user) {
    const QByteArray token = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QMutexLocker lock(&mutex);
    sessions.insert(token, user);
    return token;
  }
  void close_session(const QByteArray& token) {
    QMutexLocker lock(&mutex);
    sessions.remove(token);
  }
  void close_all_sessions() {
    QMutexLocker lock(&mutex);
    sessions.clear();
  }
  // An empty cookie value never names a user. Unknown tokens, including those removed by logout or
  // end_sessions, give nullopt.
  std::optional<QString> user_of(const QByteArray& token) const {
    QMutexLocker lock(&mutex);
    const auto it = sessions.constFind(token);
    if (token.isEmpty() || it == sessions.constEnd()) return std::nullopt;
    return *it;
  }
};

namespace {

// One answer to one request. When hold, reset or drip is set, serve() acts on the socket and never
// sends raw().
struct Response {
  int status = 200;
  QByteArray reason = "OK";
  QByteArray content_type = "text/html; charset=gbk";
  std::vector<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  bool hold = false;                // never answer
  bool reset = false;               // reset the connection instead of answering
  bool drip = false;                // the head, then a byte now and then, without end
  int delay_ms = 0;                 // answer after this long
  // Used by CutBody and /broken to promise more bytes than the body holds.
  qsizetype announced_length = -1;  // a Content-Length other than the body's

  // Builds the status line, fixed headers, extra headers, a blank line and the body. For html("x")
  // this gives "HTTP/1.1 200 OK", the gbk Content-Type and "Content-Length: 1". Connection: close
  // matches serve() closing after each answer.
  QByteArray raw() const {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    out += "Content-Type: " + content_type + "\r\n";
    out += "Content-Length: " + QByteArray::number(announced_length >= 0 ? announced_length : body.size()) +
           "\r\n";
    out += "Cache-Control: no-cache\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
    return out + "\r\n" + body;
  }
};

// Page bodies are encoded in GBK to match the charset in Response's default content type. The
// bytes are copied by size, so embedded zero bytes are kept.
QByteArray gbk(const QString& text) {
  const Text bytes = to_gbk(text);
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Percent-decoded GBK bytes as a string; `plus_is_space` for form bodies.
QString decode_gbk(QByteArray raw, bool plus_is_space = false) {
  // '+' is replaced before percent-decoding, so an encoded "%2B" still decodes to a literal plus.
  if (plus_is_space) raw.replace('+', ' ');
  const QByteArray bytes = QByteArray::fromPercentEncoding(raw);
  return from_gbk(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Returns only the first matching field, decoded as form data with '+' read as a space.
QString form_value(const QByteArray& form, const QByteArray& key) {
  for (const QByteArray& pair : form.split('&'))
    if (pair.startsWith(key + '=')) return decode_gbk(pair.mid(key.size() + 1), true);
  return {};
}

// Splits on ';' and trims each pair, so for "a=1; sid=ff" the name "sid" gives "ff". The first
// match wins.
QByteArray cookie_value(const QByteArray& cookie_header, const QByteArray& name) {
  for (QByteArray pair : cookie_header.split(';')) {
    pair = pair.trimmed();
    if (pair.startsWith(name + '=')) return pair.mid(name.size() + 1);
  }
  return {};
}

Response html(const QString& page, int status = 200, const QByteArray& reason = "OK") {
  Response r;
  r.status = status;
  r.reason = reason;
  r.body = gbk(page);
  return r;
}

Response redirect(const QByteArray& location) {
  Response r;
  r.status = 302;
  r.reason = "Found";
  r.headers.push_back({"Location", location});
  r.body = gbk(
      QStringLiteral("<html><body><a href=\"%1\">继续</a></body></html>").arg(QString::fromLatin1(location)));
  return r;
}

// Each page also declares gbk in a meta tag, so a viewer that reads the saved file without HTTP
// headers decodes it the same way.
QString page_head(const QString& title) {
  return QStringLiteral(
             "<!DOCTYPE html>\n<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
             "charset=gbk\">\n"
             "<title>") +
         title + QStringLiteral("</title></head>\n<body>\n");
}

const QString kPageEnd = QStringLiteral("\n</body></html>\n");

// The program's login viewer shows only the right part of a wide page.
const QString kRightColumn = QStringLiteral("<div class=\"side\" style=\"margin-left:650px;width:460px\">\n");

// The login form; it never holds the logout word.
Response login_page(const QString& notice = {}) {
  // `notice` carries messages such as the empty-name or please-log-in messages. With no notice,
  // the page is only the form.
  QString page = page_head(QStringLiteral("会员登录")) + kRightColumn;
  page += QStringLiteral("<h2>联盟会员登录</h2>\n");
  if (!notice.isEmpty()) page += QStringLiteral("<p class=\"notice\">") + notice + QStringLiteral("</p>\n");
  page += QStringLiteral(
      "<form id=\"login-form\" method=\"post\" action=\"/login.do\">\n"
      "<p>用户名：<input type=\"text\" name=\"user\" id=\"user\"></p>\n"
      "<p>密　码：<input type=\"password\" name=\"password\" id=\"password\"></p>\n"
      "<p><input type=\"submit\" id=\"login-button\" value=\"登录\"></p>\n"
      "</form>\n<p><a href=\"/login.htm\">登录页</a></p></div>");
  return html(page + kPageEnd);
}

// Among the pages built here, only the top bar carries the 退出 link, so member pages contain the
// logout word and the login page does not.
QString top_bar(const QString& user) {
  return QStringLiteral("<div class=\"top\">欢迎您，") + user +
         QStringLiteral(
             "！ <a href=\"/membersvc/index.htm\">会员中心</a> <a href=\"/logout.do\">退出</a></div>\n");
}

Response member_centre(const QString& user) {
  QString page = page_head(QStringLiteral("会员中心")) + kRightColumn;
  page += top_bar(user);
  page += QStringLiteral(
      "<h2>联盟会员中心</h2>\n<ul>\n"
      "<li><a href=\"/union/spread/selfservice/merchandisePromotion.htm\">推广商品</a></li>\n"
      "<li>本月预估收入：<em>0.00</em>元</li>\n</ul></div>");
  return html(page + kPageEnd);
}

// Products come from mock_products for the keyword and sort key. Each occurrence of the keyword in
// a title is wrapped in a span, so the title the program reads has markup around the keyword.
Response promotion_page(const QString& user, const QString& keyword, const QString& sort_key) {
  const std::vector<MockProduct> products = mock_products(keyword, sort_key);
  QString page = page_head(QStringLiteral("推广商品搜索"));
  page += top_bar(user);
  page += QStringLiteral("<div class=\"search-bar\">关键词：") + keyword + QStringLiteral(" 共找到 ") +
          QString::number(products.size()) + QStringLiteral(" 件商品</div>\n<ul class=\"result-list\">\n");
  for (const MockProduct& p : products) {
    QString title = p.title;
    title.replace(keyword, QStringLiteral("<span>") + keyword + QStringLiteral("</span>"));
    // The program reads an entry from "onerror" to "J_WangWang": the item id
    // after the first "id=", the title after "_blank\">", the merchant after
    // the keeper label; nothing in between may hold those markers.
    page += QStringLiteral(
                "<li class=\"result-item\">\n<div class=\"list-info\">\n<div class=\"pic\"><img src=\"") +
            p.picture +
            QStringLiteral("_80x80.jpg\" onerror=\"this.src='http://img.mock.test/nopic.gif'\" /></div>\n") +
            QStringLiteral("<div class=\"title\"><a href=\"") + p.page +
            QStringLiteral("\" target=\"_blank\">") + title +
            QStringLiteral("</a></div>\n<div class=\"shop\">掌柜：") + p.merchant +
            QStringLiteral("<span class=\"J_WangWang\" data-nick=\"") + p.merchant +
            QStringLiteral("\"></span></div>\n</div>\n<div class=\"stat\">月推广量：<em>") +
            QString::number(p.sales) + QStringLiteral("</em>件 佣金比率：<em>") +
            QString::number(p.commission_rate, 'f', 1) + QStringLiteral("%</em> 30天支出佣金：<em>") +
            QString::number(p.commission_fee, 'f', 2) + QStringLiteral("</em>元 价格：<em>") + p.price +
            QStringLiteral("</em>元</div>\n</li>\n");
  }
  // Every result set is shown as a single page.
  page += QStringLiteral("</ul>\n<div class=\"pager\">第1页</div>");
  return html(page + kPageEnd);
}

QString listing(const QString& id, const QString& title, const QString& merchant, const QString& price,
                int sales, const QString& picture, const QString& page) {
  // The program cuts a listing from nid="<id> to the rating label and reads
  // the picture, page address, price and sales markers inside it.
  return QStringLiteral("<div class=\"item\" nid=\"") + id +
         QStringLiteral("\" data-category=\"auctions\">\n<div class=\"pic\"><a class=\"pic-link\" href=\"") +
         page +
         QStringLiteral("\" target=\"_blank\" traceNum=\"1\"><img class=\"J_ItemPic\" data-ks-lazyload=\"") +
         picture + QStringLiteral("_210x210.jpg\" alt=\"\" /></a></div>\n") +
         QStringLiteral("<div class=\"row price-row\"><span class=\"price\">￥") + price +
         QStringLiteral("<em>包邮</em></span><span class=\"deal-cnt\">最近30天 ") + QString::number(sales) +
         QStringLiteral("人付款</span></div>\n<div class=\"row title-row\"><a traceNum=\"2\" href=\"") +
         page + QStringLiteral("\" class=\"J_ClickStat\" target=\"_blank\">") + title +
         QStringLiteral(
             "</a></div>\n<div class=\"row shop-row\"><a class=\"shopname\" "
             "href=\"http://shop.mock.test/\">") +
         merchant + QStringLiteral("</a><span class=\"location\">浙江 杭州</span></div>\n") +
         QStringLiteral(
             "<div class=\"row dsr\"><span>如实描述 4.8</span> <span>服务态度 4.8</span></div>\n</div>\n");
}

// Builds id "99" followed by 31415926 + n*1111, padded to 8 digits. For n = 1 this is id
// "9931417037" with price "29.90", 137 sales, and the title at index n % 4.
QString filler_listing(int n) {
  static const char* const kTitles[] = {"休闲运动鞋 男款透气跑步鞋", "保温杯 不锈钢大容量",
                                        "纯棉四件套 简约条纹", "无线蓝牙耳机 降噪"};
  const QString id = QStringLiteral("99%1").arg(31415926 + n * 1111, 8, 10, QLatin1Char('0'));
  return listing(id, QString::fromUtf8(kTitles[n % 4]), QStringLiteral("路过的小店"),
                 QString::number(19.9 + n * 10, 'f', 2), 100 + n * 37,
                 QStringLiteral("http://img.mock.test/bao/uploaded/i2/") + id + QStringLiteral(".jpg"),
                 QStringLiteral("http://item.mock.test/item.htm?id=") + id);
}

// Two unrelated listings come before the matching products and two come after, so a parser must
// pick the right listings out from between them. The query is inserted into the title and the
// input value as it is.
Response marketplace_page(const QString& query) {
  QString page = page_head(query + QStringLiteral(" - 商品搜索"));
  page += QStringLiteral("<form class=\"search\" action=\"/search\"><input name=\"q\" value=\"") + query +
          QStringLiteral("\"><button>搜索</button></form>\n<div class=\"items\">\n");
  page += filler_listing(0) + filler_listing(1);
  for (const MockProduct& p : mock_products_titled(query))
    page += listing(p.id, p.title, p.merchant, p.price, p.sales, p.picture, p.page);
  page += filler_listing(2) + filler_listing(3);
  page += QStringLiteral("</div>");
  return html(page + kPageEnd);
}

// Copies the maps and checks the error status under the lock, then runs the workbook writer with
// no lock held, so the writer does not stall other requests. A nonzero export_error answers every
// export with that status.
Response export_workbook(const MockServices::State& state, const QByteArray& raw_ids) {
  QHash<QString, QString> named, links;
  {
    QMutexLocker lock(&state.mutex);
    named = state.export_named;
    links = state.export_links;
    if (state.export_error != 0)
      return html(
          page_head(QStringLiteral("出错了")) + QStringLiteral("<p>系统繁忙，请稍后再试</p>") + kPageEnd,
          state.export_error, "Error");
  }
  QJsonArray header;
  for (const char* name : {"商品ID", "商品主图", "商品名称", "商品详情页链接地址", "推广链接", "掌柜",
                           "商品价格(单位：元)", "收入比率(%)", "月推广量"})
    header.append(QString::fromUtf8(name));
  QJsonArray rows;
  // Each comma-separated piece is percent-decoded. Empty pieces, such as those from "a,,b" or a
  // trailing comma, are skipped and do not count toward kExportLimit.
  for (const QByteArray& raw : raw_ids.split(',')) {
    QString id = decode_gbk(raw);
    if (id.isEmpty()) continue;
    // Like the service, the export holds the first 30 ids and drops the rest.
    if (rows.size() == MockServices::kExportLimit) break;
    const QString asked = id;
    // export_named can make a row show another id's data, but the link lookup below still uses the
    // id that was asked for. After export_record_of("1","2"), the row for "1" carries id "2" and
    // product 2's fields, together with the link set for "1", if any.
    id = named.value(asked, asked);
    const std::optional<MockProduct> p = mock_product_by_id(id);
    QJsonArray row;
    row.append(id);
    row.append(p ? p->picture + QStringLiteral(".jpg") : QString());
    row.append(mock_export_title(id));
    row.append(p ? p->page : QStringLiteral("http://item.mock.test/item.htm?id=") + id);
    row.append(links.contains(asked) ? links.value(asked) : mock_affiliate_link(id));
    row.append(p ? p->merchant : QString());
    // An unknown id gets 10.0 plus the id's length, so "12345" gets 15.0.
    row.append(p ? p->price.toDouble() : 10.0 + static_cast<double>(id.size()));
    row.append(p ? p->commission_rate : 5.0);
    row.append(p ? p->sales : 0);
    rows.append(row);
  }
  QJsonObject input{{"sheet", QStringLiteral("Page1")}, {"header", header}, {"rows", rows}};

  // The time includes starting the process and waiting for it, and it is added to writer_ms
  // whether or not the writer succeeded.
  QElapsedTimer writing;
  writing.start();
  QProcess writer;
  // Uses the interpreter named by PAGLOOM_SYSTEM_PYTHON, or the default path when it is unset. The
  // writer receives the JSON sheet, header and rows on stdin and returns the workbook bytes on
  // stdout.
  writer.start(qEnvironmentVariable("PAGLOOM_SYSTEM_PYTHON", QStringLiteral("/usr/bin/python3")),
               {QStringLiteral(PAGLOOM_MOCK_XLS_SCRIPT)});
  // If the process does not start within 10 s, nothing is sent to it, and the empty output leads
  // to the 500 below.
  if (writer.waitForStarted(10000)) {
    writer.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
    writer.closeWriteChannel();
    writer.waitForFinished(30000);
  }
  const QByteArray workbook = writer.readAllStandardOutput();
  {
    QMutexLocker lock(&state.mutex);
    state.writer_ms += writing.elapsed();
  }
  // An abnormal exit, a nonzero exit code or empty output gives a plain-text 500 carrying the
  // writer's stderr.
  if (writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0 || workbook.isEmpty()) {
    Response r;
    r.status = 500;
    r.reason = "Internal Server Error";
    r.content_type = "text/plain; charset=utf-8";
    r.body = "export writer failed: " + writer.readAllStandardError();
    return r;
  }
  Response r;
  r.content_type = "application/vnd.ms-excel";
  r.headers.push_back({"Content-Disposition", "attachment; filename=\"export.xls\""});
  r.body = workbook;
  return r;
}

Response plain_page(const QString& title, const QString& text) {
  return html(page_head(title) + QStringLiteral("<h2>") + title + QStringLiteral("</h2>\n<p>") + text +
              QStringLiteral("</p>") + kPageEnd);
}

// Short links by their code: "R<id>" redirects to the item page, "P<id>"
// answers a page that holds the item's address, "Loop<n>" redirects to
// "Loop<n+1>" without end, anything else is not found.
Response short_link(const QByteArray& code) {
  // Tested before 'D', so a code that starts with 'R' is always a plain redirect.
  if (code.startsWith('R')) return redirect("/item.htm?id=" + code.mid(1) + "&ali_trackid=2");
  // "D500R123" waits 500 ms and then answers as "R123" would: r is 4, and mid(1, 3) is "500". A
  // 'D' code without an 'R' falls through to the not-found page.
  if (code.startsWith('D') && code.contains('R')) {
    const qsizetype r = code.indexOf('R');
    Response slow = short_link(code.mid(r));
    slow.delay_ms = code.mid(1, r - 1).toInt();
    return slow;
  }
  if (code.startsWith('P'))
    return html(
        page_head(QStringLiteral("淘宝")) +
        QStringLiteral(
            "<p>正在打开……</p>\n<script>var url = 'https://item.taobao.com/item.htm?ut_sk=1&amp;id=") +
        QString::fromLatin1(code.mid(1)) + QStringLiteral("&sourceType=item';</script>") + kPageEnd);
  // "Loop7" redirects to "/h.Loop8". A non-numeric tail reads as 0, so "Loop" redirects to
  // "/h.Loop1".
  if (code.startsWith("Loop")) return redirect("/h.Loop" + QByteArray::number(code.mid(4).toInt() + 1));
  return html(page_head(QStringLiteral("找不到页面")) + QStringLiteral("<p>链接已失效</p>") + kPageEnd, 404,
              "Not Found");
}

// The page the marketplace puts in place of an answer it takes for a robot's:
// the markers of the real one (the "x5secdata" token, the slider element
// "nc_1_n1z"); its button stands for dragging the slider.
Response verification_page(const QByteArray& token) {
  // The token from the query is echoed into the hidden field. Submitting the form posts to the
  // verify path, which handle() answers by solving the pending page.
  QString page = page_head(QStringLiteral("安全验证")) + kRightColumn;
  page += QStringLiteral(
              "<h2>亲，请拖动下方滑块完成验证</h2>\n"
              "<form id=\"nc-form\" method=\"post\" action=\"/_____tmd_____/verify\">\n"
              "<input type=\"hidden\" name=\"x5secdata\" value=\"") +
          QString::fromLatin1(token) +
          QStringLiteral(
              "\">\n"
              "<p><button type=\"submit\" id=\"nc_1_n1z\" class=\"nc_iconfont btn_slide\">"
              "&gt;&gt; 向右滑动验证</button></p>\n</form></div>");
  return html(page + kPageEnd);
}

// Routes on the exact path, without the query. The session user is looked up from the cookie once,
// before routing, and any path not listed gets a 404 page.
Response handle(MockServices::State& state, const MockRequest& request) {
  const QByteArray path = request.path();
  const QByteArray token = cookie_value(request.cookie, MockServices::kSessionCookie);
  const std::optional<QString> user = state.user_of(token);

  if (path == "/login.htm") return login_page();
  if (path == "/login.do") {
    // Takes the name from a POST form body, or otherwise from the query. A POST with an empty body
    // also falls back to the query.
    const QString name = request.method.compare("post", Qt::CaseInsensitive) == 0 && !request.body.isEmpty()
                             ? form_value(request.body, "user")
                             : decode_gbk(request.query_value("user"), true);
    // A name that is empty or only whitespace gets the login page again with a notice, and no
    // session is opened.
    if (name.trimmed().isEmpty()) return login_page(QStringLiteral("请输入用户名"));
    Response r = redirect(MockServices::kMemberCentrePath);
    r.headers.push_back({"Set-Cookie", QByteArray(MockServices::kSessionCookie) + '=' +
                                           state.open_session(name) + "; HttpOnly; Path=/"});
    return r;
  }
  if (path == "/logout.do") {
    // Closes only the caller's session and expires its cookie. The redirect to the member centre
    // then shows the login page, because the token no longer names a user.
    state.close_session(token);
    Response r = redirect(MockServices::kMemberCentrePath);
    r.headers.push_back(
        {"Set-Cookie", QByteArray(MockServices::kSessionCookie) +
                           "=; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=0; HttpOnly; Path=/"});
    return r;
  }
  if (path == MockServices::kEndSessionsPath) {
    state.close_all_sessions();
    return plain_page(QStringLiteral("已退出"), QStringLiteral("所有登录都已结束。"));
  }
  if (path == MockServices::kMemberCentrePath) {
    if (user) return member_centre(*user);
    return login_page(QStringLiteral("请先登录"));
  }
  if (path == MockServices::kPromotionPath) {
    if (!user) return login_page(QStringLiteral("请先登录"));
    // The keyword is percent-decoded from GBK, while the sort key is read as raw Latin-1 bytes.
    return promotion_page(*user, decode_gbk(request.query_value("q")),
                          QString::fromLatin1(request.query_value("_fmu.a._0.so")));
  }
  if (path == MockServices::kExportPath) {
    if (!user) return login_page(QStringLiteral("请先登录"));
    return export_workbook(state, request.query_value("nid"));
  }
  // "/h.R42" is answered by short_link("R42").
  if (path.startsWith("/h.")) return short_link(path.mid(3));
  if (path == "/item.htm")
    return plain_page(QStringLiteral("商品详情"),
                      QStringLiteral("商品 ") + QString::fromLatin1(request.query_value("id")));
  if (path == "/search") {
    // While blocked, a search is not answered. Instead it redirects to the verification path with
    // a fresh random token.
    if (state.search_blocked()) {
      return redirect(QByteArray(MockServices::kVerificationPath) + "?x5secdata=" +
                      QByteArray::number(QRandomGenerator::global()->generate64(), 16) + "&x5step=1");
    }
    return marketplace_page(decode_gbk(request.query_value("q")));
  }
  if (path == MockServices::kVerificationPath) return verification_page(request.query_value("x5secdata"));
  if (path == "/_____tmd_____/verify") {
    state.solve_verification();
    return plain_page(QStringLiteral("验证通过"), QStringLiteral("验证通过，可以继续访问。"));
  }
  if (path == MockServices::kArmVerificationPath) {
    bool ok = false;
    // A missing or non-numeric "searches" value arms the mode with 3.
    const int searches = request.query_value("searches").toInt(&ok);
    state.arm_verification(ok ? searches : 3);
    return plain_page(
        QStringLiteral("安全验证"),
        QStringLiteral("已开启安全验证：再搜索%1次淘宝之后出现验证页。").arg(ok ? searches : 3));
  }
  if (path == "/set-cookie.do") {
    Response r = plain_page(QStringLiteral("设置"), QStringLiteral("已设置"));
    // Only a POST gets the cookie; a GET receives the same page without it.
    if (request.method.compare("post", Qt::CaseInsensitive) == 0)
      r.headers.push_back({"Set-Cookie", "from_fetch=1; Path=/"});
    return r;
  }
  if (path == "/echo") {
    Response r;
    r.content_type = "text/plain; charset=utf-8";
    r.body = "method: " + request.method + "\ntarget: " + request.target + '\n';
    // Headers are echoed in the order they were received, followed by a blank line and the body.
    for (const auto& [name, value] : request.headers) r.body += name + ": " + value + '\n';
    r.body += "\n" + request.body;
    return r;
  }
  if (path == "/zero") {
    Response r;
    // The body has a NUL byte in the middle; the explicit length keeps "before" from being cut
    // short.
    r.body = QByteArray("before", 6) + '\0' + QByteArray("after");
    return r;
  }
  if (path == "/status500") {
    return html(page_head(QStringLiteral("出错了")) + QStringLiteral("<p>服务器错误 500</p>") + kPageEnd, 500,
                "Internal Server Error");
  }
  if (path == "/broken") {
    Response r;
    r.content_type = "application/octet-stream";
    r.body = QByteArray(1000, 'x');
    // Promises 100000 bytes but sends 1000, after which serve() closes the connection.
    r.announced_length = 100000;
    return r;
  }
  if (path == "/slow") {
    Response r;
    // Never answered; the connection stays open until the client gives up.
    r.hold = true;
    return r;
  }
  if (path == "/help.htm")
    return plain_page(QStringLiteral("使用说明"),
                      QStringLiteral("一、点击左上角“登陆阿里妈妈”，在右侧页面用任意用户名登录。</p>\n"
                                     "<p>二、在“关键词列表”中每行输入一个关键词，选择单页模板、排序方式，"
                                     "填写商品数量。</p>\n"
                                     "<p>三、点击“开始生成”，在“生成日志”中查看进度；每个关键词生成一个页面，"
                                     "保存在所选模板的文件夹中。“停止生成”在下一个检查点结束生成。</p>\n"
                                     "<p>四、在“链接转换”中输入带有 id= 的商品链接，或导入链接文件，"
                                     "转换成淘宝客链接，并可保存为文本文件。</p>\n"
                                     "<p>五、生成过程中登录失效时，程序暂停并打开登录页，重新登录后自动继续。"
                                     "演示时，在任意浏览器里打开本服务的 /logout-all.do 即可结束登录。"));
  if (path == "/download.htm") return plain_page(QStringLiteral("下载"), QStringLiteral("最新版本下载。"));
  if (path == "/template-tutorial.htm")
    return plain_page(QStringLiteral("模板制作教程"),
                      QStringLiteral("模板由头部、[#商品循环开始#]、循环代码、[#商品循环结束#]和尾部组成，"
                                     "循环代码为每个商品重复一次。可用的占位符：</p>\n<ul>"
                                     "<li>[#关键词#]：关键词（头部、循环代码和尾部都可用）</li>"
                                     "<li>[#商品图片地址#]：商品图片地址</li>"
                                     "<li>[#商品网址#]：商品网址</li>"
                                     "<li>[#商品标题#]：商品标题</li>"
                                     "<li>[#商品销售量#]：最近30天销量</li>"
                                     "<li>[#卖家昵称#]：卖家昵称</li>"
                                     "<li>[#商品价格#]：商品价格</li>"
                                     "<li>[#商品排名#]：商品排名，从1开始</li>"
                                     "<li>[#推广链接#]：商品的淘宝客推广链接；取不到时用商品网址代替</li>"
                                     "</ul>\n<p>除[#关键词#]外，占位符只在循环代码中替换。"
                                     "开始生成前会检查模板，写错的占位符会在日志中提示。"));
  if (path == "/link-file-rules.htm")
    return plain_page(QStringLiteral("链接文件规则"), QStringLiteral("每个商品之间用商品分隔符隔开。"));
  return html(page_head(QStringLiteral("找不到页面")) + QStringLiteral("<p>404</p>") + kPageEnd, 404,
              "Not Found");
}

// The answer of `fault` to `request`; Reset and SlowDrip are carried out on
// the connection by serve().
Response faulty(MockServices::State& state, const MockRequest& request, MockFault fault) {
  // Faults are chosen per path. Status500, RedirectLoop, Oversized and LoginPage replace the real
  // answer. CutBody and Slow alter it, and Reset and SlowDrip only set a flag for serve().
  switch (fault) {
    case MockFault::Status500:
      return html(page_head(QStringLiteral("出错了")) + QStringLiteral("<p>服务器错误 500</p>") + kPageEnd,
                  500, "Internal Server Error");
    case MockFault::CutBody: {
      Response r = handle(state, request);
      // Announces the full length but sends half the body: a 1000-byte page announces 1000 and
      // sends 500.
      r.announced_length = r.body.size();
      r.body.truncate(r.body.size() / 2);
      return r;
    }
    case MockFault::RedirectLoop:
      // Each hop raises the loop parameter ("/p", then "/p?loop=1", then "/p?loop=2"). Faults are
      // looked up by path without the query, so every hop meets the same fault.
      return redirect(request.path() +
                      "?loop=" + QByteArray::number(request.query_value("loop").toInt() + 1));
    case MockFault::Oversized: {
      Response r = html(page_head(QStringLiteral("大页面")));
      // 40 MiB of 'x' follows the page head.
      r.body += QByteArray(40 << 20, 'x');
      return r;
    }
    case MockFault::LoginPage:
      return login_page(QStringLiteral("请先登录"));
    case MockFault::Reset: {
      Response r;
      r.reset = true;
      return r;
    }
    case MockFault::SlowDrip: {
      Response r;
      r.drip = true;
      return r;
    }
    case MockFault::Slow: {
      Response r = handle(state, request);
      r.delay_ms = kSlowAnswerMs;
      return r;
    }
    case MockFault::None:
      break;
  }
  return handle(state, request);
}

// Resets the connection: a close without lingering sends RST.
void reset_connection(QTcpSocket* socket) {
  // SO_LINGER switched on with a zero timeout makes the close discard unsent data and send RST
  // instead of a normal close.
  const linger hard{1, 0};
  ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  socket->abort();
}

// A head announcing a long body, then a byte every 100 ms for as long as the
// connection lives.
void drip(QTcpSocket* socket) {
  socket->write(
      "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\nContent-Length: 1000000\r\n"
      "Connection: close\r\n\r\n");
  // The timer is a child of the socket, so it is deleted with the socket once deleteLater runs
  // after the disconnect.
  auto* timer = new QTimer(socket);
  QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
  timer->start(100);
}

// Reads one request per connection, answers it and closes.
void serve(QTcpSocket* socket, const std::shared_ptr<MockServices::State>& state) {
  // The buffer and the done flag are shared pointers captured by the slot, so they live as long as
  // the connection's handler.
  auto buffer = std::make_shared<QByteArray>();
  auto done = std::make_shared<bool>(false);
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, state, buffer, done] {
    buffer->append(socket->readAll());
    // After the one request has been handled, further bytes are only appended and ignored.
    if (*done) return;
    const qsizetype head_end = buffer->indexOf("\r\n\r\n");
    // A head that has only partly arrived waits for the next readyRead, which retries with more
    // bytes.
    if (head_end < 0) return;
    // Splitting on '\n' and trimming each line handles "\r\n" endings.
    const QList<QByteArray> lines = buffer->left(head_end).split('\n');
    MockRequest request;
    const QList<QByteArray> request_line = lines.value(0).trimmed().split(' ');
    request.method = request_line.value(0);
    request.target = request_line.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].trimmed();
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      const QByteArray name = line.left(colon).trimmed();
      const QByteArray value = line.mid(colon + 1).trimmed();
      request.headers.push_back({name, value});
      if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
      if (name.compare("Cookie", Qt::CaseInsensitive) == 0)
        request.cookie = request.cookie.isEmpty() ? value : request.cookie + "; " + value;
    }
    // With head_end at 100 and a length of 20, handling waits for 124 bytes.
    if (buffer->size() < head_end + 4 + length) return;
    *done = true;
    request.body = buffer->mid(head_end + 4, length);
    // The request is recorded before its answer is built, so the log includes held, reset and
    // faulty requests.
    state->record(request);
    const Response response = faulty(*state, request, state->fault_of(request.path()));
    if (response.hold) return;
    if (response.reset) {
      reset_connection(socket);
      return;
    }
    if (response.drip) {
      drip(socket);
      return;
    }
    // The serialized answer is captured by value, so a delayed write does not depend on
    // `response`. disconnectFromHost writes out pending data before closing, which in turn
    // triggers deleteLater.
    const auto answer = [socket, raw = response.raw()] {
      socket->write(raw);
      socket->disconnectFromHost();
    };
    if (response.delay_ms > 0) {
      // The socket is the timer's context, so if the client disconnects first, the socket is
      // deleted and the delayed answer is dropped.
      QTimer::singleShot(response.delay_ms, socket, answer);
    } else {
      answer();
    }
  });
}

}  // namespace

// Runs the listening server and every connection on its own thread, with its own event loop.
class MockServices::Thread final : public QThread {
 public:
  explicit Thread(std::shared_ptr<State> state) : state_(std::move(state)) {}

  // The port listened on, 0 when listening failed; waits until known.
  quint16 wait_for_port() {
    // ready_ is released once per run, so each start() can take only one port from it.
    ready_.acquire();
    return port_;
  }

 protected:
  void run() override {
    {
      // The port is set before ready_ is released, so the semaphore orders that write before the
      // reader sees it.
      QTcpServer server;  // lives and dies in this thread, its connections with it
      // Port 0 lets the system pick a free port on the loopback address.
      const bool listening = server.listen(QHostAddress::LocalHost, 0);
      port_ = listening ? server.serverPort() : 0;
      if (listening) {
        // Drains every pending connection each time the signal fires.
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
          while (QTcpSocket* socket = server.nextPendingConnection()) serve(socket, state_);
        });
      }
      ready_.release();
      // Runs until stop() calls quit(). When listening fails, run() returns at once, after the
      // semaphore has been released.
      if (listening) exec();
    }
  }

 private:
  std::shared_ptr<State> state_;
  QSemaphore ready_;
  quint16 port_ = 0;
};

// A single State is created and handed to each Thread, so the log, sessions, faults and export
// changes carry over from one stop() and start() to the next.
MockServices::MockServices() : state_(std::make_shared<State>()) {}

MockServices::~MockServices() { stop(); }

// Calling start() while running does nothing. On failure it joins the thread, which has already
// returned without an event loop, and stays stopped.
bool MockServices::start() {
  if (thread_) return true;
  thread_ = std::make_unique<Thread>(state_);
  thread_->start();
  port_ = thread_->wait_for_port();
  if (port_ == 0) {
    thread_->wait();
    thread_.reset();
    return false;
  }
  return true;
}

// quit() ends the thread's event loop and wait() joins it, so the server and its sockets are
// destroyed in their own thread before port_ returns to 0.
void MockServices::stop() {
  if (!thread_) return;
  thread_->quit();
  thread_->wait();
  thread_.reset();
  port_ = 0;
}

bool MockServices::is_running() const { return thread_ != nullptr; }

quint16 MockServices::port() const { return port_; }

QString MockServices::base_url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

QString MockServices::url(const QString& path) const { return base_url() + path; }

// Every host and help page points at this one server.
Endpoints MockServices::endpoints() const {
  const std::string base = base_url().toStdString();
  Endpoints e;
  e.member_centre_host = base;
  e.service_host = base;
  e.marketplace_host = base;
  e.help_page = base + "/help.htm";
  e.download_page = base + "/download.htm";
  e.tutorial_page = base + "/template-tutorial.htm";
  e.link_rules_page = base + "/link-file-rules.htm";
  return e;
}

// Returns a copy taken under the lock, so callers can iterate over it without holding the mutex.
std::vector<MockRequest> MockServices::log() const {
  QMutexLocker lock(&state_->mutex);
  return state_->log;
}

std::vector<MockRequest> MockServices::requests_to(const QByteArray& path) const {
  std::vector<MockRequest> found;
  // Compares exact paths without the query, and moves matches out of the temporary copy.
  for (MockRequest& request : log())
    if (request.path() == path) found.push_back(std::move(request));
  return found;
}

int MockServices::requests_starting(const QByteArray& prefix) const {
  const std::vector<MockRequest> all = log();
  return static_cast<int>(std::count_if(all.begin(), all.end(),
                                        [&](const MockRequest& r) { return r.path().startsWith(prefix); }));
}

// Also resets writer_ms. Sessions, faults and export changes are left alone.
void MockServices::clear_log() {
  QMutexLocker lock(&state_->mutex);
  state_->log.clear();
  state_->writer_ms = 0;
}

qint64 MockServices::export_writer_ms() const {
  QMutexLocker lock(&state_->mutex);
  return state_->writer_ms;
}

void MockServices::end_sessions() { state_->close_all_sessions(); }

void MockServices::export_record_of(const QString& id, const QString& named_id) {
  QMutexLocker lock(&state_->mutex);
  state_->export_named.insert(id, named_id);
}

void MockServices::export_link_of(const QString& id, const QString& link) {
  QMutexLocker lock(&state_->mutex);
  state_->export_links.insert(id, link);
}

// A status of 0 turns the error page off again.
void MockServices::export_error_page(int status) {
  QMutexLocker lock(&state_->mutex);
  state_->export_error = status;
}

// Resets all three export changes, but not the faults or the verification mode.
void MockServices::clear_export_changes() {
  QMutexLocker lock(&state_->mutex);
  state_->export_named.clear();
  state_->export_links.clear();
  state_->export_error = 0;
}

void MockServices::set_fault(const QByteArray& path, MockFault fault) {
  QMutexLocker lock(&state_->mutex);
  // Setting None removes the entry, so fault_of falls back to its default.
  if (fault == MockFault::None) {
    state_->faults.remove(path);
  } else {
    state_->faults.insert(path, fault);
  }
}

// A negative count switches the verification mode off.
void MockServices::require_verification_after(int searches) { state_->arm_verification(searches); }

bool MockServices::verification_pending() const {
  QMutexLocker lock(&state_->mutex);
  return state_->verification_pending;
}

}  // namespace pagloom::testing
