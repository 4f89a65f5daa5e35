// The generation run, end to end: typed inputs, the click on 按钮1, the
// requests the mock sees, the log box and the page files byte for byte, the
// stop button clicked while the run waits, a session that ends during a run
// and is logged into again in the login viewer, and a verification page that
// the user gets past in the login viewer.

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>
#include <QXmlStreamReader>

#include "e2e_fixture.h"

using pagloom::e2e::bytes;
using pagloom::e2e::g;
using pagloom::testing::mock_affiliate_link;
using pagloom::testing::mock_products;
using pagloom::testing::MockProduct;
using pagloom::testing::MockServices;

namespace {

const QString kTemplate = QStringLiteral("高贵大气");
const QStringList kKeywords = {QStringLiteral("连衣裙"), QStringLiteral("运动鞋")};
constexpr int kCount = 2;

struct SortOrder {
  int index;
  const char* key;
  const char* entry;
};
const SortOrder kByCommission = {1, "_commrate", "按佣金比率由高到底"};
const SortOrder kBySales = {0, "_totalnum", "按销量由高到底"};

// What the log box shows for one keyword pass that read `done` products and,
// when `ended`, wrote its page; the sample template's affiliate links were
// `converted`, or, after a stop, fell back to the page addresses.
QString pass_log(const QString& keyword, const SortOrder& order, int done, bool ended,
                 bool converted = true) {
  QString log = QStringLiteral("正在") + QString::fromUtf8(order.entry) + QStringLiteral("搜寻。。。\r\n") +
                QStringLiteral("搜寻完毕\r\n开始搜寻单个宝贝信息。。。。\r\n");
  const std::vector<MockProduct> products = mock_products(keyword, QString::fromLatin1(order.key));
  for (int i = 0; i < done; ++i) {
    log += QStringLiteral("开始搜寻") + products[static_cast<std::size_t>(i)].title +
           QStringLiteral("的信息\r\n");
    log += QStringLiteral("搜寻") + products[static_cast<std::size_t>(i)].title + QStringLiteral("完毕\r\n");
  }
  if (ended && done > 0) {
    log += converted ? QStringLiteral("已取得%1个推广链接\r\n").arg(done)
                     : QStringLiteral("有%1个商品没有取得推广链接，已用商品网址代替\r\n").arg(done);
  }
  if (ended) log += QStringLiteral("生成关键词\"") + keyword + QStringLiteral(".htm\"完毕\r\n");
  return log;
}

const QString kStartLine = QStringLiteral("正在努力采集.......\r\n");
const QString kStoppedLine = QStringLiteral("已停止生成。\r\n");

}  // namespace

class GenerationTest : public QObject {
  Q_OBJECT

 public:
  static void initMain() { pagloom::e2e::prepare_application(); }

 private:
  pagloom::e2e::Session s_;
  QDateTime run_started_, run_ended_;

  QString page_path(const QString& keyword) const {
    return s_.templates_path() + QLatin1Char('/') + kTemplate + QLatin1Char('/') + keyword +
           QStringLiteral(".htm");
  }

  // The update stamp of a written page, which must name a minute of the last
  // run; empty (and a failed test) otherwise.
  QString page_stamp(const QByteArray& written) const {
    const QByteArray label = bytes(g("更新时间："));
    const qsizetype at = written.indexOf(label);
    if (at < 0) return {};
    const QString stamp = QString::fromLatin1(written.mid(at + label.size(), 16));
    const QDateTime made = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm"));
    const QDateTime first(run_started_.date(),
                          QTime(run_started_.time().hour(), run_started_.time().minute()));
    if (!made.isValid() || made < first || made > run_ended_) return {};
    return stamp;
  }

  // The page the run should write for `keyword` with its first `n` products:
  // the template's head, one filled loop block per product, the tail, the
  // update stamp `stamp` everywhere, and the record of the page. Product links are the stand-in's
  // affiliate links when `linked`, else the products' page addresses.
  QByteArray expected_page(const QString& keyword, const SortOrder& order, int n, const QString& stamp,
                           bool linked = true) const {
    const pagloom::e2e::TemplateParts parts = pagloom::e2e::split_template(pagloom::e2e::read_file(
        s_.templates_path() + QLatin1Char('/') + kTemplate + QStringLiteral("/模板文件.htm")));
    const QByteArray keyword_marker = bytes(g("[#关键词#]"));
    const QByteArray kw = bytes(g(keyword));
    const std::vector<MockProduct> products = mock_products(keyword, QString::fromLatin1(order.key));
    QByteArray page = QByteArray(parts.head).replace(keyword_marker, kw);
    for (int i = 0; i < n; ++i) {
      const MockProduct& p = products[static_cast<std::size_t>(i)];
      const std::pair<const char*, QString> values[] = {
          {"[#关键词#]", keyword},
          {"[#商品图片地址#]", p.picture},
          {"[#商品网址#]", p.page},
          {"[#商品标题#]", p.title},
          {"[#商品销售量#]", QString::number(p.sales)},
          {"[#卖家昵称#]", p.merchant},
          {"[#商品价格#]", p.price},
          {"[#商品排名#]", QString::number(i + 1)},
          {"[#推广链接#]", linked ? mock_affiliate_link(p.id) : p.page},
      };
      QByteArray block = parts.loop;
      for (const auto& [marker, value] : values) block.replace(bytes(g(marker)), bytes(g(value)));
      page += block;
    }
    page += QByteArray(parts.tail).replace(keyword_marker, kw);
    page.replace(bytes(g("[#更新时间#]")), stamp.toLatin1());
    // The record the site's index reads.
    return page + "\r\n<!-- pagloom-page products=" + QByteArray::number(n) + " made=" + stamp.toLatin1() +
           " -->\r\n";
  }

  // The page written for `keyword`, checked against expected_page.
  void check_page(const QString& keyword, const SortOrder& order, int n, bool linked = true) {
    const QByteArray written = pagloom::e2e::read_file(page_path(keyword));
    QVERIFY2(!written.isEmpty(), qPrintable(page_path(keyword)));
    const QString stamp = page_stamp(written);
    QVERIFY2(!stamp.isEmpty(), "no update stamp of the run in the page");
    QCOMPARE(written, expected_page(keyword, order, n, stamp, linked));
  }

  // Types the inputs as a user does: the keywords through the input method,
  // one a line, the count on the keyboard, the sort order from the list.
  void fill_inputs(const QStringList& keywords, const QString& count, const SortOrder& order) {
    E2E_FIND(keyword_box, QPlainTextEdit, s_.window(), "编辑框1");
    E2E_FIND(count_box, QLineEdit, s_.window(), "编辑框7");
    E2E_FIND(combo, QComboBox, s_.window(), "组合框1");
    E2E_FIND(templates, QListWidget, s_.window(), "列表框1");
    for (QWidget* w : std::initializer_list<QWidget*>{keyword_box, count_box, combo, templates})
      QVERIFY2(w->isVisible(), qPrintable(w->objectName()));

    keyword_box->setFocus();
    keyword_box->selectAll();
    QTest::keyClick(keyword_box, Qt::Key_Delete);
    for (qsizetype i = 0; i < keywords.size(); ++i) {
      if (i > 0) QTest::keyClick(keyword_box, Qt::Key_Return);
      QInputMethodEvent typed;
      typed.setCommitString(keywords[i]);
      QApplication::sendEvent(keyword_box, &typed);
    }
    QCOMPARE(s_.controls().text(pagloom::kKeywordBox), g(keywords.join(QStringLiteral("\r\n"))));

    count_box->setFocus();
    QTest::keyClick(count_box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(count_box, Qt::Key_Delete);
    QTest::keyClicks(count_box, count);
    QCOMPARE(count_box->text(), count);

    combo->setCurrentIndex(order.index);
    QTest::mouseClick(templates->viewport(), Qt::LeftButton, {},
                      templates->visualItemRect(templates->item(0)).center());
    QCOMPARE(templates->currentItem()->text(), kTemplate);
  }

  // Clicks 按钮1; the run takes place inside the click.
  void run() {
    E2E_FIND(start, QPushButton, s_.window(), "按钮1");
    QVERIFY(start->isVisible() && start->isEnabled());
    s_.mock().clear_log();
    run_started_ = QDateTime::currentDateTime();
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE(s_.window().command_depth(), 0);
    run_ended_ = QDateTime::currentDateTime();
    QVERIFY(!s_.ctx().state.job.has_value());
  }

  // While the run goes on, clicks `button` once as soon as the log box holds
  // `text`; `depth` gets the command depth met at that moment (0: never, -1:
  // the button could not be clicked by a user).
  std::unique_ptr<QTimer> click_when_logged(const char* button, const QString& text, int* depth) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    connect(timer.get(), &QTimer::timeout, timer.get(), [this, button, text, depth, t = timer.get()] {
      if (!pagloom::e2e::u(s_.controls().text(pagloom::kLogBox)).contains(text)) return;
      t->stop();
      auto* b = s_.window().findChild<QPushButton*>(QString::fromUtf8(button));
      if (!b || !b->isVisible() || !b->isEnabled()) {
        *depth = -1;
        return;
      }
      *depth = s_.window().command_depth();
      QTest::mouseClick(b, Qt::LeftButton);
    });
    timer->start();
    return timer;
  }

  // The line of the folder's index and sitemap, which list `pages` pages.
  static QString site_line(int pages) {
    return QStringLiteral("已更新索引页index.htm和网站地图sitemap.xml，共%1个页面\r\n").arg(pages);
  }

  // A sitemap in the shape of the sitemaps.org 0.9 schema whose locations
  // (in document order, sorted by the keywords' GBK bytes) are `locations`,
  // each modified on the day of the run.
  void check_sitemap(const QByteArray& xml, const QStringList& locations) {
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const QString ns = QStringLiteral("http://www.sitemaps.org/schemas/sitemap/0.9");
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name(), QStringLiteral("urlset"));
    QCOMPARE(reader.namespaceUri(), ns);
    QStringList found;
    while (reader.readNextStartElement()) {
      QCOMPARE(reader.name(), QStringLiteral("url"));
      QVERIFY(reader.readNextStartElement());
      QCOMPARE(reader.name(), QStringLiteral("loc"));
      QCOMPARE(reader.namespaceUri(), ns);
      found << reader.readElementText();
      QVERIFY(reader.readNextStartElement());
      QCOMPARE(reader.name(), QStringLiteral("lastmod"));
      const QString day = reader.readElementText();
      QVERIFY2(
          day == run_started_.date().toString(Qt::ISODate) || day == run_ended_.date().toString(Qt::ISODate),
          qPrintable(day));
      QVERIFY(!reader.readNextStartElement());  // the end of url
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(found, locations);
  }

  // The closing line of a run that went through every keyword.
  QString summary_line(int pages) const {
    return site_line(pages) + QStringLiteral("生成结束：共生成") + QString::number(pages) +
           QStringLiteral("个页面，保存在 ") + s_.templates_path() + QLatin1Char('/') + kTemplate +
           QStringLiteral("\r\n");
  }

  void remove_pages() {
    for (const QString& keyword : kKeywords) QFile::remove(page_path(keyword));
  }

 private Q_SLOTS:
  void initTestCase() {
    E2E_DO(s_.open());
    E2E_DO(s_.open_login_page());
  }
  void cleanupTestCase() { s_.close(); }
  void init() { remove_pages(); }

  void notLoggedIn_logsAndStops() {
    E2E_DO(fill_inputs(kKeywords, QString::number(kCount), kBySales));
    E2E_DO(run());
    QCOMPARE(s_.controls().text(pagloom::kLogBox), g(kStartLine + QStringLiteral("请登陆阿里妈妈\r\n")));
    QCOMPARE(s_.controls().page(pagloom::kInnerPages), 2);
    QCOMPARE(s_.controls().text(pagloom::kLoginButton), g("登陆阿里妈妈"));
    QVERIFY(s_.enabled("按钮2"));
    QVERIFY(s_.mock().requests_to(MockServices::kPromotionPath).empty());
    QVERIFY(!QFile::exists(page_path(kKeywords[0])));
  }

  void run_writesOnePagePerKeyword() {
    E2E_DO(s_.log_in(QStringLiteral("tester")));
    E2E_DO(fill_inputs(kKeywords, QString::number(kCount), kByCommission));
    E2E_FIND(site_box, QLineEdit, s_.window(), "编辑框网站地址");
    site_box->setText(QStringLiteral("https://shop.example.com"));
    const auto clear_site = qScopeGuard([site_box] { site_box->clear(); });

    // 按钮1 cannot be clicked again while the run waits.
    int depth_at_click = 0;
    const auto clicker = click_when_logged("按钮1", QStringLiteral("搜寻完毕"), &depth_at_click);
    E2E_DO(run());
    QCOMPARE(depth_at_click, -1);

    QString log = kStartLine;
    for (const QString& keyword : kKeywords) log += pass_log(keyword, kByCommission, kCount, true);
    log += summary_line(int(kKeywords.size()));
    QCOMPARE(s_.controls().text(pagloom::kLogBox), g(log));
    QCOMPARE(s_.controls().text(pagloom::kLoginButton), g("登陆成功"));
    QVERIFY(!s_.enabled("按钮2"));

    for (const QString& keyword : kKeywords) {
      E2E_DO(check_page(keyword, kByCommission, kCount));
      const QByteArray written = pagloom::e2e::read_file(page_path(keyword));
      // The sample template links every product through its affiliate link.
      const std::vector<MockProduct> products =
          mock_products(keyword, QString::fromLatin1(kByCommission.key));
      for (int p = 0; p < kCount; ++p) {
        const MockProduct& product = products[static_cast<std::size_t>(p)];
        const QByteArray link = "href=\"" + bytes(g(mock_affiliate_link(product.id))) + '"';
        QCOMPARE(written.count(link), 3);
        QVERIFY(!written.contains("href=\"" + bytes(g(product.page)) + '"'));
      }
    }

    // The folder's index links both pages; its sitemap lists both under the
    // site's address, in the shape of the sitemaps.org schema.
    const QString folder = s_.templates_path() + QLatin1Char('/') + kTemplate + QLatin1Char('/');
    const QByteArray index = pagloom::e2e::read_file(folder + QStringLiteral("index.htm"));
    for (const QString& keyword : kKeywords) {
      QVERIFY2(index.contains("<a href=\"" + bytes(g(keyword + QStringLiteral(".htm"))) + "\">" +
                              bytes(g(keyword)) + "</a><span class=\"meta\">" +
                              bytes(g(QStringLiteral("%1个商品").arg(kCount)))),
               qPrintable(keyword));
    }
    QStringList locations;  // the keywords are in GBK byte order already
    for (const QString& keyword : kKeywords) {
      locations << QStringLiteral("https://shop.example.com/") +
                       QString::fromLatin1(QUrl::toPercentEncoding(keyword + QStringLiteral(".htm")));
    }
    E2E_DO(check_sitemap(pagloom::e2e::read_file(folder + QStringLiteral("sitemap.xml")), locations));

    // One export request per keyword, for the ids of its page's products.
    const auto exports = s_.mock().requests_to(MockServices::kExportPath);
    QCOMPARE(exports.size(), std::size_t(kKeywords.size()));
    for (std::size_t i = 0; i < exports.size(); ++i) {
      const auto products =
          mock_products(kKeywords[static_cast<qsizetype>(i)], QString::fromLatin1(kByCommission.key));
      QStringList ids;
      for (int p = 0; p < kCount; ++p) ids << products[static_cast<std::size_t>(p)].id;
      QCOMPARE(exports[i].query_value("nid"), ids.join(QLatin1Char(',')).toLatin1());
      QVERIFY(exports[i].cookie.contains(MockServices::kSessionCookie));
    }

    const auto searches = s_.mock().requests_to(MockServices::kPromotionPath);
    QCOMPARE(searches.size(), std::size_t(kKeywords.size()));
    std::vector<QString> expected_titles;
    for (std::size_t i = 0; i < searches.size(); ++i) {
      const QString& keyword = kKeywords[static_cast<qsizetype>(i)];
      QCOMPARE(searches[i].method, QByteArray("POST"));
      QVERIFY(searches[i].cookie.contains(MockServices::kSessionCookie));
      QCOMPARE(searches[i].query_value("_fmu.a._0.so"), QByteArray(kByCommission.key));
      QCOMPARE(searches[i].query_value("q"), bytes(g(keyword)).toPercentEncoding());
      const auto products = mock_products(keyword, QString::fromLatin1(kByCommission.key));
      for (int p = 0; p < kCount; ++p) expected_titles.push_back(products[static_cast<std::size_t>(p)].title);
    }
    const auto lookups = s_.mock().requests_to("/search");
    QCOMPARE(lookups.size(), expected_titles.size());
    for (std::size_t i = 0; i < lookups.size(); ++i) {
      const QByteArray query = QByteArray::fromPercentEncoding(lookups[i].query_value("q"));
      QCOMPARE(pagloom::e2e::u(query.toStdString()), expected_titles[i]);
    }
  }

  // The suffix box names the pages of the run; a suffix it refuses stops the
  // run before any request.
  void suffixBox_namesThePagesOrRefusesTheRun() {
    E2E_FIND(suffix_box, QLineEdit, s_.window(), "编辑框9");
    QCOMPARE(suffix_box->text(), QStringLiteral("htm"));
    E2E_DO(fill_inputs({kKeywords[0]}, QStringLiteral("1"), kBySales));
    const QString base = s_.templates_path() + QLatin1Char('/') + kTemplate + QLatin1Char('/') + kKeywords[0];

    suffix_box->setFocus();
    suffix_box->selectAll();
    QTest::keyClicks(suffix_box, QStringLiteral(".html"));
    E2E_DO(run());
    QCOMPARE(s_.controls().text(pagloom::kLogBox),
             g(kStartLine +
               QStringLiteral("文件后缀只能是1到8个英文字母或数字，不带点，例如htm或html；留空时用htm。"
                              "请修改“文件后缀”后再生成\r\n")));
    QVERIFY(s_.mock().requests_to(MockServices::kPromotionPath).empty());

    suffix_box->selectAll();
    QTest::keyClicks(suffix_box, QStringLiteral("html"));
    E2E_DO(run());
    suffix_box->setText(QStringLiteral("htm"));
    QVERIFY(QFile::exists(base + QStringLiteral(".html")));
    QVERIFY(!QFile::exists(page_path(kKeywords[0])));
    QVERIFY(pagloom::e2e::u(s_.controls().text(pagloom::kLogBox))
                .contains(QStringLiteral("生成关键词\"") + kKeywords[0] + QStringLiteral(".html\"完毕")));
    QVERIFY(!page_stamp(pagloom::e2e::read_file(base + QStringLiteral(".html"))).isEmpty());
    QFile::remove(base + QStringLiteral(".html"));
  }

  // The keyword list is checked before the first search: lines trimmed,
  // blank ones and repeats dropped, names no page file can have refused with
  // the reason; a keyword goes percent-encoded into the search and escaped
  // into the page, whose file name is the keyword itself.
  void keywordList_checkedBeforeTheFirstSearch() {
    const QString special = QStringLiteral("男装&\"特价\"");
    const QString gift = QStringLiteral("礼物") + QString::fromUcs4(U"\U0001F381");
    for (const QString& name : {QStringLiteral("连衣裙   "), special, QStringLiteral("礼物?")})
      QFile::remove(page_path(name));
    // Logged in by run_writesOnePagePerKeyword.
    E2E_DO(fill_inputs({QStringLiteral("连衣裙   "), QString(), QStringLiteral("a/b"),
                        QStringLiteral("连衣裙"), special, gift, QStringLiteral("模板文件")},
                       QStringLiteral("1"), kBySales));
    E2E_DO(run());

    const QString refused = QStringLiteral(
        "跳过关键词\"a/b\"：文件名不能含有“/”或“\\”\r\n"
        "跳过关键词\"连衣裙\"：与前面的关键词重复，同名的页面只生成一次\r\n"
        "跳过关键词\"礼物[U+1F381]\"：含有GBK编码无法表示的字符，不能用作文件名\r\n"
        "跳过关键词\"模板文件\"：这是模板文件夹保留的文件名\r\n");
    const QString log = pagloom::e2e::u(s_.controls().text(pagloom::kLogBox));
    QVERIFY2(log.startsWith(kStartLine + refused + QStringLiteral("正在")), qPrintable(log));
    QVERIFY2(log.endsWith(QStringLiteral("生成结束：共生成2个页面，跳过4个关键词，保存在 ") +
                          s_.templates_path() + QLatin1Char('/') + kTemplate + QStringLiteral("\r\n")),
             qPrintable(log));

    const auto searches = s_.mock().requests_to(MockServices::kPromotionPath);
    QCOMPARE(searches.size(), std::size_t(2));
    QCOMPARE(searches[0].query_value("q"), bytes(g("连衣裙")).toPercentEncoding());
    QCOMPARE(searches[1].query_value("q"), QByteArray("%C4%D0%D7%B0%26%22%CC%D8%BC%DB%22"));

    QVERIFY(QFile::exists(page_path(kKeywords[0])));
    QVERIFY(!QFile::exists(page_path(QStringLiteral("连衣裙   "))));
    QVERIFY(!QFile::exists(page_path(QStringLiteral("礼物?"))));
    const QByteArray page = pagloom::e2e::read_file(page_path(special));
    QVERIFY(!page.isEmpty());
    QVERIFY(!page.contains(bytes(g(special))));
    QVERIFY(page.contains(bytes(g("男装&amp;&quot;特价&quot;"))));
    QFile::remove(page_path(special));
  }

  // 按钮更新页面 remakes the pages already in the folder, whatever the
  // keyword box holds; with 选择框跳过今天 ticked it leaves out those written
  // today, so that a refresh cut short goes on where it stopped.
  void refreshButton_remakesThePagesInTheFolder() {
    E2E_DO(fill_inputs({QStringLiteral("不相干")}, QStringLiteral("1"), kBySales));
    for (const QString& keyword : kKeywords)
      QVERIFY(pagloom::e2e::write_file(page_path(keyword), "old page"));
    QTest::mouseClick(s_.window().findChild<QRadioButton*>(QStringLiteral("单选框4")), Qt::LeftButton);
    E2E_FIND(refresh, QPushButton, s_.window(), "按钮更新页面");
    E2E_FIND(skip_today, QCheckBox, s_.window(), "选择框跳过今天");
    QVERIFY(refresh->isVisible() && refresh->isEnabled());
    QVERIFY(skip_today->isVisible() && skip_today->isEnabled());
    QCOMPARE(refresh->text(), QStringLiteral("更新全部页面"));
    QCOMPARE(skip_today->text(), QStringLiteral("跳过今天已更新的"));
    QVERIFY(!skip_today->isChecked());
    const auto refresh_all = [this, refresh] {
      s_.mock().clear_log();
      run_started_ = QDateTime::currentDateTime();
      QTest::mouseClick(refresh, Qt::LeftButton);
      QTRY_COMPARE(s_.window().command_depth(), 0);
      run_ended_ = QDateTime::currentDateTime();
    };
    const auto searched = [this] {
      QList<QByteArray> keywords;
      for (const auto& request : s_.mock().requests_to(MockServices::kPromotionPath))
        keywords << request.query_value("q");
      return keywords;
    };
    const auto encoded = [](const QString& keyword) { return bytes(g(keyword)).toPercentEncoding(); };

    E2E_DO(refresh_all());
    QString log = pagloom::e2e::u(s_.controls().text(pagloom::kLogBox));
    QVERIFY2(log.startsWith(kStartLine + QStringLiteral("将更新2个页面\r\n")), qPrintable(log));
    QVERIFY2(log.endsWith(summary_line(2)), qPrintable(log));
    for (const QString& keyword : kKeywords) E2E_DO(check_page(keyword, kBySales, 1));
    QCOMPARE(searched(), (QList<QByteArray>{encoded(kKeywords[0]), encoded(kKeywords[1])}));

    // Ticked, the pages just written are left out and nothing is requested.
    skip_today->setChecked(true);
    const auto untick = qScopeGuard([skip_today] { skip_today->setChecked(false); });
    const QByteArray second = pagloom::e2e::read_file(page_path(kKeywords[1]));
    E2E_DO(refresh_all());
    QCOMPARE(searched(), QList<QByteArray>());
    QCOMPARE(
        s_.controls().text(pagloom::kLogBox),
        g(kStartLine +
          QStringLiteral("将更新0个页面，跳过今天已更新的2个\r\n模板文件夹里没有需要更新的.htm页面\r\n")));

    // A page whose record says it was made yesterday is made again, even
    // though its file was written today.
    const QString yesterday =
        QDateTime::currentDateTime().addDays(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    QVERIFY(pagloom::e2e::write_file(
        page_path(kKeywords[0]),
        "old page\r\n<!-- pagloom-page products=1 made=" + yesterday.toLatin1() + " -->\r\n"));
    E2E_DO(refresh_all());
    log = pagloom::e2e::u(s_.controls().text(pagloom::kLogBox));
    QVERIFY2(log.startsWith(kStartLine + QStringLiteral("将更新1个页面，跳过今天已更新的1个\r\n")),
             qPrintable(log));
    QCOMPARE(searched(), QList<QByteArray>{encoded(kKeywords[0])});
    E2E_DO(check_page(kKeywords[0], kBySales, 1));
    QCOMPARE(pagloom::e2e::read_file(page_path(kKeywords[1])), second);
  }

  void stop_endsTheRunAtTheNextCheck_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("firstPageProducts");  // -1: no page
    QTest::addColumn<int>("searches");

    const QString first_title = mock_products(kKeywords[0], QString::fromLatin1(kBySales.key))[0].title;
    // Stopped while the template loads: no products are read, no page.
    QTest::newRow("before the products")
        << QStringLiteral("搜寻完毕\r\n")
        << kStartLine + pass_log(kKeywords[0], kBySales, 0, false) + kStoppedLine << -1 << 1;
    // Stopped while the first product is read: its page holds that product,
    // linked to its page address since no export leaves after the stop, no
    // further request leaves, and the log says the page was cut short.
    QTest::newRow("during a product")
        << QStringLiteral("开始搜寻") + first_title + QStringLiteral("的信息\r\n")
        << kStartLine + pass_log(kKeywords[0], kBySales, 1, false) +
               QStringLiteral("有1个商品没有取得推广链接，已用商品网址代替\r\n") +
               QStringLiteral("关键词\"") + kKeywords[0] +
               QStringLiteral(".htm\"已停止，只生成了1个商品\r\n") + site_line(1) + kStoppedLine
        << 1 << 1;
  }

  void stop_endsTheRunAtTheNextCheck() {
    QFETCH(QString, trigger);
    QFETCH(QString, log);
    QFETCH(int, firstPageProducts);
    QFETCH(int, searches);

    E2E_DO(fill_inputs(kKeywords, QString::number(kCount), kBySales));
    int depth_at_click = 0;
    const auto clicker = click_when_logged("按钮5", trigger, &depth_at_click);
    E2E_DO(run());
    QCOMPARE(depth_at_click, 1);
    QCOMPARE(s_.ctx().state.stop_requested, 1);

    QCOMPARE(s_.controls().text(pagloom::kLogBox), g(log));
    if (firstPageProducts < 0) {
      QVERIFY(!QFile::exists(page_path(kKeywords[0])));
    } else {
      E2E_DO(check_page(kKeywords[0], kBySales, firstPageProducts, false));
    }
    QVERIFY(s_.mock().requests_to(MockServices::kExportPath).empty());
    QVERIFY(!QFile::exists(page_path(kKeywords[1])));
    QCOMPARE(s_.mock().requests_to(MockServices::kPromotionPath).size(), std::size_t(searches));
  }

  // The session ends (a logout in the login viewer) while the first keyword
  // is made. Its affiliate export meets the login page: the run writes no
  // page, shows the login page and waits; the user logs in again there
  // (through 按钮2, which is usable again), and the run redoes that keyword.
  void sessionLost_pausesUntilANewLoginAndResumes() {
    E2E_FIND(view, QWebEngineView, s_.window(), "超文本浏览框1");
    E2E_FIND(login_button, QPushButton, s_.window(), "按钮2");
    E2E_FIND(stop_button, QPushButton, s_.window(), "按钮5");
    E2E_DO(s_.load_login_viewer([&] { view->load(QUrl(s_.mock().url(QStringLiteral("/login.htm")))); },
                                QStringLiteral("会员登录")));
    E2E_DO(s_.log_in(QStringLiteral("tester")));
    E2E_DO(fill_inputs(kKeywords, QString::number(kCount), kBySales));
    const QString lost_line = QStringLiteral("阿里妈妈登录已失效，请在登录页重新登录，登录后自动继续。\r\n");
    const QString search_line =
        QStringLiteral("正在") + QString::fromUtf8(kBySales.entry) + QStringLiteral("搜寻。。。\r\n");

    enum class Step { LogOut, AwaitLoss, LogIn, Done };
    Step step = Step::LogOut;
    bool button_usable = false;
    int page_when_lost = -1;
    const auto submit_login = [view] {
      view->page()->runJavaScript(
          QStringLiteral("if (document.getElementById('user')) {"
                         "document.getElementById('user').value = 'again';"
                         "document.getElementById('password').value = 'pw';"
                         "document.getElementById('login-button').click(); }"));
    };
    // Every load of the login form while logging in (re)submits it, so a
    // navigation that replaces the form first does no harm.
    QObject guard;
    connect(view, &QWebEngineView::loadFinished, &guard, [&](bool ok) {
      if (step == Step::LogIn && ok && view->title() == QStringLiteral("会员登录")) submit_login();
    });
    QTimer driver;
    driver.setInterval(5);
    connect(&driver, &QTimer::timeout, &guard, [&] {
      const QString log = pagloom::e2e::u(s_.controls().text(pagloom::kLogBox));
      if (step == Step::LogOut && log.contains(search_line)) {
        step = Step::AwaitLoss;
        view->load(QUrl(s_.mock().url(QStringLiteral("/logout.do"))));
      } else if (step == Step::AwaitLoss && log.contains(lost_line)) {
        step = Step::LogIn;
        page_when_lost = s_.controls().page(pagloom::kInnerPages);
        button_usable = login_button->isVisible() && login_button->isEnabled() &&
                        login_button->text() == QStringLiteral("登陆阿里妈妈");
        if (button_usable) QTest::mouseClick(login_button, Qt::LeftButton);
      } else if (step == Step::LogIn && log.contains(QStringLiteral("已重新登录，继续生成。\r\n"))) {
        step = Step::Done;
      }
    });
    driver.start();
    // Never wait out the run's ten minutes: a login that does not come in
    // time stops the run, and the log comparison below fails.
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &guard,
            [stop_button] { QTest::mouseClick(stop_button, Qt::LeftButton); });
    bound.start(60000);

    E2E_DO(run());
    driver.stop();
    bound.stop();

    QCOMPARE(page_when_lost, 0);
    QVERIFY(button_usable);
    QCOMPARE(int(step), int(Step::Done));
    const QString log = kStartLine + pass_log(kKeywords[0], kBySales, kCount, false) + lost_line +
                        QStringLiteral("已重新登录，继续生成。\r\n") +
                        pass_log(kKeywords[0], kBySales, kCount, true) +
                        pass_log(kKeywords[1], kBySales, kCount, true) + summary_line(2);
    QCOMPARE(s_.controls().text(pagloom::kLogBox), g(log));
    for (const QString& keyword : kKeywords) E2E_DO(check_page(keyword, kBySales, kCount));
    QCOMPARE(s_.controls().page(pagloom::kInnerPages), 2);
    QCOMPARE(s_.controls().text(pagloom::kLoginButton), g("登陆成功"));
    QVERIFY(!s_.enabled("按钮2"));

    // The first keyword was searched twice: before the logout, then in the
    // new session; one export met the login page, two gave links.
    const auto searches = s_.mock().requests_to(MockServices::kPromotionPath);
    QCOMPARE(searches.size(), std::size_t(3));
    for (std::size_t i = 0; i < searches.size(); ++i)
      QCOMPARE(searches[i].query_value("q"), bytes(g(kKeywords[i < 2 ? 0 : 1])).toPercentEncoding());
    QVERIFY(searches[1].cookie.contains(MockServices::kSessionCookie));
    QCOMPARE(s_.mock().requests_to(MockServices::kExportPath).size(), std::size_t(3));
  }

  // The marketplace answers a verification page from the fourth search on
  // (the second product of the second keyword). The run pauses with that page
  // in the login viewer; the user presses its button there, and the run goes
  // on with the same product: both pages whole, nothing skipped.
  void verificationPage_pausesWithThePageShownAndGoesOnOnceSolved() {
    E2E_FIND(view, QWebEngineView, s_.window(), "超文本浏览框1");
    E2E_FIND(stop_button, QPushButton, s_.window(), "按钮5");
    if (s_.controls().text(pagloom::kLoginButton) != g("登陆成功")) {
      E2E_DO(s_.open_login_page());
      E2E_DO(s_.log_in(QStringLiteral("tester")));
    }
    E2E_DO(fill_inputs(kKeywords, QString::number(kCount), kBySales));
    s_.mock().require_verification_after(3);
    const QString ask_line =
        QStringLiteral("淘宝要求安全验证，请在浏览器页面里完成验证，完成后自动继续。\r\n");
    const QString passed_line = QStringLiteral("安全验证已通过，继续。\r\n");

    int page_while_waiting = -1;
    QUrl shown;
    bool pressed = false;
    QObject guard;
    connect(view, &QWebEngineView::loadFinished, &guard, [&](bool ok) {
      if (!ok || pressed || view->title() != QStringLiteral("安全验证")) return;
      pressed = true;
      shown = view->url();
      page_while_waiting = s_.controls().page(pagloom::kInnerPages);
      view->page()->runJavaScript(QStringLiteral("document.getElementById('nc_1_n1z').click();"));
    });
    // Never wait out the ten minutes.
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &guard,
            [stop_button] { QTest::mouseClick(stop_button, Qt::LeftButton); });
    bound.start(60000);

    E2E_DO(run());
    bound.stop();

    QVERIFY(pressed);
    QCOMPARE(page_while_waiting, 0);
    QCOMPARE(shown.path(), QString::fromLatin1(MockServices::kVerificationPath));
    QVERIFY(shown.query().contains(QStringLiteral("x5secdata=")));
    QVERIFY(!s_.mock().verification_pending());

    QString log = kStartLine + pass_log(kKeywords[0], kBySales, kCount, true) +
                  pass_log(kKeywords[1], kBySales, kCount, true) + summary_line(2);
    const QString blocked_product = QStringLiteral("开始搜寻") +
                                    mock_products(kKeywords[1], QString::fromLatin1(kBySales.key))[1].title +
                                    QStringLiteral("的信息\r\n");
    const qsizetype at = log.indexOf(blocked_product);
    QVERIFY(at > 0);
    log.insert(at + blocked_product.size(), ask_line + passed_line);
    QCOMPARE(s_.controls().text(pagloom::kLogBox), g(log));
    QVERIFY(!pagloom::e2e::u(s_.controls().text(pagloom::kLogBox)).contains(QStringLiteral("已跳过")));
    for (const QString& keyword : kKeywords) E2E_DO(check_page(keyword, kBySales, kCount));

    // The blocked search was made again until it was answered; the login
    // viewer is back on the member centre, and the inner page on the log.
    const auto lookups = s_.mock().requests_to("/search");
    QVERIFY(lookups.size() >= std::size_t(5));
    QCOMPARE(lookups.back().target, lookups[3].target);
    QCOMPARE(s_.controls().page(pagloom::kInnerPages), 2);
    QTRY_COMPARE_WITH_TIMEOUT(view->url().path(), QString::fromLatin1(MockServices::kMemberCentrePath),
                              pagloom::e2e::kLoadTimeoutMs);
  }
};

QTEST_MAIN(GenerationTest)

#include "generation_run_test.moc"
