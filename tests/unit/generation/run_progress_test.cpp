// The status bar's arithmetic for a run: the time left from the pauses and
// requests still ahead, and its text.

#include "generation/run_progress.h"

#include <gtest/gtest.h>

namespace pagloom {
namespace {

struct DurationCase {
  long long ms;
  const char* shown;
};

class DurationText : public ::testing::TestWithParam<DurationCase> {};

TEST_P(DurationText, ReadsMinutesAndSecondsThenHoursRoundedUp) {
  EXPECT_EQ(duration_text(GetParam().ms), GetParam().shown) << GetParam().ms;
}

INSTANTIATE_TEST_SUITE_P(Cases, DurationText,
                         ::testing::Values(DurationCase{-5, "00:00"}, DurationCase{0, "00:00"},
                                           DurationCase{1, "00:01"}, DurationCase{1000, "00:01"},
                                           DurationCase{1001, "00:02"}, DurationCase{59'000, "00:59"},
                                           DurationCase{60'000, "01:00"}, DurationCase{3'599'000, "59:59"},
                                           DurationCase{3'599'001, "1:00:00"},
                                           DurationCase{3'661'000, "1:01:01"},
                                           DurationCase{36'000'000, "10:00:00"}));

struct RemainingCase {
  const char* name;
  RunProgress progress;
  long long request_ms;
  long long remaining;
};

class RemainingTime : public ::testing::TestWithParam<RemainingCase> {};

TEST_P(RemainingTime, CountsThePausesAndRequestsAhead) {
  EXPECT_EQ(remaining_ms(GetParam().progress, GetParam().request_ms), GetParam().remaining);
}

// One keyword of two products, from its search to its page: its pauses
// (900 + 900 + 2 x 400 + 100 ms) and three requests.
constexpr long long kKeywordOfTwo = 900 + 900 + 2 * 400 + 100;

RunProgress progress(int keywords, int done, int count, int products, int products_done, KeywordStage stage,
                     bool links = false) {
  RunProgress p;
  p.keywords = keywords;
  p.keywords_done = done;
  p.count = count;
  p.products = products;
  p.products_done = products_done;
  p.stage = stage;
  p.links = links;
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemainingTime,
    ::testing::Values(
        RemainingCase{"WholeRunBeforeAnyRequestIsTimed", progress(3, 0, 2, 2, 0, KeywordStage::Searching), 0,
                      3 * kKeywordOfTwo},
        RemainingCase{"WholeRun", progress(3, 0, 2, 2, 0, KeywordStage::Searching), 300,
                      3 * (kKeywordOfTwo + 3 * 300)},
        // Its list read: the search and its pauses are behind it.
        RemainingCase{"Listed", progress(1, 0, 2, 2, 0, KeywordStage::Listed), 300,
                      900 + 2 * (400 + 300) + 100},
        // Fewer products found than asked for: only those are looked up,
        // while a keyword ahead still counts with the count asked for.
        RemainingCase{"ListedShort", progress(2, 0, 2, 1, 0, KeywordStage::Listed), 300,
                      900 + 400 + 300 + 100 + kKeywordOfTwo + 3 * 300},
        RemainingCase{"FirstProductOfSecondKeyword", progress(3, 1, 2, 2, 0, KeywordStage::LookingUp), 300,
                      2 * (400 + 300) + 100 + kKeywordOfTwo + 3 * 300},
        RemainingCase{"LastPageOfTheRun", progress(3, 2, 2, 2, 2, KeywordStage::LookingUp), 300, 100},
        // Affiliate links: one export request per 30 products.
        RemainingCase{"LinksAfterLastLookup", progress(1, 0, 31, 31, 31, KeywordStage::LookingUp, true), 1000,
                      2 * 1000 + 100},
        RemainingCase{"LinksWholeKeyword", progress(1, 0, 30, 30, 0, KeywordStage::Searching, true), 10,
                      900 + 900 + 30 * 400 + 100 + (1 + 30 + 1) * 10},
        RemainingCase{"AllDone", progress(2, 2, 2, 2, 2, KeywordStage::LookingUp), 300, 0},
        RemainingCase{"NegativeRequestTimeCountsAsNone", progress(1, 0, 2, 2, 0, KeywordStage::Searching),
                      -50, kKeywordOfTwo}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunProgressLabel, ReadsKeywordsProductsPagesAndTimeLeft) {
  RunProgress p = progress(3, 1, 2, 2, 0, KeywordStage::LookingUp);
  p.pages = 1;
  // 2 x 700 + 100 ms, then a whole keyword: 2700 + 3 x 300 ms; 5100 ms in all,
  // six seconds rounded up.
  EXPECT_EQ(run_progress_label(p, 300), "关键词 1/3 · 商品 0/2 · 已生成 1 页 · 预计剩余 00:06");
  // 300 keywords of 20 products at 800 ms a request: (900 + 900 + 20 x 400
  // + 100 + 21 x 800) x 300 ms = 8010 s.
  p = progress(300, 0, 20, 20, 0, KeywordStage::Searching);
  EXPECT_EQ(run_progress_label(p, 800), "关键词 0/300 · 商品 0/20 · 已生成 0 页 · 预计剩余 2:13:30");
}

TEST(RunProgressLabel, AverageRequestTime) {
  EXPECT_EQ(average_request_ms({}), 0);
  EXPECT_EQ(average_request_ms({4, 1000}), 250);
}

}  // namespace
}  // namespace pagloom
