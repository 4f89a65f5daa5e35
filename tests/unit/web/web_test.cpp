// fetch_text and download_bytes over the scripted HTTP: what a broken-off
// transfer gives each of them.
#include <gtest/gtest.h>

#include "fakes/fake_context.h"
#include "web/web.h"

namespace pagloom {
namespace {

using testing::FakeHttp;
using testing::FakeWorld;

// Each case scripts one response and reads it both ways. fetch_text gives nothing once complete is
// false, even when bytes arrived, and ends at the first zero byte, while download_bytes keeps
// every byte that arrived. A 500 with a whole body gives that body to both. For example, "a\0b"
// gives "a" as text but three bytes as a download.
TEST(Web, ABrokenTransferGivesNoPageButTheBytesThatArrived) {
  struct Case {
    const char* what;
    bool received;
    bool complete;
    int status;
    std::string body;
    std::string text;   // fetch_text
    std::string bytes;  // download_bytes
  };
  const Case cases[] = {
      {"whole", true, true, 200, "page", "page", "page"},
      {"error status, whole", true, true, 500, "错误", "错误", "错误"},
      {"zero byte inside", true, true, 200, std::string("a\0b", 3), "a", std::string("a\0b", 3)},
      {"reset or short", true, false, 200, "part", "", "part"},
      {"deadline after some bytes", true, false, 200, "pa", "", "pa"},
      {"nothing arrived", false, false, 0, "", "", ""},
  };
  // A fresh FakeWorld per case, so no request, handler or log line of one case reaches the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeWorld w;
    // Capturing c by reference holds because the handler is only called within this iteration.
    w.http.handler = [&c](const HttpRequest&) {
      HttpResponse r;
      r.received = c.received;
      r.complete = c.complete;
      r.status = c.status;
      // The three-byte std::string keeps its zero, so the body carries it.
      r.body.assign(c.body.begin(), c.body.end());
      return r;
    };
    EXPECT_EQ(fetch_text(w.ctx, "http://market.test/search", "POST"), c.text);
    const Bytes bytes = download_bytes(w.ctx, "http://service.test/export.xls");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
  }
}

// Pages and downloads each have their limit; an answer over it gives no
// body at all and a log line naming the address.
TEST(Web, AnAnswerOverItsLimitGivesNothingAndIsLogged) {
  FakeWorld w;
  w.http.handler = [](const HttpRequest&) {
    HttpResponse r = FakeHttp::ok("the first bytes");
    // Bytes arrived, but over_limit is set, and every reader is expected to drop them rather than
    // give part of a body.
    r.complete = false;
    r.over_limit = true;
    return r;
  };
  EXPECT_EQ(fetch_text(w.ctx, "http://market.test/search?q=a", "POST"), "");
  EXPECT_TRUE(download_bytes(w.ctx, "http://service.test/export.xls").empty());
  // Following redirects still reports received, only with an empty body.
  const FollowedPage page = fetch_following_redirects(w.ctx, "http://s.test/x", 5);
  EXPECT_TRUE(page.received);
  EXPECT_EQ(page.body, "");

  // One request per call, with no retry. The limits are 16 MiB (16 << 20 = 16,777,216 bytes) for
  // pages and redirect following, and 32 MiB for downloads.
  ASSERT_EQ(w.http.requests.size(), 3u);
  EXPECT_EQ(w.http.requests[0].max_body_bytes, std::size_t{16} << 20);
  EXPECT_EQ(w.http.requests[1].max_body_bytes, std::size_t{32} << 20);
  EXPECT_EQ(w.http.requests[2].max_body_bytes, std::size_t{16} << 20);
  // One line per over-limit answer, in call order, naming the address and its limit.
  EXPECT_EQ(w.ui.texts[kLogBox],
            "网址http://market.test/search?q=a的回答超过16MB，已停止读取\r\n"
            "网址http://service.test/export.xls的回答超过32MB，已停止读取\r\n"
            "网址http://s.test/x的回答超过16MB，已停止读取\r\n");
}

// A response either is an answer to go by or says why not, in the log's
// words; the login probe tells a failed probe from a logged-out page.
TEST(Web, AnswersAreJudgedAndNamed) {
  struct Case {
    const char* what;
    bool received;
    bool complete;
    int status;
    HttpBreak broke;
    std::string body;
    std::string failure;
    LoginState login;
  };
  // A non-200 status gives "HTTP" and the code, a whole empty body has its own name, and each
  // HttpBreak has a name. An incomplete transfer with no named break counts as a cut one. Any
  // failure makes the probe Unknown with the same text; only a whole 200 page is read as LoggedIn
  // or LoggedOut.
  const Case cases[] = {
      {"whole", true, true, 200, HttpBreak::None, "<a>退出</a>", "", LoginState::LoggedIn},
      {"logged out", true, true, 200, HttpBreak::None, "<form>登录</form>", "", LoginState::LoggedOut},
      {"error status", true, true, 500, HttpBreak::None, "<a>退出</a>", "HTTP 500", LoginState::Unknown},
      {"not found", true, true, 404, HttpBreak::None, "x", "HTTP 404", LoginState::Unknown},
      {"empty", true, true, 200, HttpBreak::None, "", "响应为空", LoginState::Unknown},
      {"no connection", false, false, 0, HttpBreak::NoConnection, "", "无法连接", LoginState::Unknown},
      {"reset", true, false, 200, HttpBreak::Reset, "<a>退", "连接中断", LoginState::Unknown},
      {"cut", true, false, 200, HttpBreak::Incomplete, "<a>退出", "响应不完整", LoginState::Unknown},
      {"deadline", true, false, 200, HttpBreak::Deadline, "<a>退出", "超时", LoginState::Unknown},
      {"redirects", true, false, 302, HttpBreak::TooManyRedirects, "", "重定向过多", LoginState::Unknown},
      {"too large", true, false, 200, HttpBreak::TooLarge, "<a>退出", "响应过大", LoginState::Unknown},
      {"unnamed break", true, false, 200, HttpBreak::None, "x", "响应不完整", LoginState::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeWorld w;
    // The probe requests whatever address the login viewer shows.
    w.ui.addresses[kLoginViewer] = "http://member.test/";
    w.http.handler = [&c](const HttpRequest&) {
      HttpResponse r;
      r.received = c.received;
      r.complete = c.complete;
      r.status = c.status;
      r.broke = c.broke;
      r.body.assign(c.body.begin(), c.body.end());
      return r;
    };
    EXPECT_EQ(fetch_answer(w.ctx, "http://market.test/search", "POST").failure, c.failure);
    EXPECT_EQ(download_answer(w.ctx, "http://service.test/export.xls").failure, c.failure);
    const LoginProbe probe = probe_login_state(w.ctx, kLoginViewer);
    EXPECT_EQ(probe.state, c.login);
    EXPECT_EQ(probe.failure, c.login == LoginState::Unknown ? c.failure : "");
  }
  // A viewer that never navigated has no address, and the probe answers LoggedOut without sending
  // a request.
  FakeWorld w;
  EXPECT_EQ(probe_login_state(w.ctx, kLoginViewer).state, LoginState::LoggedOut);  // never navigated
  EXPECT_TRUE(w.http.requests.empty());
}

// A password input is what counts, matched regardless of case or quote style; the word for
// password in the page's text is not enough.
TEST(Web, LoginPageIsAFormThatAsksForAPassword) {
  EXPECT_TRUE(looks_like_login_page("<input type=\"password\" name=\"pw\">"));
  EXPECT_TRUE(looks_like_login_page("<INPUT TYPE='PASSWORD'>"));
  EXPECT_FALSE(looks_like_login_page("<html>list-info 密码保护</html>"));
}

}  // namespace
}  // namespace pagloom
