// The login, end to end: the user logs in inside the real login viewer, and
// the program's own requests share the viewer's cookies both ways.

#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include "e2e_fixture.h"
#include "shell/shell_commands.h"
#include "web/web.h"

using pagloom::e2e::g;
using pagloom::testing::MockRequest;
using pagloom::testing::MockServices;

namespace {

// Splits a Cookie header on ';', trims each pair and returns what follows the first '=' of the
// pair named MockServices::kSessionCookie. With that name written S, "a=1; S=xy=z" gives "xy=z".
// The tests read an empty result as "no session".
QByteArray session_token(const QByteArray& cookie_header) {
  for (QByteArray pair : cookie_header.split(';')) {
    pair = pair.trimmed();
    // Matching the name together with '=' keeps a cookie whose name only begins with the session
    // cookie's name, such as S2, from being taken for it.
    if (pair.startsWith(QByteArray(MockServices::kSessionCookie) + '='))
      return pair.mid(pair.indexOf('=') + 1);
  }
  // Empty when the header is empty or has no session pair.
  return {};
}

}  // namespace

class LoginTest : public QObject {
  Q_OBJECT

 public:
  static void initMain() { pagloom::e2e::prepare_application(); }

 private:
  // One session serves every test of the class: it is opened in initTestCase and closed in
  // cleanupTestCase. The viewer's cookies and login therefore carry from one test to the next, in
  // declaration order.
  pagloom::e2e::Session s_;

  // The login probe, and the requests to the member centre meanwhile (the
  // browser may fetch its icon at any time).
  std::pair<bool, std::vector<MockRequest>> probe() {
    // Clearing the log first limits the returned requests to those logged during this one probe.
    s_.mock().clear_log();
    const bool logged_in = pagloom::probe_login(s_.ctx(), pagloom::kLoginViewer);
    return {logged_in, s_.mock().requests_to(MockServices::kMemberCentrePath)};
  }

 private Q_SLOTS:
  void initTestCase() { E2E_DO(s_.open()); }
  void cleanupTestCase() { s_.close(); }

  void probe_followsTheLoginMadeInTheViewer() {
    E2E_FIND(view, QWebEngineView, s_.window(), "超文本浏览框1");

    // Before any login, the probe must report no session: exactly one post to the member centre,
    // carrying no session cookie.
    E2E_DO(s_.open_login_page());
    auto [logged_in, requests] = probe();
    QVERIFY(!logged_in);
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(requests[0].method, QByteArray("post"));
    QVERIFY(session_token(requests[0].cookie).isEmpty());

    // Clearing here means the member-centre requests read below come only from the login in the
    // viewer.
    s_.mock().clear_log();
    E2E_DO(s_.log_in(QStringLiteral("tester")));
    QCOMPARE(view->url().path(), QString::fromLatin1(MockServices::kMemberCentrePath));
    const auto centre = s_.mock().requests_to(MockServices::kMemberCentrePath);
    QVERIFY(!centre.empty());
    // This is the session token the viewer itself sent last. The probe's request must carry the
    // same token, which shows that the viewer's cookie reached the program's own requests.
    const QByteArray browser_session = session_token(centre.back().cookie);
    QVERIFY(!browser_session.isEmpty());

    // std::tie assigns the probe's new result to the same two variables.
    std::tie(logged_in, requests) = probe();
    QVERIFY(logged_in);
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(requests[0].method, QByteArray("post"));
    QCOMPARE(session_token(requests[0].cookie), browser_session);

    // A logout in the viewer clears the cookie for the program's requests too.
    E2E_DO(s_.load_login_viewer([&] { view->load(QUrl(s_.mock().url(QStringLiteral("/logout.do")))); },
                                QStringLiteral("会员登录")));
    std::tie(logged_in, requests) = probe();
    QVERIFY(!logged_in);
    QCOMPARE(requests.size(), std::size_t(1));
    QVERIFY(session_token(requests[0].cookie).isEmpty());
  }

  // Once a login probe fails, 按钮2 leads back to the login page again.
  void loginButton_returnsAfterTheSessionEnds() {
    E2E_FIND(view, QWebEngineView, s_.window(), "超文本浏览框1");
    E2E_FIND(button, QPushButton, s_.window(), "按钮2");
    E2E_DO(s_.load_login_viewer([&] { view->load(QUrl(s_.mock().url(QStringLiteral("/login.htm")))); },
                                QStringLiteral("会员登录")));
    E2E_DO(s_.log_in(QStringLiteral("tester")));
    // confirm_login runs as a window command, the way a click runs it. On success it locks 按钮2 and
    // shows the success caption.
    bool logged_in = false;
    s_.window().run_command([&](pagloom::Context& ctx) { logged_in = pagloom::confirm_login(ctx); });
    QVERIFY(logged_in);
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("登陆成功"));

    // end_sessions ends the sessions on the mock server while the cookie stays in the viewer. The
    // next confirm_login must fail and give the button its login caption back.
    s_.mock().end_sessions();
    s_.window().run_command([&](pagloom::Context& ctx) { logged_in = pagloom::confirm_login(ctx); });
    QVERIFY(!logged_in);
    QCOMPARE(button->text(), QStringLiteral("登陆阿里妈妈"));
    E2E_DO(s_.open_login_page());
    QCOMPARE(s_.controls().page(pagloom::kInnerPages), 0);
  }

  void cookieSetForARequest_reachesTheViewer() {
    E2E_FIND(view, QWebEngineView, s_.window(), "超文本浏览框1");
    bool added = false;
    // The connection is tied to guard, so it is dropped when the test returns and the lambda never
    // writes to `added` after that.
    QObject guard;
    connect(view->page()->profile()->cookieStore(), &QWebEngineCookieStore::cookieAdded, &guard,
            [&added](const QNetworkCookie& cookie) { added = added || cookie.name() == "from_fetch"; });

    const pagloom::Text page =
        pagloom::fetch_text(s_.ctx(), s_.mock().url(QStringLiteral("/set-cookie.do")).toStdString(), "post");
    QVERIFY(!page.empty());
    // The store may report the cookie later than the fetch returns, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(added, pagloom::e2e::kLoadTimeoutMs);

    // Clearing the log leaves only this load's requests to /help.htm in it.
    s_.mock().clear_log();
    E2E_DO(s_.load_login_viewer([&] { view->load(QUrl(s_.mock().url(QStringLiteral("/help.htm")))); },
                                QStringLiteral("使用说明")));
    const auto help = s_.mock().requests_to("/help.htm");
    QVERIFY(!help.empty());
    QVERIFY2(help.back().cookie.contains("from_fetch=1"), help.back().cookie.constData());

    // Shared: the answer may come after a failed wait has left the test.
    auto document_cookie = std::make_shared<std::optional<QString>>();
    view->page()->runJavaScript(QStringLiteral("document.cookie"), [document_cookie](const QVariant& result) {
      *document_cookie = result.toString();
    });
    QTRY_VERIFY_WITH_TIMEOUT(document_cookie->has_value(), pagloom::e2e::kLoadTimeoutMs);
    QVERIFY2((*document_cookie)->contains(QStringLiteral("from_fetch=1")), qPrintable(**document_cookie));
  }
};

QTEST_MAIN(LoginTest)

#include "login_test.moc"
