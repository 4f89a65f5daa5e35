// Link conversion, end to end: the conversion tab, the single conversion, a
// link file imported, converted, saved and imported again, and the refusal
// when the service's session has ended.

#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "e2e_fixture.h"

using pagloom::e2e::bytes;
using pagloom::e2e::g;
using pagloom::e2e::u;
using pagloom::testing::mock_affiliate_link;
using pagloom::testing::mock_export_title;
using pagloom::testing::mock_products;
using pagloom::testing::MockServices;

namespace {

using Rows = QList<QStringList>;

const QString kItemSeparator = QStringLiteral("------商品分隔符------");
const QString kLinkSeparator = QStringLiteral("------链接分隔符------");

}  // namespace

class LinkConversionTest : public QObject {
  Q_OBJECT

 public:
  // QTEST_MAIN calls initMain before it constructs the application object, so the preparation done
  // here is in place before any widget is created.
  static void initMain() { pagloom::e2e::prepare_application(); }

 private:
  // One session serves every test slot. It is opened and logged in once in initTestCase and closed
  // in cleanupTestCase, so state such as the imported link list carries from one slot to the next,
  // in declaration order.
  pagloom::e2e::Session s_;

  // The rows of a list view as the program reads them.
  Rows rows(pagloom::ReportList name) {
    Rows all;
    // Four columns are read from each row, and trailing empty cells are dropped below. A
    // reimported row that holds only a link and a title therefore compares equal to a two-element
    // list, while a failed row {"", title, status} keeps its empty leading cell.
    for (int r = 0; r < s_.controls().row_count(name); ++r) {
      QStringList row;
      for (int c = 0; c < 4; ++c) row << u(s_.controls().cell(name, r, c));
      while (!row.isEmpty() && row.back().isEmpty()) row.removeLast();
      all << row;
    }
    return all;
  }

  // The button must be both enabled and visible before it is pressed; its name doubles as the
  // failure text. Afterwards the window's command depth must be back at zero, so every caller
  // continues only once the command has returned.
  void click(const char* button) {
    E2E_FIND(b, QPushButton, s_.window(), button);
    QVERIFY2(b->isEnabled() && b->isVisible(), button);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(s_.window().command_depth(), 0);
  }

  // Imports a link file through 按钮9, answering its file dialog with `path`.
  void import(const QString& path) {
    // Clearing the recorded dialog requests first lets the checks below count exactly the one
    // request this import makes. The preset name answers that request.
    pagloom::FileDialogs::clear();
    pagloom::FileDialogs::set_next_file_name(path);
    E2E_DO(click("按钮9"));
    const auto& requests = pagloom::FileDialogs::requests();
    // The import must ask exactly once, as an open dialog rather than a save dialog, starting in
    // the run folder and filtering text files.
    QCOMPARE(requests.size(), std::size_t(1));
    QVERIFY(!requests[0].save);
    QCOMPARE(QDir(requests[0].folder), QDir(s_.run_path()));
    QCOMPARE(requests[0].filter, QStringLiteral("*.txt"));
  }

 private Q_SLOTS:
  void initTestCase() {
    // The window is opened and logged in once for the whole run. Every slot except the last relies
    // on this session staying valid.
    E2E_DO(s_.open());
    E2E_DO(s_.open_login_page());
    E2E_DO(s_.log_in(QStringLiteral("tester")));
  }
  void cleanupTestCase() { s_.close(); }
  // Runs before each slot. It clears collected messages, the mock request log and any export
  // changes made earlier, so each slot's counts of export requests and messages start from
  // nothing.
  void init() {
    s_.messages.clear();
    s_.mock().clear_log();
    s_.mock().clear_export_changes();
  }

  void conversionTab_reloadsTheMemberCentre() {
    E2E_FIND(tabs, QTabWidget, s_.window(), "选择夹1");
    E2E_DO(s_.load_login_viewer(
        [tabs] {
          // The tab is clicked at the centre of its own rectangle on the tab bar, as a user would,
          // rather than being selected by index.
          QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        },
        QStringLiteral("会员中心")));
    QCOMPARE(tabs->currentIndex(), 1);
    // Exactly one request reaches the member centre path, and it carries the session cookie set at
    // login.
    const auto centre = s_.mock().requests_to(MockServices::kMemberCentrePath);
    QCOMPARE(centre.size(), std::size_t(1));
    QVERIFY(centre[0].cookie.contains(MockServices::kSessionCookie));
  }

  void single_showsTheAffiliateLink() {
    const QString id = mock_products(QStringLiteral("真丝围巾"))[0].id;
    E2E_FIND(link_box, QLineEdit, s_.window(), "编辑框6");
    link_box->setFocus();
    QTest::keyClicks(link_box, QStringLiteral("http://item.test/item.htm?id=") + id);
    // The product count is captured before converting, so the check after the click can show that
    // single conversion leaves it untouched.
    const pagloom::Text count = s_.controls().text(pagloom::kProductCountBox);
    E2E_DO(click("按钮7"));

    QCOMPARE(u(s_.controls().text(pagloom::kSingleResultBox)), mock_affiliate_link(id));
    // The product count and the working list belong to page generation.
    QCOMPARE(s_.controls().text(pagloom::kProductCountBox), count);
    QCOMPARE(rows(pagloom::kWorkingList), Rows{});
    QCOMPARE(s_.controls().text(pagloom::kStatusLabel), g("转换完成"));
    QCOMPARE(s_.messages, QStringList());
    // One export request is expected, whose nid query is the id taken from the typed link, sent
    // with the session cookie.
    const auto exports = s_.mock().requests_to(MockServices::kExportPath);
    QCOMPARE(exports.size(), std::size_t(1));
    QCOMPARE(exports[0].query_value("nid"), id.toLatin1());
    QVERIFY(exports[0].cookie.contains(MockServices::kSessionCookie));
  }

  // A share text whose short link redirects to the item comes back whole
  // with the affiliate link in its place; a password token is refused and
  // clears the previous result.
  void single_resolvesAShareTextAndRefusesAToken() {
    const QString id = QStringLiteral("5208132599");
    E2E_FIND(link_box, QLineEdit, s_.window(), "编辑框6");
    // The mock's "/h.R" path followed by an id is a short link that redirects to that item. The
    // whole short link, including its "?tk=abcd" query, must be replaced by the affiliate link,
    // and the surrounding text is kept.
    link_box->setText(QStringLiteral("【淘宝】好物分享 ") + s_.mock().url(QStringLiteral("/h.R") + id) +
                      QStringLiteral("?tk=abcd 点击链接直接打开"));
    E2E_DO(click("按钮7"));
    QCOMPARE(s_.messages, QStringList());
    QCOMPARE(
        u(s_.controls().text(pagloom::kSingleResultBox)),
        QStringLiteral("【淘宝】好物分享 ") + mock_affiliate_link(id) + QStringLiteral(" 点击链接直接打开"));

    // This text holds a token between ￥ marks but no link. The expected result is the refusal
    // message and an emptied result box, even though the previous conversion had filled it.
    link_box->setText(QStringLiteral("复制这条信息￥AbCd1234Ef￥，打开手机淘宝"));
    E2E_DO(click("按钮7"));
    QCOMPARE(
        s_.messages,
        QStringList{QStringLiteral("这是淘口令，不是链接：请在手机淘宝里打开它，复制商品链接后再转换。")});
    QCOMPARE(s_.controls().text(pagloom::kSingleResultBox), pagloom::Text());
  }

  // A message with two links and Chinese around them, converted by Enter:
  // one export request, the same text back with both links replaced, in a
  // read-only box that 复制 copies.
  void text_comesBackWholeAfterOneExport() {
    const auto scarves = mock_products(QStringLiteral("真丝围巾"));
    // Two link forms: a desktop address with spm ahead of id in the query, and a mobile address
    // with the id inside the path, as "i<id>.htm".
    const QString first = QStringLiteral("https://item.taobao.com/item.htm?spm=a1&id=") + scarves[0].id;
    const QString second =
        QStringLiteral("https://a.m.taobao.com/i") + scarves[1].id + QStringLiteral(".htm");
    const QString around[] = {QStringLiteral("【两条围巾】第一条："), QStringLiteral("，第二条（同款）："),
                              QStringLiteral("。喜欢就下单吧！")};
    E2E_FIND(link_box, QLineEdit, s_.window(), "编辑框6");
    link_box->setText(around[0] + first + around[1] + second + around[2]);
    link_box->setFocus();
    // Return in the box starts the conversion. Because click() is not used here, the command depth
    // is checked directly after.
    QTest::keyClick(link_box, Qt::Key_Return);
    QCOMPARE(s_.window().command_depth(), 0);

    const QString converted = around[0] + mock_affiliate_link(scarves[0].id) + around[1] +
                              mock_affiliate_link(scarves[1].id) + around[2];
    QCOMPARE(s_.messages, QStringList());
    QCOMPARE(u(s_.controls().text(pagloom::kSingleResultBox)), converted);
    const auto exports = s_.mock().requests_to(MockServices::kExportPath);
    QCOMPARE(exports.size(), std::size_t(1));
    // Both ids go out in one request, joined by a comma in the order the links appear in the text.
    QCOMPARE(exports[0].query_value("nid"), (scarves[0].id + QLatin1Char(',') + scarves[1].id).toLatin1());

    E2E_FIND(result_box, QLineEdit, s_.window(), "编辑框10");
    QVERIFY(result_box->isReadOnly());
    // The clipboard is cleared first, so the comparison can only pass if 按钮复制 wrote the converted
    // text.
    QGuiApplication::clipboard()->clear();
    E2E_DO(click("按钮复制"));
    QCOMPARE(QGuiApplication::clipboard()->text(), converted);
  }

  // An export whose only record names another item converts nothing; an
  // export answering an error page says the export failed and leaves the
  // login button as it is, since the session is fine.
  void single_convertsOnlyWithTheRecordOfItsOwnId() {
    const QString id = QStringLiteral("5208130010");
    E2E_FIND(link_box, QLineEdit, s_.window(), "编辑框6");
    link_box->setText(QStringLiteral("https://item.taobao.com/item.htm?id=") + id);
    // The export answers with a record naming id "10" rather than this item. No record matches, so
    // nothing converts.
    s_.mock().export_record_of(id, QStringLiteral("10"));
    E2E_DO(click("按钮7"));
    QCOMPARE(s_.messages, QStringList{QStringLiteral("导出的表格里没有这个商品，无法转换")});
    QCOMPARE(s_.controls().text(pagloom::kSingleResultBox), pagloom::Text());

    // init runs only between slots, so each case here clears the previous export change itself.
    // Without that, the earlier record would still shape the next answer.
    s_.mock().clear_export_changes();
    // The record's link is a javascript: address, not a web address, so the conversion is refused
    // and the result box stays empty.
    s_.mock().export_link_of(id, QStringLiteral("javascript:alert(document.cookie)"));
    s_.messages.clear();
    E2E_DO(click("按钮7"));
    QCOMPARE(s_.messages,
             QStringList{QStringLiteral("没有转换：导出的表格里这个商品的推广链接是空的或不是网址。")});
    QCOMPARE(s_.controls().text(pagloom::kSingleResultBox), pagloom::Text());

    s_.mock().clear_export_changes();
    // The export answers a 500 error page. The message names the failed export, while the login
    // button keeps its logged-in text and 按钮2 stays disabled.
    s_.mock().export_error_page(500);
    s_.messages.clear();
    E2E_DO(click("按钮7"));
    QCOMPARE(s_.messages,
             QStringList{QStringLiteral("没有转换出任何链接：阿里妈妈的导出失败，返回的是网页而不是"
                                        "导出表格，请稍后再试。")});
    QCOMPARE(s_.controls().text(pagloom::kLoginButton), g("登陆成功"));
    QVERIFY(!s_.enabled("按钮2"));
  }

  void batch_convertsAnImportedFileAndSavesIt() {
    const auto scarves = mock_products(QStringLiteral("真丝围巾"));
    const auto cups = mock_products(QStringLiteral("保温杯"));
    struct Item {
      QString title, link, id;
    };
    // The second item has spm before id and ns after it, so the id must be picked from the middle
    // of the query.
    const Item items[] = {
        {QStringLiteral("围巾二号"), QStringLiteral("http://item.test/item.htm?id=") + scarves[1].id,
         scarves[1].id},
        {QStringLiteral("保温杯 大容量"),
         QStringLiteral("http://item.test/item.htm?spm=a1.2&id=") + cups[0].id + QStringLiteral("&ns=1"),
         cups[0].id},
        {QStringLiteral("围巾一号"), QStringLiteral("http://item.test/item.htm?id=") + scarves[0].id,
         scarves[0].id},
    };
    QString file;
    Rows links, converted, saved;
    QStringList ids;
    for (const Item& item : items) {
      // Each line of the link file is the title, the link separator, the link, the item separator
      // and then CRLF.
      file += item.title + kLinkSeparator + item.link + kItemSeparator + QStringLiteral("\r\n");
      links << QStringList{item.link, item.title};
      // The title the link came with, not the export's.
      converted << QStringList{mock_affiliate_link(item.id), item.title, QStringLiteral("已转换")};
      // Saved rows have only link and title, because rows() drops the empty status cell of a
      // freshly imported row.
      saved << QStringList{mock_affiliate_link(item.id), item.title};
      ids << item.id;
    }
    const QString link_file = s_.run_path() + QStringLiteral("/商品链接.txt");
    QVERIFY(pagloom::e2e::write_file(link_file, bytes(g(file))));

    E2E_DO(import(link_file));
    QCOMPARE(rows(pagloom::kLinkList), links);

    // 按钮8 converts the whole link list. Three links yield one export request, with ids joined in
    // file order.
    E2E_DO(click("按钮8"));
    QCOMPARE(s_.messages, QStringList{QStringLiteral("共3个链接，已转换3个。")});
    QCOMPARE(rows(pagloom::kConvertedList), converted);
    const auto exports = s_.mock().requests_to(MockServices::kExportPath);
    QCOMPARE(exports.size(), std::size_t(1));
    QCOMPARE(exports[0].query_value("nid"), ids.join(QLatin1Char(',')).toLatin1());
    QCOMPARE(s_.controls().text(pagloom::kStatusLabel), g("转换完成"));
    QVERIFY(s_.enabled("选择夹1"));

    // Saved as a link file, the converted links import again as the same rows.
    const QString saved_file = s_.run_path() + QStringLiteral("/淘宝客链接.txt");
    s_.messages.clear();
    pagloom::FileDialogs::clear();
    pagloom::FileDialogs::set_next_file_name(saved_file);
    E2E_DO(click("按钮10"));
    // The save request offers two filters. The chosen name ends in .txt, which selects the
    // link-file format that the import below reads back.
    QCOMPARE(pagloom::FileDialogs::requests().size(), std::size_t(1));
    QVERIFY(pagloom::FileDialogs::requests()[0].save);
    QCOMPARE(pagloom::FileDialogs::requests()[0].filter,
             QStringLiteral("链接文件 (*.txt);;表格文件 (*.csv)"));
    QCOMPARE(s_.messages, QStringList{QStringLiteral("已保存3个淘宝客链接到文件：") + saved_file});
    QVERIFY(QFile::exists(saved_file));
    E2E_DO(import(saved_file));
    QCOMPARE(rows(pagloom::kLinkList), saved);
  }

  // A plain UTF-8 list with a short link that redirects, one whose page holds
  // the item's address, a share text, a dead short link and a line without
  // an id: 65 ids go out in three export requests (the stand-in answers 30
  // ids at most), every link gets its status, the converted list follows
  // the link list, and both save formats hold the result.
  void batch_convertsAPlainUtf8ListOfAnySize() {
    QStringList lines, links, expected_ids;
    // id_of pads i to four digits after a fixed prefix: id_of(7) gives "520813250007" and
    // id_of(63) gives "520813250063".
    const auto id_of = [](int i) { return QStringLiteral("52081325%1").arg(i, 4, 10, QLatin1Char('0')); };
    for (int i = 0; i < 63; ++i) {
      // Odd i gives a desktop link whose id follows an escaped "&amp;". Even i gives the mobile
      // form with the id in the path.
      const QString link =
          i % 2 ? QStringLiteral("https://item.taobao.com/item.htm?spm=a1z10&amp;id=") + id_of(i)
                : QStringLiteral("https://a.m.taobao.com/i") + id_of(i) + QStringLiteral(".htm");
      lines << QStringLiteral("连衣裙%1 ").arg(i) + link;
      links << link;
      expected_ids << id_of(i);
    }
    const QString redirecting = s_.mock().url(QStringLiteral("/h.R") + id_of(63));
    const QString page = s_.mock().url(QStringLiteral("/h.P") + id_of(64)) + QStringLiteral("?tk=abcd");
    const QString dead = s_.mock().url(QStringLiteral("/h.Gone"));
    lines.insert(10, QStringLiteral("短链接 ") + redirecting);
    links.insert(10, redirecting);
    expected_ids.insert(10, id_of(63));
    lines.insert(20, QStringLiteral("【淘宝】好物分享 ") + page + QStringLiteral(" 点击链接直接打开"));
    links.insert(20, page);
    expected_ids.insert(20, id_of(64));
    lines.insert(30, dead);
    links.insert(30, dead);
    // An empty expected id marks a link expected to fail. The dead short link leads to no item.
    expected_ids.insert(30, QString());
    lines.insert(40, QStringLiteral("没有链接的一行"));
    const QString shop = s_.mock().url(QStringLiteral("/shop/"));
    // The token is text. The shop address is imported as a link but leads to no item id.
    lines << QStringLiteral("￥AbCd1234Ef￥ ") + shop;
    links << shop;
    expected_ids << QString();

    const QString list_file = s_.run_path() + QStringLiteral("/utf8链接.txt");
    // A plain list, UTF-8 with CRLF breaks, without the separators of the link-file format.
    QVERIFY(pagloom::e2e::write_file(list_file, lines.join(QStringLiteral("\r\n")).toUtf8()));
    E2E_DO(import(list_file));
    QCOMPARE(s_.messages, QStringList{QStringLiteral("第41行没有链接，已跳过。")});
    const Rows imported = rows(pagloom::kLinkList);
    QCOMPARE(imported.size(), links.size());
    for (int i = 0; i < links.size(); ++i) QCOMPARE(imported[i].value(0), links[i]);
    // The share text's title is the text around the link, with the link removed and one space left
    // between the two parts.
    QCOMPARE(imported[20].value(1), QStringLiteral("【淘宝】好物分享 点击链接直接打开"));

    s_.messages.clear();
    s_.mock().clear_log();
    E2E_DO(click("按钮8"));

    const auto exports = s_.mock().requests_to(MockServices::kExportPath);
    // 65 ids at no more than kExportLimit per request need three requests (30, 30 and 5 at a limit
    // of 30). The concatenated nid lists must equal the non-empty expected ids in list order, so
    // batching keeps order.
    QCOMPARE(exports.size(), std::size_t(3));
    QStringList sent;
    for (const auto& request : exports) {
      const QStringList part = QString::fromLatin1(request.query_value("nid")).split(QLatin1Char(','));
      QVERIFY(part.size() <= MockServices::kExportLimit);
      sent << part;
    }
    QStringList wanted = expected_ids;
    wanted.removeAll(QString());
    QCOMPARE(sent, wanted);
    // The redirecting short link was fetched, and a request reached an item page.
    QVERIFY(!s_.mock().requests_to("/h.R" + id_of(63).toLatin1()).empty());
    QVERIFY(!s_.mock().requests_to("/item.htm").empty());  // the redirect followed

    // Both lists in step: one converted row per link, a failed one with its
    // status and no link; the titles the links came with, the export's only
    // where a link had none.
    Rows converted, saved;
    const Rows statuses = rows(pagloom::kLinkList);
    for (int i = 0; i < links.size(); ++i) {
      const QString id = expected_ids[i];
      QString status = QStringLiteral("已转换");
      // The dead link at index 30 and the shop link at the end take the short-link failure status;
      // every other link is converted.
      if (i == 30) status = QStringLiteral("短链接解析失败");
      if (i == links.size() - 1) status = QStringLiteral("短链接解析失败");
      QCOMPARE(statuses[i].value(2), status);
      QString title = statuses[i].value(1);
      // The export's title is expected only where the link list gave no title and the link has an
      // id.
      if (title.isEmpty() && !id.isEmpty()) title = mock_export_title(id);
      converted << QStringList{id.isEmpty() ? QString() : mock_affiliate_link(id), title, status};
      if (!id.isEmpty()) saved << QStringList{mock_affiliate_link(id), title};
    }
    QCOMPARE(rows(pagloom::kConvertedList), converted);
    // The summary counts 67 links, 65 converted and 2 failed, then lists the failed links one per
    // CRLF-separated line.
    QCOMPARE(
        s_.messages,
        QStringList{QStringLiteral("共67个链接，已转换65个，短链接解析失败2个。\r\n没有转换的链接：\r\n") +
                    dead + QStringLiteral("\r\n") + shop});

    // As a table for spreadsheets: every link with its status.
    const QString table = s_.run_path() + QStringLiteral("/表格.csv");
    s_.messages.clear();
    pagloom::FileDialogs::clear();
    pagloom::FileDialogs::set_next_file_name(table);
    E2E_DO(click("按钮10"));
    const QByteArray csv = pagloom::e2e::read_file(table);
    // The table starts with the UTF-8 byte order mark, which mid(3) skips before splitting.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList csv_lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    // The table splits into 69 pieces: 1 heading, 67 rows and the empty piece after the final
    // break.
    QCOMPARE(csv_lines.size(), links.size() + 2);  // heading, rows, the empty piece after the last break
    QCOMPARE(csv_lines[0], QStringLiteral("商品标题,淘宝客链接,商品链接,状态"));
    QCOMPARE(csv_lines[1], QStringLiteral("连衣裙0,") + mock_affiliate_link(id_of(0)) + QLatin1Char(',') +
                               links[0] + QStringLiteral(",已转换"));
    // Piece 31 is link index 30, the dead link. Its title and affiliate link are empty, followed
    // by the link itself and its status.
    QCOMPARE(csv_lines[31],
             QStringLiteral("短链接解析失败").prepend(QStringLiteral(",,") + dead + QLatin1Char(',')));

    // Ctrl+A and Ctrl+C on the converted list copy "title<TAB>link" lines
    // of the rows that hold a link.
    E2E_FIND(list, QTreeWidget, s_.window(), "超级列表框3");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A selects every converted row, the two failed ones included.
    QCOMPARE(list->selectedItems().size(), converted.size());
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QStringList copied =
        QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Only rows holding a link are copied: 65 lines, each title, tab, affiliate link.
    QCOMPARE(copied.size(), saved.size());
    QCOMPARE(copied[0], saved[0][1] + QLatin1Char('\t') + saved[0][0]);

    // As a link file, read back as the converted rows; the new import
    // empties the converted list.
    const QString link_file = s_.run_path() + QStringLiteral("/转换结果.txt");
    pagloom::FileDialogs::clear();
    pagloom::FileDialogs::set_next_file_name(link_file);
    // Choosing .txt again writes the link format. It holds only converted links, which is why the
    // reimport matches saved.
    E2E_DO(click("按钮10"));
    E2E_DO(import(link_file));
    QCOMPARE(rows(pagloom::kLinkList), saved);
    QCOMPARE(rows(pagloom::kConvertedList), Rows{});
  }

  // Titles written by sellers: the link file's titles stay through
  // conversion and saving; the table starts no cell with a formula; a bad
  // row in the middle keeps both lists in step, and 重试失败的链接 redoes it
  // alone.
  void batch_keepsTitlesAndWritesASafeTable() {
    const auto cups = mock_products(QStringLiteral("保温杯"));
    // Each title starts with =, -, @ or +, characters a spreadsheet may take as the start of a
    // formula.
    const QString titles[] = {QStringLiteral("=1+2 保温杯"), QStringLiteral("-5折 保温杯"),
                              QStringLiteral("@店主 推荐"), QStringLiteral("+86 客服")};
    QString file;
    for (int i = 0; i < 4; ++i)
      file += titles[i] + kLinkSeparator + QStringLiteral("https://item.taobao.com/item.htm?id=") +
              cups[i].id + kItemSeparator + QStringLiteral("\r\n");
    const QString link_file = s_.run_path() + QStringLiteral("/标题.txt");
    QVERIFY(pagloom::e2e::write_file(link_file, bytes(g(file))));
    E2E_DO(import(link_file));

    // The mock export gives cups[1] an empty link, so that row alone fails while its neighbours
    // convert.
    s_.mock().export_link_of(cups[1].id, QString());  // the bad row
    E2E_DO(click("按钮8"));
    const Rows expected = {{mock_affiliate_link(cups[0].id), titles[0], QStringLiteral("已转换")},
                           {QString(), titles[1], QStringLiteral("没有转换")},
                           {mock_affiliate_link(cups[2].id), titles[2], QStringLiteral("已转换")},
                           {mock_affiliate_link(cups[3].id), titles[3], QStringLiteral("已转换")}};
    QCOMPARE(rows(pagloom::kConvertedList), expected);
    QCOMPARE(rows(pagloom::kLinkList)[1].value(2), QStringLiteral("没有转换"));

    const QString table = s_.run_path() + QStringLiteral("/标题.csv");
    pagloom::FileDialogs::clear();
    pagloom::FileDialogs::set_next_file_name(table);
    E2E_DO(click("按钮10"));
    const QStringList lines =
        QString::fromUtf8(pagloom::e2e::read_file(table).mid(3)).split(QStringLiteral("\r\n"));
    // 6 pieces: 1 heading, 4 rows and the empty piece after the final break.
    QCOMPARE(lines.size(), 6);
    // Splitting on commas is enough here because none of the titles contains a comma.
    for (const QString& line : lines)
      for (const QString& cell : line.split(QLatin1Char(',')))
        QVERIFY2(cell.isEmpty() || !QStringLiteral("=+-@\t\r").contains(cell[0]), qPrintable(line));
    // The first title is written with a leading apostrophe, so its cell no longer starts with "=".
    QCOMPARE(lines[1].section(QLatin1Char(','), 0, 0), QStringLiteral("'=1+2 保温杯"));

    const QString saved = s_.run_path() + QStringLiteral("/标题链接.txt");
    pagloom::FileDialogs::clear();
    pagloom::FileDialogs::set_next_file_name(saved);
    // This link file is saved before the retry, while row 1 has no link, so it holds three rows.
    // That is why the reimport at the end expects three.
    E2E_DO(click("按钮10"));

    s_.mock().clear_export_changes();
    s_.mock().clear_log();
    s_.messages.clear();
    // The retry sends only the failed id in one request. Row 1 becomes converted and keeps its
    // title from the file.
    E2E_DO(click("按钮重试"));
    const auto exports = s_.mock().requests_to(MockServices::kExportPath);
    QCOMPARE(exports.size(), std::size_t(1));
    QCOMPARE(exports[0].query_value("nid"), cups[1].id.toLatin1());
    QCOMPARE(rows(pagloom::kConvertedList)[1],
             (QStringList{mock_affiliate_link(cups[1].id), titles[1], QStringLiteral("已转换")}));
    QCOMPARE(s_.messages, QStringList{QStringLiteral("重试1个链接，已转换1个。")});

    E2E_DO(import(saved));
    QCOMPARE(rows(pagloom::kLinkList), (Rows{{mock_affiliate_link(cups[0].id), titles[0]},
                                             {mock_affiliate_link(cups[2].id), titles[2]},
                                             {mock_affiliate_link(cups[3].id), titles[3]}}));
  }

  // The time of a 3,000-link batch against the stand-in, for the figures in
  // the README; run with PAGLOOM_BATCH_TIMING=1 (it takes a while).
  void batch_ofThreeThousandLinksTimed() {
    // Skipped unless the variable is set, so normal runs avoid the 3,000-link batch.
    if (qEnvironmentVariableIsEmpty("PAGLOOM_BATCH_TIMING")) QSKIP("set PAGLOOM_BATCH_TIMING=1 to time it");
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
      lines << QStringLiteral("商品%1 https://item.taobao.com/item.htm?id=%2").arg(i).arg(6000000000LL + i);
    const QString list_file = s_.run_path() + QStringLiteral("/3000.txt");
    QVERIFY(pagloom::e2e::write_file(list_file, lines.join(QStringLiteral("\r\n")).toUtf8()));
    E2E_DO(import(list_file));
    s_.mock().clear_log();
    QElapsedTimer timer;
    timer.start();
    E2E_DO(click("按钮8"));
    const qint64 ms = timer.elapsed();
    // 3000 ids at 30 per request give 100 export requests.
    QCOMPARE(s_.mock().requests_to(MockServices::kExportPath).size(), std::size_t(100));
    QCOMPARE(s_.messages.value(0), QStringLiteral("共3000个链接，已转换3000个。"));
    const qint64 writer_ms = s_.mock().export_writer_ms();
    // Logs the total time, the time the mock spent writing workbooks, and the remainder.
    qInfo("3000 links: %lld ms, of which the stand-in wrote workbooks %lld ms and the rest took %lld ms",
          static_cast<long long>(ms), static_cast<long long>(writer_ms),
          static_cast<long long>(ms - writer_ms));
  }

  // The real save dialog: a name typed without extension gets the chosen
  // format's extension before the dialog asks about replacing a file.
  void saveDialog_asksBeforeReplacingTheFileWithTheAddedExtension() {
    const QString one = s_.run_path() + QStringLiteral("/一个链接.txt");
    // A one-line file with a bare link and no separators is enough to give the converted list a
    // row to save.
    QVERIFY(pagloom::e2e::write_file(one, "http://item.test/item.htm?id=5208130001\r\n"));
    E2E_DO(import(one));
    E2E_DO(click("按钮8"));
    QVERIFY(!rows(pagloom::kConvertedList).isEmpty());
    const QString existing = s_.run_path() + QStringLiteral("/links.txt");
    // An existing links.txt holding "OLD" lets the end of the slot show that declining the
    // question leaves it untouched.
    QVERIFY(pagloom::e2e::write_file(existing, "OLD"));
    pagloom::FileDialogs::clear();

    QStringList questions;
    bool answered_no = false;
    QTimer driver;
    // The timer fires every 50 ms while click() sits in the dialog's modal loop, which keeps
    // delivering timer events, so the lambda can steer the dialog from inside that loop.
    driver.setInterval(50);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      // The replace question: its text is recorded and answered No, after which the file dialog
      // stays open.
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        questions << box->text();
        // First "no" (the dialog stays open), then cancel the dialog.
        box->button(QMessageBox::No)->click();
        answered_no = true;
        return;
      }
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog) return;
      if (answered_no) {
        // After the No, the still-open file dialog is rejected, so the save ends without writing.
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        return;
      }
      // The dialog's file name field is looked up by object name. Until it exists, or once it
      // already reads "links", the tick does nothing, so accept is requested only once.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (!name || name->text() == QStringLiteral("links")) return;
      name->setText(QStringLiteral("links"));
      // The queued call lets this timer slot return before accept runs. Accepting an existing name
      // opens the question box in its own modal loop, which the next ticks then answer.
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    driver.start();
    s_.messages.clear();
    E2E_DO(click("按钮10"));
    driver.stop();

    // Exactly one question, and it names links.txt, so ".txt" was added to the typed name before
    // the dialog checked for an existing file.
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions[0].contains(QStringLiteral("links.txt")), qPrintable(questions[0]));
    QCOMPARE(pagloom::e2e::read_file(existing), QByteArray("OLD"));
    QCOMPARE(s_.messages, QStringList());
  }

  void notLoggedIn_refusesAndChangesNothing() {
    // Ends the mock's sessions. This slot comes last because any later slot would find the session
    // ended.
    s_.mock().end_sessions();
    E2E_FIND(link_box, QLineEdit, s_.window(), "编辑框6");
    link_box->setText(QStringLiteral("http://item.test/item.htm?id=1234567890"));
    // The snapshot covers three text controls and every row of four lists, each row joined with
    // "|". Comparing it before and after shows that neither refusal changed anything.
    const pagloom::TextControl watched[] = {pagloom::kProductCountBox, pagloom::kSingleResultBox,
                                            pagloom::kStatusLabel};
    const pagloom::ReportList lists[] = {pagloom::kWorkingList, pagloom::kLinkList, pagloom::kConvertedList,
                                         pagloom::kResultList};
    auto snapshot = [&] {
      QStringList all;
      for (const pagloom::TextControl name : watched) all << u(s_.controls().text(name));
      for (const pagloom::ReportList list : lists)
        for (const QStringList& row : rows(list)) all << row.join(QLatin1Char('|'));
      return all;
    };
    const QStringList before = snapshot();
    // The link list still holds rows from earlier imports, so 按钮8 has something to refuse.
    QVERIFY(!rows(pagloom::kLinkList).isEmpty());

    const QString refused = QStringLiteral("请到单页生成菜单，登陆阿里妈妈。");
    E2E_DO(click("按钮7"));
    QCOMPARE(s_.messages, QStringList{refused});
    E2E_DO(click("按钮8"));
    // Single and batch conversion are refused with the same message, one message per click.
    QCOMPARE(s_.messages, (QStringList{refused, refused}));
    QCOMPARE(snapshot(), before);
    QVERIFY(s_.enabled("选择夹1"));
    // No export request was made for either refusal.
    QVERIFY(s_.mock().requests_to(MockServices::kExportPath).empty());
  }
};

QTEST_MAIN(LinkConversionTest)

#include "link_conversion_test.moc"
