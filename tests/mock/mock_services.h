// A local stand-in for the affiliate service, its member centre and the
// marketplace search, for the tests and the offline demo. It listens on
// 127.0.0.1 at a free port and answers from its own thread, so it keeps
// answering while the GUI thread is blocked in a synchronous request.
//
// Pages are GBK ("text/html; charset=gbk"). Paths served:
//   /login.htm                 login form, posts user and password to /login.do
//   /login.do                  any user name logs in (POST form or GET ?user=x):
//                              sets the HttpOnly cookie mock_session, 302 to the member centre
//   /logout.do                 ends the session, clears the cookie, 302 to the member centre
//   /logout-all.do             ends every session (from any browser, no cookie needed)
//   /membersvc/index.htm       logged in: member centre holding a "退出" link;
//                              otherwise the login form (no "退出"); any method
//   /union/spread/selfservice/merchandisePromotion.htm?...q=<GBK %XX>&..._fmu.a._0.so=<key>...
//                              logged in: the promotion search result page of mock_products();
//                              otherwise the login form
//   /union/spread/selfservice/downloadAuctions.do?nid=<id,id,...>
//                              logged in: a BIFF8 workbook, sheet "Page1", heading row, one
//                              record per non-empty id in request order; otherwise the login
//                              form. Columns: 0 id, 1 picture, 2 title (mock_export_title),
//                              3 page address, 4 affiliate link (mock_affiliate_link),
//                              5 merchant, 6 price (number), 7 commission rate (number),
//                              8 sales (number); unknown ids get price 10 + id length; only the
//                              first kExportLimit non-empty ids are answered, the rest dropped;
//                              export_record_of/export_link_of/export_error_page change it
//   /h.R<id>                   a short link: 302 to /item.htm?id=<id>&ali_trackid=2
//   /h.D<ms>R<id>              the same, answered after <ms> milliseconds (a slow link)
//   /h.P<id>                   a short link: a page whose script holds the item's address
//   /h.Loop[<n>]               a short link that redirects to /h.Loop<n+1>, without end;
//                              any other /h.* is 404
//   /item.htm?id=<id>          a product page
//   /search?q=<GBK %XX>        marketplace search: the listings of the products whose title
//                              contains q, between unrelated listings; in verification mode,
//                              after the k-th search, a 302 to the verification page instead,
//                              until that page's button has been pressed
//   /arm-verification.do?searches=<k>
//                              turns verification mode on (from any browser, no cookie needed)
//   /_____tmd_____/punish?x5secdata=<token>&x5step=1
//                              the verification page: a slider element "nc_1_n1z" (a button)
//                              that posts to /_____tmd_____/verify
//   /_____tmd_____/verify      solves the verification: searches answer again, the mode ends
//   /set-cookie.do             a POST (any letter case) sets the cookie from_fetch=1
//   /echo                      text/plain: the method, the target, the headers and the body
//   /zero                      a body with a zero byte inside
//   /status500                 status 500 with a body
//   /broken                    announces 100000 bytes, sends 1000 and closes
//   /slow                      never answers (closed when the mock stops)
// Any path can be given a fault (set_fault) that replaces its own answer.
//   /help.htm, /download.htm, /template-tutorial.htm, /link-file-rules.htm   plain pages
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "mock/mock_catalogue.h"
#include "ports/endpoints.h"

namespace pagloom::testing {

// What the mock can answer in place of a path's own answer, so that tests see
// how the program bears a failing service.
enum class MockFault {
  None,
  Reset,         // the connection is reset once the request has arrived
  Status500,     // an error page with the status 500
  CutBody,       // the head and half the body of the own answer, then the connection closes
  SlowDrip,      // a head announcing a long body, then a byte every 100 ms for as long as the client waits
  RedirectLoop,  // a redirect to the same path, without end
  Oversized,     // a 40 MB page
  LoginPage,     // the login form, whatever the session
  Slow,          // the own answer, sent kSlowAnswerMs late
};

// How late MockFault::Slow answers: long enough for a test to act while the
// request is under way.
inline constexpr int kSlowAnswerMs = 400;

// One request as it reached the mock.
struct MockRequest {
  QByteArray method;  // as received, letter case included ("post")
  QByteArray target;  // raw path and query as received ("/search?q=%C1%AC")
  QByteArray cookie;  // the Cookie header's value; empty when there was none
  std::vector<std::pair<QByteArray, QByteArray>> headers;  // every header, in order, names as received
  QByteArray body;

  [[nodiscard]] QByteArray path() const;  // the target up to "?"
  // The raw (still percent-encoded) value of the first `key`=... of the
  // query; empty when absent.
  [[nodiscard]] QByteArray query_value(const QByteArray& key) const;
  // A header's value by case-insensitive name; empty when absent.
  [[nodiscard]] QByteArray header(const QByteArray& name) const;
};

class MockServices final {
 public:
  static constexpr const char* kSessionCookie = "mock_session";
  static constexpr const char* kPromotionPath = "/union/spread/selfservice/merchandisePromotion.htm";
  static constexpr const char* kExportPath = "/union/spread/selfservice/downloadAuctions.do";
  static constexpr const char* kMemberCentrePath = "/membersvc/index.htm";
  static constexpr const char* kEndSessionsPath = "/logout-all.do";
  static constexpr const char* kArmVerificationPath = "/arm-verification.do";
  static constexpr const char* kVerificationPath = "/_____tmd_____/punish";
  static constexpr int kExportLimit = 30;  // ids one export answers at most

  MockServices();
  ~MockServices();  // stops
  MockServices(const MockServices&) = delete;
  MockServices& operator=(const MockServices&) = delete;

  // Listens on 127.0.0.1 at a free port; false when that failed. Starting a
  // running mock does nothing.
  bool start();
  // Closes every connection (a pending /slow one included) and the port.
  // Sessions and the log are kept.
  void stop();
  [[nodiscard]] bool is_running() const;

  [[nodiscard]] quint16 port() const;
  [[nodiscard]] QString base_url() const;                // "http://127.0.0.1:PORT"
  [[nodiscard]] QString url(const QString& path) const;  // base_url() + path
  // Every service of the program on this mock, and its plain pages.
  [[nodiscard]] Endpoints endpoints() const;

  // Requests in arrival order; safe from any thread.
  [[nodiscard]] std::vector<MockRequest> log() const;
  [[nodiscard]] std::vector<MockRequest> requests_to(const QByteArray& path) const;
  // How many requests went to a path starting with `prefix`.
  [[nodiscard]] int requests_starting(const QByteArray& prefix) const;
  // Milliseconds spent writing export workbooks (a child process each) since
  // the log was last cleared: the stand-in's own share of a batch's time.
  [[nodiscard]] qint64 export_writer_ms() const;
  void clear_log();

  // Ends every session, as if the service had logged everybody out.
  void end_sessions();

  // Changes to what the export answers, kept until clear_export_changes():
  // the record of `id` names `named_id` instead (with that item's title and
  // link); the record of `id` carries `link` as its affiliate link (empty, or
  // not a web address); every export answers an error page with `status`
  // (0: workbooks again).
  void export_record_of(const QString& id, const QString& named_id);
  void export_link_of(const QString& id, const QString& link);
  void export_error_page(int status);
  void clear_export_changes();

  // Every request to `path` (the target up to "?") gets `fault` in place of
  // its answer, until the fault of the path is set to MockFault::None.
  void set_fault(const QByteArray& path, MockFault fault);

  // Verification mode: the marketplace answers `searches` more searches,
  // then redirects every search to the verification page until its button
  // is pressed; after that the mode is off. A negative count turns it off.
  void require_verification_after(int searches);
  // True while searches are redirected to the verification page.
  [[nodiscard]] bool verification_pending() const;

  struct State;

 private:
  class Thread;
  std::shared_ptr<State> state_;
  std::unique_ptr<Thread> thread_;
  quint16 port_ = 0;
};

}  // namespace pagloom::testing
