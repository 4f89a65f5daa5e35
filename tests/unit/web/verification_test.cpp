#include "web/verification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_context.h"
#include "ports/controls.h"
#include "web/web.h"

namespace pagloom::testing {
namespace {

struct RuleCase {
  const char* name;
  std::string address;
  std::string body;
  bool verification;
};

class VerificationRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(VerificationRule, TellsAVerificationAnswerFromAPage) {
  EXPECT_EQ(is_verification_answer(GetParam().address, GetParam().body), GetParam().verification);
}

const std::string kPunish = "https://s.market.test:443//_____tmd_____/punish?x5secdata=xd9f&x5step=1";

INSTANTIATE_TEST_SUITE_P(
    Cases, VerificationRule,
    ::testing::Values(
        RuleCase{"PunishPath", kPunish, "<html></html>", true},
        RuleCase{"PunishAloneInPath", "http://h.test/punish", "", true},
        RuleCase{"TmdAloneInPath", "http://h.test/_____tmd_____/check", "", true},
        RuleCase{"SecDataInBody", "http://h.test/search?q=a", "<input name=\"x5secdata\" value=\"1\">", true},
        RuleCase{"SliderInBody", "http://h.test/search?q=a", "<span id=\"nc_1_n1z\"></span>", true},
        RuleCase{"OrdinaryPage", "http://h.test/search?q=a", "<div nid=\"1\">item</div>", false},
        // A search for the word is no verification page.
        RuleCase{"PunishInQueryOnly", "http://h.test/search?q=punish", "results", false},
        RuleCase{"TmdInFragmentOnly", "http://h.test/a#_____tmd_____", "", false},
        RuleCase{"MarkersMatchExactly", "http://h.test/Punish", "X5SECDATA NC_1_N1Z", false},
        RuleCase{"HostIsNoPath", "http://punish.test/", "", false}, RuleCase{"Empty", "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr std::string_view kAsk = "淘宝要求安全验证，请在浏览器页面里完成验证，完成后自动继续。\r\n";
constexpr std::string_view kPassed = "安全验证已通过，继续。\r\n";
constexpr std::string_view kTimedOut = "等待安全验证超时，生成已停止。\r\n";
const std::string kMember = "http://member.test/membersvc/index.htm";
const std::string kSearch = "http://market.test/search?q=a";

// A window on the conversion tab showing the log page, whose login viewer
// shows the member centre; the marketplace answers a verification page
// (through a redirect) while `blocked`.
class VerificationWait : public ::testing::Test {
 protected:
  FakeWorld w;
  bool blocked = true;
  int sends = 0;

  void SetUp() override {
    w.ui.pages[kTopTabs] = kConversionTab;
    w.ui.pages[kInnerPages] = kLogPage;
    w.ui.addresses[kLoginViewer] = kMember;
    w.http.handler = [this](const HttpRequest& r) {
      ++sends;
      HttpResponse response = FakeHttp::ok(blocked ? "<div id=\"nc_1_n1z\"></div>" : "the page");
      response.final_url = blocked ? kPunish : r.url;
      return response;
    };
  }

  HttpResponse send() {
    HttpRequest request;
    request.method = "POST";
    request.url = kSearch;
    return send_past_verification(w.ctx, request);
  }
};

TEST_F(VerificationWait, ShowsThePageRetriesEveryFiveSecondsAndGoesOnOnceSolved) {
  int page_while_waiting = -1;
  int tab_while_waiting = -1;
  long long solved_at = 0;
  w.ui.on_delay = [&](int) {
    if (page_while_waiting < 0) {
      page_while_waiting = w.ui.page(kInnerPages);
      tab_while_waiting = w.ui.page(kTopTabs);
    }
    // Solved during the second pause.
    if (sends == 2 && blocked) {
      blocked = false;
      solved_at = w.ui.clock_ms;
    }
  };
  const long long start = w.ui.clock_ms;

  const HttpResponse response = send();

  EXPECT_EQ(std::string(response.body.begin(), response.body.end()), "the page");
  EXPECT_EQ(sends, 3);
  for (const HttpRequest& r : w.http.requests) EXPECT_EQ(r.url, kSearch);
  EXPECT_EQ(w.ui.text(kLogBox), text_concat(kAsk, kPassed));
  EXPECT_EQ(w.ui.navigations[kLoginViewer], (std::vector<Text>{kPunish, kMember}));
  EXPECT_EQ(page_while_waiting, kLoginPage);
  EXPECT_EQ(tab_while_waiting, kGenerationTab);
  EXPECT_EQ(w.ui.page(kInnerPages), kLogPage);
  EXPECT_EQ(w.ui.page(kTopTabs), kConversionTab);
  EXPECT_EQ(w.ctx.state.verification, VerificationEnd::None);
  // Two pauses of 5 s, each made of short delays.
  EXPECT_GE(w.ui.clock_ms - start, 2 * kVerificationRetryMs);
  EXPECT_LT(w.ui.clock_ms - start, 2 * kVerificationRetryMs + 100);
  EXPECT_GT(solved_at, 0);
  for (const int ms : w.ui.delays) EXPECT_LE(ms, 200);
}

TEST_F(VerificationWait, AStopEndsTheWaitWithoutAnotherRequest) {
  w.ui.on_delay = [&](int) {
    if (w.ui.delays.size() == 40) w.ctx.state.stop_requested = 1;
  };
  const long long start = w.ui.clock_ms;
  const HttpResponse response = send();
  EXPECT_FALSE(response.received);
  EXPECT_TRUE(response.body.empty());
  EXPECT_EQ(sends, 2);  // the first try and the one after the first pause
  EXPECT_LT(w.ui.clock_ms - start, 40 * 201 + 1);
  EXPECT_EQ(w.ctx.state.verification, VerificationEnd::Stopped);
  EXPECT_EQ(w.ui.text(kLogBox), Text(kAsk));
  // Put back, so that the login probe requests the member centre again.
  EXPECT_EQ(w.ui.current_address(kLoginViewer), kMember);
  EXPECT_EQ(w.ui.page(kInnerPages), kLogPage);
}

TEST_F(VerificationWait, GivesUpAfterTenMinutes) {
  const long long start = w.ui.clock_ms;
  const HttpResponse response = send();
  EXPECT_FALSE(response.received);
  EXPECT_EQ(w.ctx.state.verification, VerificationEnd::TimedOut);
  EXPECT_EQ(w.ctx.state.stop_requested, 1);
  EXPECT_EQ(w.ui.text(kLogBox), text_concat(kAsk, kTimedOut));
  EXPECT_GE(w.ui.clock_ms - start, kVerificationWaitMs);
  EXPECT_LT(w.ui.clock_ms - start, kVerificationWaitMs + 2 * kVerificationRetryMs);
  EXPECT_EQ(sends, 1 + kVerificationWaitMs / kVerificationRetryMs);
  EXPECT_EQ(w.ui.current_address(kLoginViewer), kMember);
}

TEST_F(VerificationWait, AnOrdinaryAnswerPassesAtOnce) {
  blocked = false;
  const HttpResponse response = send();
  EXPECT_TRUE(response.complete);
  EXPECT_EQ(sends, 1);
  EXPECT_TRUE(w.ui.delays.empty());
  EXPECT_TRUE(w.ui.text(kLogBox).empty());
}

// Every request kind of a job goes through the wait; the login probe does
// not (it only asks whether the session is there).
TEST_F(VerificationWait, AppliesToEveryRequestOfAJobButTheLoginProbe) {
  w.ui.on_delay = [&](int) { blocked = false; };
  EXPECT_EQ(fetch_text(w.ctx, kSearch, "POST"), "the page");
  EXPECT_EQ(sends, 2);

  blocked = true;
  const Bytes bytes = download_bytes(w.ctx, "http://service.test/export?nid=1");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the page");
  EXPECT_EQ(sends, 4);

  blocked = true;
  const FollowedPage followed = fetch_following_redirects(w.ctx, "http://s.test/h.R1", 5);
  EXPECT_EQ(followed.body, "the page");
  EXPECT_EQ(followed.final_address, "http://s.test/h.R1");
  EXPECT_EQ(sends, 6);

  blocked = true;
  const std::size_t delays = w.ui.delays.size();
  EXPECT_FALSE(probe_login(w.ctx, kLoginViewer));
  EXPECT_EQ(sends, 7);
  EXPECT_EQ(w.ui.delays.size(), delays);
}

// Judged answers: a solved wait is a whole answer, a wait that ended without
// one fails by that name; the probe, which does not wait, cannot tell the
// session from a verification page and says so instead of "logged out".
TEST_F(VerificationWait, AJudgedAnswerNamesAWaitThatEndedWithoutOne) {
  w.ui.on_delay = [&](int) { blocked = false; };
  EXPECT_FALSE(fetch_answer(w.ctx, kSearch, "POST").failed());
  blocked = true;
  EXPECT_FALSE(download_answer(w.ctx, "http://service.test/export?nid=1").failed());

  blocked = true;
  const LoginProbe probe = probe_login_state(w.ctx, kLoginViewer);
  EXPECT_EQ(probe.state, LoginState::Unknown);
  EXPECT_EQ(probe.failure, "淘宝要求安全验证");

  w.ui.on_delay = [&](int) { w.ctx.state.stop_requested = 1; };
  EXPECT_EQ(fetch_answer(w.ctx, kSearch, "POST").failure, "安全验证未完成");
  EXPECT_EQ(download_answer(w.ctx, "http://service.test/export?nid=1").failure, "安全验证未完成");
}

}  // namespace
}  // namespace pagloom::testing
