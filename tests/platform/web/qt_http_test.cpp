// fetch_text and download_bytes over QtHttp, against the mock services:
// what goes on the wire and what comes back.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include "raw_server.h"
#include "web_fixture.h"

namespace pagloom::testing {
namespace {

using QtHttpTest = WebTest;

// Each case clears the mock's log first, so the one logged request is this fetch's; the get
// spellings ("", "get", "GET") all go out as lower-case "get", while any other method keeps the
// case it was given.
TEST_F(QtHttpTest, FetchTextSendsTheMethodAsGiven) {
  struct Case {
    const char* given;
    const char* on_wire;
    const char* content_length;  // a method other than get carries an empty body
  };
  const Case cases[] = {{"", "get", ""},       {"get", "get", ""},    {"GET", "get", ""},
                        {"POST", "POST", "0"}, {"post", "post", "0"}, {"Put", "Put", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    mock().clear_log();
    // at() turns a path into the mock's full address; the third argument of fetch_text is the
    // method to send.
    const Text page = fetch_text(ctx, at("/echo"), c.given);
    const auto log = mock().log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, c.on_wire);
    EXPECT_EQ(log[0].target, "/echo");
    EXPECT_EQ(log[0].header("Content-Length"), c.content_length);
    // The /echo page reports the method it received, so this checks the reply was read back and
    // not only that the request was sent.
    EXPECT_NE(page.find(std::string("method: ") + c.on_wire), std::string::npos);
  }
}

// The /zero answer is "before", a zero byte, then "after", 12 bytes in all: fetch_text keeps only
// the 6 bytes before the zero, and download_bytes keeps all 12.
TEST_F(QtHttpTest, FetchTextStopsAtTheFirstZeroByteAndDownloadKeepsIt) {
  EXPECT_EQ(fetch_text(ctx, at("/zero"), "POST"), "before");
  const Bytes all = download_bytes(ctx, at("/zero"));
  EXPECT_EQ(std::string(all.begin(), all.end()), std::string("before\0after", 12));
}

// The file name and its content are GBK, as fetch_text expects its addresses and texts; a path is
// read from disk and never becomes a request.
TEST_F(QtHttpTest, FetchTextReadsLocalFilesWithoutARequest) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.filePath(QStringLiteral("模板文件.htm"));
  const std::string content = gbk("<p>[#商品标题#]</p>");
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(qbytes(content));
  file.close();

  const std::string present = to_gbk(QDir::toNativeSeparators(name));
  // The missing path keeps Qt's forward slashes, unlike the present one; it still gives an empty
  // text and sends nothing.
  const std::string missing = to_gbk(dir.filePath(QStringLiteral("不存在.htm")));
  EXPECT_EQ(fetch_text(ctx, present, "POST"), content);
  EXPECT_EQ(fetch_text(ctx, missing, "POST"), "");
  EXPECT_TRUE(mock().log().empty());
}

// download_bytes sends upper-case GET, unlike fetch_text's "get"; the "#part" fragment stays on
// the client and only "/echo?a=1" reaches the mock.
TEST_F(QtHttpTest, DownloadBytesLeavesTheFragmentOut) {
  const Bytes body = download_bytes(ctx, at("/echo?a=1#part"));
  const auto log = mock().log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].target, "/echo?a=1");
  EXPECT_FALSE(body.empty());
}

TEST_F(QtHttpTest, AddressesThatAreNotWebAddressesSendNothing) {
  // The ftp address uses the mock's live port, so an empty log shows the scheme was refused, not
  // that the host was unreachable.
  const std::string port = std::to_string(mock().port());
  for (const std::string& address : {"ftp://127.0.0.1:" + port + "/echo", std::string("file:///etc/hostname"),
                                     std::string("http://"), std::string("http:///echo"), std::string()}) {
    SCOPED_TRACE(address);
    EXPECT_TRUE(download_bytes(ctx, address).empty());
  }
  // QtHttp refuses other schemes itself, whoever asks.
  HttpRequest request;
  request.method = "GET";
  request.url = "ftp://127.0.0.1:" + port + "/echo";
  // Calling http.send directly, with no download_bytes in between, shows the refusal lies in
  // QtHttp: ftp gives no response at all, and a file address gives an empty body.
  EXPECT_FALSE(http.send(request).received);
  request.url = "file:///etc/hostname";
  EXPECT_TRUE(http.send(request).body.empty());
  EXPECT_TRUE(mock().log().empty());
}

// Each GBK byte outside the plain set goes out as %XX of its value, a space as %20; a valid escape
// such as %C1 passes as it is, while a "%" without two hex digits after it becomes %25, so "100%"
// gives "100%25" and "%zz" gives "%25zz".
TEST_F(QtHttpTest, GbkBytesOfTheAddressArriveAsTheirPercentEscapes) {
  struct Case {
    std::string query;
    QByteArray on_wire;
  };
  const Case cases[] = {
      {gbk("连衣裙 女"), "%C1%AC%D2%C2%C8%B9%20%C5%AE"},
      {"%C1%AC%D2%C2", "%C1%AC%D2%C2"},  // already escaped: not escaped again
      {gbk("最近30天&x=￥"), "%D7%EE%BD%FC30%CC%EC&x=%A3%A4"},
      // Bytes a strict address parser refuses go out escaped, not dropped.
      {gbk("100%纯棉 \"a|b\"%zz"), "100%25%B4%BF%C3%DE%20%22a%7Cb%22%25zz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on_wire.toStdString());
    mock().clear_log();
    (void)fetch_text(ctx, at("/echo?q=") + c.query, "POST");
    const auto log = mock().log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].target, "/echo?q=" + c.on_wire);
  }
}

// A 500 answer is a response, not a failure: both calls return its body, and send reports received
// with status 500.
TEST_F(QtHttpTest, AnErrorStatusGivesItsBody) {
  const std::string word = gbk("服务器错误");
  EXPECT_NE(fetch_text(ctx, at("/status500"), "POST").find(word), std::string::npos);
  const Bytes bytes = download_bytes(ctx, at("/status500"));
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(word), std::string::npos);

  HttpRequest request;
  request.method = "GET";
  request.url = at("/status500");
  const HttpResponse response = http.send(request);
  EXPECT_TRUE(response.received);
  EXPECT_EQ(response.status, 500);
}

TEST_F(QtHttpTest, RequestsIntroduceThemselves) {
  (void)download_bytes(ctx, at("/echo"));
  (void)fetch_text(ctx, at("/echo"), "POST");
  const auto log = mock().log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].header("User-Agent"), qbytes(kDownloadUserAgent));
  EXPECT_EQ(log[0].header("Accept"), "*/*");
  // Page requests go out as the browser does.
  EXPECT_EQ(log[1].header("User-Agent"), profile.httpUserAgent().toLatin1());
}

// A reset or a close short of the Content-Length: no page for fetch_text,
// the bytes before the cut for download_bytes.
TEST_F(QtHttpTest, ABrokenTransferGivesNoPageButTheBytesThatArrived) {
  const QByteArray part(40, 'p');
  // Both servers announce 100 bytes but send only 40 before breaking the connection; the mock's
  // /broken sends 1000 bytes before its break, hence the expected sizes.
  RawServer reset({RawServer::head_with_length(100), part, 0, RawServer::End::Reset});
  RawServer cut({RawServer::head_with_length(100), part, 0, RawServer::End::Close});
  for (const std::string& address : {reset.url(), cut.url(), at("/broken")}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(fetch_text(ctx, address, "POST"), "");
    const Bytes bytes = download_bytes(ctx, address);
    EXPECT_EQ(bytes.size(), address == at("/broken") ? 1000u : 40u);
    HttpRequest request;
    request.method = "GET";
    request.url = address;
    const HttpResponse response = http.send(request);
    EXPECT_TRUE(response.received);
    // received with complete false means the head arrived but the body fell short of its announced
    // length.
    EXPECT_FALSE(response.complete);
  }
}

// An answer longer than the request's limit is aborted as soon as that is
// known, by its Content-Length or by its bytes, without waiting for the rest:
// these servers never finish on their own.
TEST_F(QtHttpTest, AnAnswerOverTheLimitIsAbortedUnread) {
  constexpr std::size_t kLimit = 4000;
  // A 20000 ms deadline, far beyond the 5000 ms bound checked below, so only the limit can end
  // these Hold servers' answers in time.
  QtHttp quick{&profile, 20000};
  const QByteArray open_ended = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";  // ends at the close
  // Content-Length is kLimit + 1, so the abort follows from the head alone, after only 10 body
  // bytes.
  RawServer announced(
      {RawServer::head_with_length(kLimit + 1), QByteArray(10, 'a'), 0, RawServer::End::Hold});
  // With no length announced, the excess shows only once more than 4000 of the 9000 bytes have
  // arrived.
  RawServer streamed({open_ended, QByteArray(kLimit + 5000, 's'), 0, RawServer::End::Hold});
  // Exactly kLimit bytes is not over the limit: this answer is complete and keeps all 4000.
  RawServer at_limit({RawServer::head_with_length(kLimit), QByteArray(kLimit, 'e'), 0, RawServer::End::Hold});
  struct Case {
    std::string address;
    bool over;
    std::size_t body;  // bytes kept at most
  };
  const Case cases[] = {
      {announced.url(), true, kLimit}, {streamed.url(), true, kLimit}, {at_limit.url(), false, kLimit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    HttpRequest request;
    request.method = "GET";
    request.url = c.address;
    request.max_body_bytes = kLimit;
    QElapsedTimer timer;
    timer.start();
    const HttpResponse response = quick.send(request);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(response.over_limit, c.over);
    EXPECT_EQ(response.complete, !c.over);
    EXPECT_LE(response.body.size(), c.body);
    if (!c.over) {
      EXPECT_EQ(response.body.size(), kLimit);
    }
  }
}

// The deadline is wall time: a server that keeps sending a byte now and then
// (which Qt's own transfer time-out never catches) is cut off at it too.
TEST_F(QtHttpTest, EveryRequestEndsAtTheDeadline) {
  constexpr int kDeadlineMs = 1000;
  QtHttp quick{&profile, kDeadlineMs};
  // The fixture's ctx with quick as its HTTP, so fetch_text and download_bytes run under the 1000
  // ms deadline.
  Context quick_ctx{ui, ui, ui, files, quick, spreadsheet, codec, mock().endpoints(), "/tmp", {}};
  const QByteArray body(100, 'd');
  // One byte every 50 ms would need about 5000 ms for all 100, so about 20 arrive by the deadline;
  // 5 to 30 leaves room for timing.
  RawServer drip({RawServer::head_with_length(body.size()), body, 50, RawServer::End::Close});
  RawServer stall({RawServer::head_with_length(100), QByteArray(40, 's'), 0, RawServer::End::Hold});
  struct Case {
    std::string address;
    char fill;          // the body's byte
    std::size_t least;  // bytes download_bytes must have kept at least
    std::size_t most;
  };
  // The mock's /slow sends no body before the deadline, so download_bytes keeps nothing; the fill
  // of 0 then only compares two empty strings.
  const Case cases[] = {{drip.url(), 'd', 5, 30}, {stall.url(), 's', 40, 40}, {at("/slow"), 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(fetch_text(quick_ctx, c.address, "POST"), "");
    const qint64 fetch_ms = timer.restart();
    const Bytes bytes = download_bytes(quick_ctx, c.address);
    const qint64 download_ms = timer.elapsed();
    for (const qint64 ms : {fetch_ms, download_ms}) {
      // Each call must last at least the deadline less 50 ms and end within 1000 ms after it.
      EXPECT_GE(ms, kDeadlineMs - 50);
      EXPECT_LT(ms, kDeadlineMs + 1000);
    }
    EXPECT_GE(bytes.size(), c.least);
    EXPECT_LE(bytes.size(), c.most);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(bytes.size(), c.fill));
  }
  // Within the deadline a request is whole.
  EXPECT_NE(fetch_text(quick_ctx, at("/echo"), "POST"), "");
}

TEST_F(QtHttpTest, AStalledRequestFailsAfterTheTimeOut) {
  // A 300 ms time-out; the method is sent in lower case as given.
  QtHttp quick{&profile, 300};
  Context quick_ctx{ui, ui, ui, files, quick, spreadsheet, codec, mock().endpoints(), "/tmp", {}};
  QElapsedTimer timer;
  timer.start();
  HttpRequest request;
  request.method = "post";
  request.url = at("/slow");
  const HttpResponse response = quick.send(request);
  EXPECT_FALSE(response.received);
  EXPECT_TRUE(response.body.empty());
  EXPECT_EQ(fetch_text(quick_ctx, at("/slow"), "POST"), "");
  EXPECT_LT(timer.elapsed(), 10000);
  // The log was cleared in SetUp, so the two requests to /slow are the send and the fetch_text
  // above.
  EXPECT_EQ(mock().requests_to("/slow").size(), 2u);
}

TEST_F(QtHttpTest, AnUnreachableHostIsNoResponse) {
  QTcpServer probe_port;
  // Port 0 lets the system pick a free port; closing it at once leaves an address where nothing
  // listens.
  ASSERT_TRUE(probe_port.listen(QHostAddress::LocalHost, 0));
  const std::string address = "http://127.0.0.1:" + std::to_string(probe_port.serverPort()) + "/";
  probe_port.close();
  HttpRequest request;
  request.method = "GET";
  request.url = address;
  const HttpResponse response = http.send(request);
  EXPECT_FALSE(response.received);
  EXPECT_TRUE(response.body.empty());
  EXPECT_EQ(fetch_text(ctx, address, "POST"), "");
}

TEST_F(QtHttpTest, RedirectsAreFollowedWithTheCookiesTheySet) {
  // The login answer sets the session cookie and redirects to the member centre; the page checked
  // is the one at the end of the chain.
  const Text page = fetch_text(ctx, at("/login.do?user=tester"), "get");
  EXPECT_NE(page.find(gbk("退出")), std::string::npos);
  const auto centre = mock().requests_to(MockServices::kMemberCentrePath);
  ASSERT_EQ(centre.size(), 1u);
  EXPECT_EQ(centre[0].method, "GET");
  // The followed hop goes out as GET and carries the cookie set by the answer before it, "name="
  // at the start of its Cookie header.
  EXPECT_TRUE(centre[0].cookie.startsWith(QByteArray(MockServices::kSessionCookie) + '='));
}

}  // namespace
}  // namespace pagloom::testing
