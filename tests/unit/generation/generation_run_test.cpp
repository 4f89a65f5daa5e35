#include "generation/generation_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_context.h"
#include "generation/run_progress.h"
#include "shell/shell_commands.h"
#include "site/site_index.h"
#include "text/address.h"
#include "unit/generation/generation_pages.h"
#include "web/web.h"

namespace pagloom::testing {
namespace {

using Rows = std::vector<std::vector<Text>>;

constexpr auto kList = kWorkingList;
constexpr std::string_view kLogin = "http://member.test/membersvc/index.htm";
constexpr std::string_view kSearch = "http://service.test/union/spread/selfservice/merchandisePromotion.htm?";

// Log lines, byte for byte.
const Text kStart = "正在努力采集.......\r\n";
const Text kSearching = "正在按销量由高到底搜寻。。。\r\n";
const Text kParsed = "搜寻完毕\r\n";
const Text kProducts = "开始搜寻单个宝贝信息。。。。\r\n";
const Text kNoSortOrder = "请选择排序方式";
Text product_lines(std::string_view title) {
  return text_concat("开始搜寻", title, "的信息\r\n搜寻", title, "完毕\r\n");
}
Text end_line(std::string_view keyword) { return text_concat("生成关键词\"", keyword, ".htm\"完毕\r\n"); }
const Text kStopped = "已停止生成。\r\n";
const Text kSessionLost = "阿里妈妈登录已失效，请在登录页重新登录，登录后自动继续。\r\n";
const Text kLoggedInAgain = "已重新登录，继续生成。\r\n";
const Text kLoginTimedOut = "等待登录超时，生成已停止。\r\n";
// The line of the folder's index and sitemap, listing `listed` pages.
Text site_line(int listed) {
  return text_concat("已更新索引页index.htm和网站地图sitemap.xml，共", number_to_text(listed), "个页面\r\n");
}
// The closing lines of a run that wrote `pages` pages into a folder that
// then holds `listed` (by default those).
Text summary(int pages, int listed = -1) {
  return text_concat(pages > 0 ? site_line(listed < 0 ? pages : listed) : Text(), "生成结束：共生成",
                     number_to_text(pages), "个页面，保存在 /run/单页生成/模板/T\r\n");
}

// A logged-in window with template "T" selected, keywords "a" and "b", two
// products each, and services that answer every search.
class RunWorld : public FakeWorld {
 public:
  bool logged_in = true;
  std::map<Text, Text> promotion;      // by keyword
  std::map<std::string, Text> market;  // by wire address

  RunWorld() {
    files.add_file("/run/单页生成/模板/T/模板文件.htm",
                   "<h1>[#关键词#]</h1>[#商品循环开始#]<li>[#商品排名#]:[#商品标题#]@[#商品价格#]</li>"
                   "[#商品循环结束#]<p>end</p>");
    ui.list_boxes[kTemplateList] = {{"T"}, 0};
    ui.addresses[kLoginViewer] = Text(kLogin);
    ui.texts[kKeywordBox] = "a\r\nb";
    ui.texts[kProductCountBox] = "2";
    add_keyword("a", {{"1", "红帽", "老王", "12.50"}, {"2", "蓝帽", "小李", "3"}});
    add_keyword("b", {{"3", "C", "m3", "4"}, {"4", "D", "m4", "5"}});
    http.handler = [this](const HttpRequest& r) { return FakeHttp::ok(answer(r.url)); };
  }

  struct Product {
    Text id, title, merchant, price;
  };
  void add_keyword(const Text& keyword, const std::vector<Product>& products) {
    Text entries;
    for (const Product& p : products) {
      entries += promotion_entry(p.id, p.title, p.merchant);
      market["http://market.test/search?q=" + percent_encode_query_value(p.title)] =
          market_listing(p.id, "http://img/" + p.id, "http://item/" + p.id, p.price, "9");
    }
    promotion[keyword] = promotion_page(entries);
  }

  Text answer(const std::string& url) {
    if (url == kLogin) return logged_in ? "<a>退出</a>" : "<a>登录</a>";
    if (url.starts_with(kSearch)) {
      // A lost session gets the login page instead of the search result.
      if (!logged_in) return "<form>登录</form>";
      return promotion[extract_between(url, "&q=", "&_fmu.a._0.u=", 0)];
    }
    return market[url];
  }

  // The promotion searches made, as the keywords they asked for.
  std::vector<Text> searched_keywords() const {
    std::vector<Text> out;
    for (const auto& r : http.requests) {
      if (r.url.starts_with(kSearch)) out.push_back(extract_between(r.url, "&q=", "&_fmu.a._0.u=", 0));
    }
    return out;
  }
  Text page_file(std::string_view keyword) const {
    return without_record(files.content(text_concat("/run/单页生成/模板/T/", keyword, ".htm")));
  }
  bool has_page_file(std::string_view keyword) const {
    return files.has_file(text_concat("/run/单页生成/模板/T/", keyword, ".htm"));
  }
  Text log() const { return ui.text(kLogBox); }
  // Writes asked for, leaving out the folder's index and sitemap.
  int page_writes() const {
    return static_cast<int>(
        std::count_if(files.write_paths.begin(), files.write_paths.end(), [](const std::string& p) {
          return p.find("/index.") == std::string::npos && !p.ends_with("/sitemap.xml");
        }));
  }
  int probes() const {
    return static_cast<int>(std::count_if(http.requests.begin(), http.requests.end(),
                                          [](const HttpRequest& r) { return r.url == kLogin; }));
  }
  // Acts during the delay with this 0-based index of the run.
  void during_delay(int index, std::function<void()> act) {
    ui.on_delay = [this, index, act](int) {
      if (static_cast<int>(ui.delays.size()) - 1 == index) act();
    };
  }
};

const Text kLogOfWholeRun =
    "正在努力采集.......\r\n"
    "正在按销量由高到底搜寻。。。\r\n"
    "搜寻完毕\r\n"
    "开始搜寻单个宝贝信息。。。。\r\n"
    "开始搜寻红帽的信息\r\n"
    "搜寻红帽完毕\r\n"
    "开始搜寻蓝帽的信息\r\n"
    "搜寻蓝帽完毕\r\n"
    "生成关键词\"a.htm\"完毕\r\n"
    "正在按销量由高到底搜寻。。。\r\n"
    "搜寻完毕\r\n"
    "开始搜寻单个宝贝信息。。。。\r\n"
    "开始搜寻C的信息\r\n"
    "搜寻C完毕\r\n"
    "开始搜寻D的信息\r\n"
    "搜寻D完毕\r\n"
    "生成关键词\"b.htm\"完毕\r\n"
    "已更新索引页index.htm和网站地图sitemap.xml，共2个页面\r\n"
    "生成结束：共生成2个页面，保存在 /run/单页生成/模板/T\r\n";

TEST(GenerationRun, WholeRunOfTwoKeywords) {
  RunWorld w;
  w.ui.list_views[kResultList].rows = {{"1", "old"}};
  w.ctx.state.stop_requested = 1;  // left over from an earlier stop

  start_generation(w.ctx);

  EXPECT_EQ(w.log(), kLogOfWholeRun);
  EXPECT_EQ(w.page_file("a"), "<h1>a</h1><li>1:红帽@12.50</li><li>2:蓝帽@3</li><p>end</p>");
  EXPECT_EQ(w.page_file("b"), "<h1>b</h1><li>1:C@4</li><li>2:D@5</li><p>end</p>");
  EXPECT_EQ(w.ui.rows(kList, 3), (Rows{{"3", "C", "m3"}, {"4", "D", "m4"}}));
  EXPECT_EQ(w.ui.row_count(kResultList), 0);
  EXPECT_EQ(w.ui.page(kInnerPages), 2);
  EXPECT_EQ(w.ui.text(kLoginButton), "登陆成功");
  EXPECT_FALSE(w.ui.is_enabled(kLoginButton));
  EXPECT_EQ(w.ctx.state.current_keyword, "b");
  EXPECT_FALSE(w.ctx.state.job.has_value());

  std::vector<std::string> calls;
  for (const auto& r : w.http.requests) calls.push_back(r.method + " " + r.url);
  const std::string search_a =
      std::string(kSearch) +
      "cat=&discountId=&pidvid=&_fmu.a._0.t=1&_fmu.a._0.pe=40&_fmu.a._0.l=&_fmu.a._0.so="
      "_totalnum&c=&rewrite=&cat=&mid=&searchType=0&q=a&_fmu.a._0.u=&_fmu.a._0.s=&_fmu.a."
      "_0.sta=&_fmu.a._0.end=&_fmu.a._0.st=&_fmu.a._0.en=&_fmu.a._0.star=0&loc=";
  std::string search_b = search_a;
  search_b.replace(search_b.find("&q=a&"), 5, "&q=b&");
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "post " + std::string(kLogin),
                       "POST " + search_a,
                       "POST http://market.test/search?q=" + percent_encode_query_value("红帽"),
                       "POST http://market.test/search?q=" + percent_encode_query_value("蓝帽"),
                       "POST " + search_b,
                       "POST http://market.test/search?q=C",
                       "POST http://market.test/search?q=D",
                   }));
  EXPECT_EQ(w.ui.delays, (std::vector<int>{500,                      // start
                                           200, 500, 200, 500, 200,  // pass a
                                           200, 200, 200, 200, 100,  // its products, end
                                           200, 500, 200, 500, 200,  // pass b
                                           200, 200, 200, 200, 100}));
}

struct SuffixCase {
  const char* name;
  Text typed;
  Text suffix;  // empty: the run is refused
};

class SuffixBox : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(SuffixBox, NamesEveryPageOrRefusesTheRunBeforeAnyRequest) {
  RunWorld w;
  w.ui.texts[kPageSuffixBox] = GetParam().typed;
  start_generation(w.ctx);
  const Text& suffix = GetParam().suffix;
  if (suffix.empty()) {
    EXPECT_EQ(w.log(), kStart +
                           "文件后缀只能是1到8个英文字母或数字，不带点，例如htm或html；留空时用htm。"
                           "请修改“文件后缀”后再生成\r\n");
    EXPECT_TRUE(w.http.requests.empty());
    EXPECT_EQ(w.page_writes(), 0);
    return;
  }
  for (const char* keyword : {"a", "b"}) {
    const Text file = text_concat(keyword, ".", suffix);
    EXPECT_TRUE(w.files.has_file(text_concat("/run/单页生成/模板/T/", file))) << file;
    EXPECT_NE(w.log().find(text_concat("生成关键词\"", file, "\"完毕")), std::string::npos) << w.log();
  }
  EXPECT_EQ(w.page_writes(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SuffixBox,
                         ::testing::Values(SuffixCase{"Html", "html", "html"}, SuffixCase{"Empty", "", "htm"},
                                           SuffixCase{"Spaced", " php ", "php"},
                                           SuffixCase{"WithDot", ".html", ""},
                                           SuffixCase{"TooLong", "abcdefghi", ""},
                                           SuffixCase{"Chinese", "网页", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a refresh of every page in the folder ----

// Folder T holds page a (written long ago, no record), page b (written
// today), the folder's own files and a page of another suffix.
class RefreshPages : public ::testing::Test {
 protected:
  RunWorld w;
  RefreshPages() {
    w.ui.texts[kKeywordBox] = "typed\r\nkeywords";  // play no part
    w.ui.texts[kProductCountBox] = "1";
    w.files.add_file("/run/单页生成/模板/T/b.htm", "old b" + page_record_line({1, {2026, 12, 13, 8, 0}}));
    w.files.add_file("/run/单页生成/模板/T/a.htm", "old a");
    w.files.add_file("/run/单页生成/模板/T/index.htm", "index");
    w.files.add_file("/run/单页生成/模板/T/c.html", "another suffix");
  }
};

TEST_F(RefreshPages, RemakesEveryPageOfTheFolder) {
  refresh_pages(w.ctx);
  EXPECT_EQ(w.searched_keywords(), (std::vector<Text>{"a", "b"}));
  EXPECT_TRUE(w.log().starts_with(kStart + "将更新2个页面\r\n" + kSearching)) << w.log();
  EXPECT_EQ(w.page_file("a"), "<h1>a</h1><li>1:红帽@12.50</li><p>end</p>");
  EXPECT_EQ(w.page_file("b"), "<h1>b</h1><li>1:C@4</li><p>end</p>");
  EXPECT_TRUE(w.log().ends_with(summary(2))) << w.log();
}

TEST_F(RefreshPages, TickedLeavesOutThePagesWrittenToday) {
  w.ui.ticked[kSkipTodayBox] = true;
  refresh_pages(w.ctx);
  EXPECT_EQ(w.searched_keywords(), std::vector<Text>{"a"});
  EXPECT_TRUE(w.log().starts_with(kStart + "将更新1个页面，跳过今天已更新的1个\r\n" + kSearching)) << w.log();
  EXPECT_TRUE(w.page_file("b").starts_with("old b"));
}

// Whether a page counts as written today, "today" being the window's clock
// (2026-12-13 09:05): by its record, else by its file time.
struct TodayCase {
  const char* name;
  std::optional<LocalTime> made;  // the page's record; none for an older page
  LocalTime file_time;
  bool skipped;
};

class RefreshSkipsToday : public ::testing::TestWithParam<TodayCase> {};

TEST_P(RefreshSkipsToday, ByTheRecordElseTheFileTime) {
  const TodayCase& c = GetParam();
  RunWorld w;
  w.ui.texts[kProductCountBox] = "1";
  w.ui.ticked[kSkipTodayBox] = true;
  w.files.now = c.file_time;
  w.files.add_file("/run/单页生成/模板/T/b.htm", c.made ? "old b" + page_record_line({1, *c.made}) : "old b");
  w.files.now = {2020, 1, 1, 0, 0};
  w.files.add_file("/run/单页生成/模板/T/a.htm", "old a");
  refresh_pages(w.ctx);
  EXPECT_EQ(w.searched_keywords(), c.skipped ? std::vector<Text>{"a"} : (std::vector<Text>{"a", "b"}));
  EXPECT_EQ(w.page_file("b").starts_with("old b"), c.skipped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshSkipsToday,
    ::testing::Values(
        TodayCase{"RecordOfThisMorning", LocalTime{2026, 12, 13, 0, 0}, {2020, 1, 1, 0, 0}, true},
        TodayCase{"RecordOfLastNight", LocalTime{2026, 12, 12, 23, 59}, {2026, 12, 13, 9, 0}, false},
        TodayCase{"RecordOfThisDayLastYear", LocalTime{2025, 12, 13, 9, 0}, {2026, 12, 13, 9, 0}, false},
        TodayCase{"RecordOfThisDayLastMonth", LocalTime{2026, 11, 13, 9, 0}, {2026, 12, 13, 9, 0}, false},
        TodayCase{"NoRecordFileOfToday", std::nullopt, {2026, 12, 13, 0, 1}, true},
        TodayCase{"NoRecordFileOfYesterday", std::nullopt, {2026, 12, 12, 23, 59}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RefreshPages, AFolderWithNothingToRefreshMakesNoRequest) {
  w.ui.ticked[kSkipTodayBox] = true;
  w.files.remove("/run/单页生成/模板/T/a.htm");
  refresh_pages(w.ctx);
  EXPECT_EQ(w.log(), kStart + "将更新0个页面，跳过今天已更新的1个\r\n模板文件夹里没有需要更新的.htm页面\r\n");
  EXPECT_TRUE(w.http.requests.empty());
  EXPECT_EQ(w.page_writes(), 0);
}

// ---- the keyword list, checked before the first search ----

TEST(GenerationRun, KeywordListIsCheckedBeforeTheFirstSearch) {
  RunWorld w;
  w.ui.texts[kKeywordBox] = "a   \r\n\r\na/b\r\n  \r\nA\r\n模板文件\r\nb\r\n";
  w.ui.texts[kProductCountBox] = "1";
  start_generation(w.ctx);
  EXPECT_EQ(w.searched_keywords(), (std::vector<Text>{"a", "b"}));
  EXPECT_TRUE(w.has_page_file("a"));
  EXPECT_TRUE(w.has_page_file("b"));
  EXPECT_FALSE(w.has_page_file("a   "));
  EXPECT_EQ(w.page_writes(), 2);
  const Text refused =
      "跳过关键词\"a/b\"：文件名不能含有“/”或“\\”\r\n"
      "跳过关键词\"A\"：与前面的关键词重复，同名的页面只生成一次\r\n"
      "跳过关键词\"模板文件\"：这是模板文件夹保留的文件名\r\n";
  // Every refusal stands before the first search's line.
  EXPECT_TRUE(w.log().starts_with(kStart + refused + kSearching)) << w.log();
  EXPECT_TRUE(w.log().ends_with("生成结束：共生成2个页面，跳过3个关键词，保存在 /run/单页生成/模板/T\r\n"))
      << w.log();
}

TEST(GenerationRun, OnlyBlankLinesAreNoKeywords) {
  RunWorld w;
  w.ui.texts[kKeywordBox] = "  \r\n\r\n\t";
  start_generation(w.ctx);
  EXPECT_EQ(w.log(), kStart + "请输入查询关键词\r\n");
  EXPECT_TRUE(w.http.requests.empty());
}

TEST(GenerationRun, KeywordsThatAreAllRefusedMakeNoRequestButTheProbe) {
  RunWorld w;
  w.ui.texts[kKeywordBox] = "a/b\r\n..";
  start_generation(w.ctx);
  EXPECT_EQ(w.searched_keywords(), std::vector<Text>{});
  EXPECT_EQ(w.page_writes(), 0);
  EXPECT_TRUE(w.log().ends_with("生成结束：共生成0个页面，跳过2个关键词，保存在 /run/单页生成/模板/T\r\n"))
      << w.log();
}

// The search request carries the keyword percent-encoded, reserved ASCII
// included; the page shows it HTML-escaped and is named after it as it is.
TEST(GenerationRun, KeywordIsEncodedForTheWireAndEscapedInThePage) {
  RunWorld w;
  const Text keyword = "男装&\"特价\" #1+<b>=100%";
  w.ui.texts[kKeywordBox] = keyword;
  w.ui.texts[kProductCountBox] = "1";
  w.add_keyword(percent_encode_query_value(keyword), {{"9", "X&Y", "m", "1"}});
  w.market["http://market.test/search?q=X%26Y"] =
      market_listing("9", "http://img/9", "http://item/9", "1", "9");
  w.files.add_file("/run/单页生成/模板/T/模板文件.htm",
                   "<title>[#关键词#]</title>[#商品循环开始#]<img alt=\"[#关键词#]\">[#商品标题#]"
                   "[#商品循环结束#]<p>[#关键词#]</p>");
  start_generation(w.ctx);
  EXPECT_EQ(w.searched_keywords(),
            std::vector<Text>{"%C4%D0%D7%B0%26%22%CC%D8%BC%DB%22%20%231%2B%3Cb%3E%3D100%25"});
  ASSERT_EQ(w.http.requests.size(), 3u);
  EXPECT_EQ(w.http.requests[2].url, "http://market.test/search?q=X%26Y");
  const Text shown = "男装&amp;&quot;特价&quot; #1+&lt;b&gt;=100%";
  EXPECT_EQ(w.page_file(keyword),
            text_concat("<title>", shown, "</title><img alt=\"", shown, "\">X&amp;Y<p>", shown, "</p>"));
  EXPECT_NE(w.log().find(end_line(keyword)), Text::npos);
}

struct SortCase {
  int index;
  const char* key;
  const char* entry;
};

class SortOrder : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortOrder, SelectsTheSortKeyAndNamesTheEntry) {
  RunWorld w;
  w.ui.texts[kKeywordBox] = "a";
  w.ui.texts[kProductCountBox] = "1";
  w.ui.set_combo_index(kSortOrderBox, GetParam().index);
  start_generation(w.ctx);
  ASSERT_EQ(w.http.requests.size(), 3u);  // probe, search, one product
  EXPECT_NE(w.http.requests[1].url.find(text_concat("&_fmu.a._0.so=", GetParam().key, "&c=")),
            std::string::npos);
  EXPECT_EQ(w.log(), text_concat(kStart, "正在", GetParam().entry, "搜寻。。。\r\n", kParsed, kProducts,
                                 product_lines("红帽"), end_line("a"), summary(1)));
}

INSTANTIATE_TEST_SUITE_P(Entries, SortOrder,
                         ::testing::Values(SortCase{0, "_totalnum", "按销量由高到底"},
                                           SortCase{1, "_commrate", "按佣金比率由高到底"},
                                           SortCase{2, "_totalfee", "30天支出佣金由高到底"}));

// ---- where a stop clicked during a delay ends the run ----

struct StopCase {
  int delay_index;  // with keywords a and b and one product each
  Text log;
  std::size_t delays;  // delays made in all
  std::size_t searches;
  bool page_a;
  std::size_t rows;
};

class StopDuringDelay : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopDuringDelay, EndsTheRunBeforeTheNextRequest) {
  RunWorld w;
  w.ui.texts[kProductCountBox] = "1";
  std::size_t requests_at_stop = 0;
  w.during_delay(GetParam().delay_index, [&] {
    w.ctx.state.stop_requested = 1;
    requests_at_stop = w.http.requests.size();
  });
  start_generation(w.ctx);
  EXPECT_EQ(w.log(), GetParam().log);
  EXPECT_EQ(w.http.requests.size(), requests_at_stop);
  EXPECT_EQ(w.ui.delays.size(), GetParam().delays);
  EXPECT_EQ(w.searched_keywords().size(), GetParam().searches);
  EXPECT_EQ(w.has_page_file("a"), GetParam().page_a);
  EXPECT_FALSE(w.has_page_file("b"));
  EXPECT_EQ(w.ui.row_count(kList), static_cast<int>(GetParam().rows));
  EXPECT_FALSE(w.ctx.state.job.has_value());
}

const Text kStoppedBeforeParsing = kStart + kSearching;
const Text kStoppedBeforeProducts = kStart + kSearching + kParsed + kProducts;
// Page a is whole; the stop is seen before the search of b.
const Text kStoppedAfterPage =
    kStoppedBeforeProducts + product_lines("红帽") + end_line("a") + site_line(1) + kStopped;

INSTANTIATE_TEST_SUITE_P(
    DelayIndex, StopDuringDelay,
    ::testing::Values(StopCase{0, kStart + kStopped, 1, 0, false, 0},                  // start: no probe
                      StopCase{1, kStoppedBeforeParsing + kStopped, 2, 1, false, 0},   // step 2
                      StopCase{2, kStoppedBeforeProducts + kStopped, 6, 1, false, 2},  // step 6
                      StopCase{3, kStoppedBeforeProducts + kStopped, 6, 1, false, 2},  // step 10
                      StopCase{4, kStoppedBeforeProducts + kStopped, 6, 1, false, 2},  // step 10
                      StopCase{5, kStoppedBeforeProducts + kStopped, 6, 1, false, 2},  // step 12
                      StopCase{6, kStoppedAfterPage, 9, 1, true, 2},                   // last product
                      StopCase{7, kStoppedAfterPage, 9, 1, true, 2},                   // last product
                      StopCase{8, kStoppedAfterPage, 9, 1, true, 2}));                 // step 15

TEST(GenerationRun, StopDuringAProductCutsThePageShortAndSaysSo) {
  RunWorld w;  // two products for each keyword
  std::size_t requests_at_stop = 0;
  w.during_delay(6, [&] {  // while 红帽 is read
    w.ctx.state.stop_requested = 1;
    requests_at_stop = w.http.requests.size();
  });
  start_generation(w.ctx);
  EXPECT_EQ(w.log(), kStoppedBeforeProducts + product_lines("红帽") +
                         "关键词\"a.htm\"已停止，只生成了1个商品\r\n" + site_line(1) + kStopped);
  EXPECT_EQ(w.http.requests.size(), requests_at_stop);
  EXPECT_EQ(w.page_file("a"), "<h1>a</h1><li>1:红帽@12.50</li><p>end</p>");
  EXPECT_FALSE(w.has_page_file("b"));
}

TEST(GenerationRun, StopDuringAProductKeepsTheEarlierPageAndSaysSo) {
  RunWorld w;
  w.files.add_file("/run/单页生成/模板/T/a.htm", "the whole page of an earlier run");
  w.during_delay(6, [&] { w.ctx.state.stop_requested = 1; });  // while 红帽 is read
  start_generation(w.ctx);
  EXPECT_EQ(w.log(), kStoppedBeforeProducts + product_lines("红帽") +
                         "关键词\"a.htm\"已停止，原有的页面没有替换\r\n" + kStopped);
  EXPECT_EQ(w.page_file("a"), "the whole page of an earlier run");
  EXPECT_EQ(w.page_writes(), 0);
}

// ---- fewer products than asked for, or none ----

TEST(GenerationRun, FewerProductsThanTheCountMakeNoFillerCards) {
  RunWorld w;
  w.ui.texts[kKeywordBox] = "a";
  w.ui.texts[kProductCountBox] = "10";
  start_generation(w.ctx);
  EXPECT_EQ(w.log(), kStart + kSearching + kParsed + "只找到2个商品，少于商品数量10\r\n" + kProducts +
                         product_lines("红帽") + product_lines("蓝帽") + end_line("a") + summary(1));
  EXPECT_EQ(w.page_file("a"), "<h1>a</h1><li>1:红帽@12.50</li><li>2:蓝帽@3</li><p>end</p>");
  EXPECT_EQ(w.http.requests.size(), 4u);  // probe, search, two products
}

TEST(GenerationRun, KeywordWithoutProductsKeepsItsOldPageAndTheRunGoesOn) {
  RunWorld w;
  w.ui.texts[kKeywordBox] = "none\r\na";
  w.ui.texts[kProductCountBox] = "1";
  w.promotion["none"] = promotion_page("");  // a result page without entries
  w.files.add_file("/run/单页生成/模板/T/none.htm", "a page of an earlier run");
  start_generation(w.ctx);
  EXPECT_EQ(w.log(), kStart + kSearching + kParsed + "没有找到关键词\"none\"的商品，未生成页面\r\n" +
                         kSearching + kParsed + kProducts + product_lines("红帽") + end_line("a") +
                         summary(1, 2));
  EXPECT_EQ(w.page_file("none"), "a page of an earlier run");
  EXPECT_EQ(w.page_writes(), 1);
  EXPECT_EQ(w.probes(), 2);  // the start check and the one for "none"
  EXPECT_EQ(w.ui.text(kLoginButton), "登陆成功");
}

// ---- requests that fail during a run ----

// How a request of the run is answered instead of its page.
struct Fault {
  const char* name;
  HttpResponse response;
  Text reason;  // as the log names it
};

HttpResponse broken(bool received, HttpBreak why, std::string_view body = "<html>part") {
  HttpResponse r = FakeHttp::ok(body);
  r.received = received;
  r.complete = false;
  r.broke = why;
  return r;
}

const Fault kFaults[] = {
    {"Status500", FakeHttp::ok("<html>服务器错误</html>", 500), "HTTP 500"},
    {"Reset", broken(false, HttpBreak::Reset, ""), "连接中断"},
    {"CutBody", broken(true, HttpBreak::Incomplete), "响应不完整"},
    {"Deadline", broken(true, HttpBreak::Deadline), "超时"},
    {"RedirectLoop", broken(true, HttpBreak::TooManyRedirects, ""), "重定向过多"},
    {"EmptyBody", FakeHttp::ok(""), "响应为空"},
    {"LoginForm", FakeHttp::ok("<form><input type=\"password\"></form>"), "返回了登录页面"},
};

// Keyword a's search (promotion or marketplace) fails; b goes on. Page a of
// an earlier run stays as it was, and the log says which search failed and
// why, not that the keyword has no products.
TEST(GenerationRun, AFailedSearchKeepsTheOldPageAndSaysWhy) {
  for (const bool promotion : {true, false}) {
    for (const Fault& fault : kFaults) {
      SCOPED_TRACE(text_concat(promotion ? "promotion " : "marketplace ", fault.name));
      RunWorld w;
      w.files.add_file("/run/单页生成/模板/T/a.htm", "page a of an earlier run");
      const std::string failing = promotion ? "&q=a&" : "search?q=%BA%EC%C3%B1";  // 红帽
      w.http.handler = [&](const HttpRequest& r) {
        if (r.url.find(failing) != std::string::npos) return fault.response;
        return FakeHttp::ok(w.answer(r.url));
      };
      start_generation(w.ctx);
      const Text line = text_concat(promotion ? "推广商品搜索失败（" : "淘宝搜索失败（", fault.reason,
                                    "），未生成页面\r\n");
      EXPECT_NE(w.log().find(line), Text::npos) << w.log();
      EXPECT_EQ(w.log().find("没有找到"), Text::npos) << w.log();
      EXPECT_EQ(w.page_file("a"), "page a of an earlier run");
      EXPECT_EQ(w.page_file("b"), "<h1>b</h1><li>1:C@4</li><li>2:D@5</li><p>end</p>");
      EXPECT_TRUE(
          w.log().ends_with("生成结束：共生成1个页面，1个关键词失败，保存在 /run/单页生成/模板/T\r\n"))
          << w.log();
      // After a failed marketplace search the keyword asks no more.
      if (!promotion) {
        EXPECT_EQ(std::count_if(
                      w.http.requests.begin(), w.http.requests.end(),
                      [](const HttpRequest& r) { return r.url.find("%C0%B6%C3%B1") != std::string::npos; }),
                  0);  // 蓝帽
      }
    }
  }
}

TEST(GenerationRun, NoProductFoundOnTheMarketplaceKeepsTheOldPage) {
  RunWorld w;
  w.ui.texts[kKeywordBox] = "a";
  w.files.add_file("/run/单页生成/模板/T/a.htm", "page a of an earlier run");
  for (auto& [url, page] : w.market) page = "<html>no listing</html>";
  start_generation(w.ctx);
  EXPECT_EQ(w.page_file("a"), "page a of an earlier run");
  EXPECT_NE(w.log().find("淘宝搜索结果里一个商品也没有找到，未生成页面\r\n"), Text::npos) << w.log();
}

TEST(GenerationRun, AFailedLoginProbeIsNoLostSession) {
  RunWorld w;
  w.http.handler = [&](const HttpRequest& r) {
    if (r.url == kLogin) return FakeHttp::ok("<html>错误</html>", 502);
    return FakeHttp::ok(w.answer(r.url));
  };
  w.ui.texts[kLoginButton] = "登陆成功";
  w.ui.disabled[kLoginButton] = true;
  start_generation(w.ctx);
  EXPECT_EQ(w.log(), kStart + "无法确认阿里妈妈登录状态（HTTP 502），请稍后再试\r\n");
  EXPECT_EQ(w.searched_keywords().size(), 0u);
  // The probe said nothing about the session: the button stays.
  EXPECT_EQ(w.ui.text(kLoginButton), "登陆成功");
  EXPECT_FALSE(w.ui.is_enabled(kLoginButton));
}

// ---- the session ends during a run ----

// Keywords a and b with two products each; the session ends while page a is
// finished, so the search of b meets the login page.
class SessionLost : public ::testing::Test {
 protected:
  static constexpr int kPageEndDelay = 10;  // the 100 ms after page a
  static constexpr int kProbeInterval = 3000;

  RunWorld w;
  int waits = 0;  // delays between login probes
  std::function<void(int wait)> during_wait;

  void SetUp() override {
    w.files.add_file("/run/单页生成/模板/T/b.htm", "page b of an earlier run");
    w.ui.on_delay = [this](int ms) {
      if (static_cast<int>(w.ui.delays.size()) - 1 == kPageEndDelay) w.logged_in = false;
      if (ms == kProbeInterval) {
        ++waits;
        if (during_wait) during_wait(waits);
      }
    };
  }

  Text log_until_lost() const {
    return kLogOfWholeRun.substr(0, kLogOfWholeRun.find(kSearching, kStart.size() + 1)) + kSearching +
           kParsed + kSessionLost;
  }
};

TEST_F(SessionLost, PausesOnTheLoginPageAndRedoesTheKeywordAfterANewLogin) {
  Text button_while_waiting;
  bool enabled_while_waiting = false;
  int page_while_waiting = -1;
  during_wait = [&](int wait) {
    if (wait == 1) {
      button_while_waiting = w.ui.text(kLoginButton);
      enabled_while_waiting = w.ui.is_enabled(kLoginButton);
      page_while_waiting = w.ui.page(kInnerPages);
    }
    if (wait == 2) w.logged_in = true;  // the user has logged in again
  };

  start_generation(w.ctx);

  EXPECT_EQ(w.log(), log_until_lost() + kLoggedInAgain + kSearching + kParsed + kProducts +
                         product_lines("C") + product_lines("D") + end_line("b") + summary(2));
  EXPECT_EQ(w.page_file("b"), "<h1>b</h1><li>1:C@4</li><li>2:D@5</li><p>end</p>");
  EXPECT_EQ(w.page_writes(), 2);  // a, then b once
  EXPECT_EQ(w.searched_keywords(), (std::vector<Text>{"a", "b", "b"}));
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(w.probes(), 4);  // start, after the empty search, two while waiting
  EXPECT_EQ(button_while_waiting, "登陆阿里妈妈");
  EXPECT_TRUE(enabled_while_waiting);
  EXPECT_EQ(page_while_waiting, 0);
  EXPECT_EQ(w.ui.navigations[kLoginViewer], std::vector<Text>{Text(kLogin)});
  EXPECT_EQ(w.ui.text(kLoginButton), "登陆成功");
  EXPECT_FALSE(w.ui.is_enabled(kLoginButton));
  EXPECT_EQ(w.ui.page(kInnerPages), 2);
}

// The affiliate export of page a meets the login page: nothing is written
// with stand-in addresses, and after a new login the keyword is made again.
TEST_F(SessionLost, AnExportThatMeetsTheLoginPageRedoesTheKeyword) {
  w.ui.texts[kKeywordBox] = "a";
  w.files.add_file("/run/单页生成/模板/T/模板文件.htm",
                   "[#商品循环开始#]<a href=\"[#推广链接#]\">[#商品标题#]</a>[#商品循环结束#]");
  w.files.add_file("/run/单页生成/模板/T/a.htm", "page a of an earlier run");
  w.ui.on_delay = [this](int ms) {
    if (ms == kProbeInterval) {
      ++waits;
      w.logged_in = true;  // the user has logged in again
    }
  };
  int exports = 0;
  w.http.handler = [this, &exports](const HttpRequest& r) {
    if (r.url.find("downloadAuctions.do") == std::string::npos) return FakeHttp::ok(w.answer(r.url));
    if (++exports == 1) {
      w.logged_in = false;
      return FakeHttp::ok("<html>login</html>");
    }
    return FakeHttp::ok("XLS");
  };
  w.spreadsheet.handler = [this](const Text& path, const std::string&) {
    SheetRecords sheet;
    // The login page is no workbook.
    sheet.status =
        w.files.content(path).starts_with("<") ? SheetRecords::Status::CannotOpen : SheetRecords::Status::Ok;
    if (sheet.status != SheetRecords::Status::Ok) return sheet;
    sheet.records = {{"1", "", "t", "", "http://aff/1"}, {"2", "", "t", "", "http://aff/2"}};
    return sheet;
  };

  start_generation(w.ctx);

  EXPECT_EQ(exports, 2);
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(w.searched_keywords(), (std::vector<Text>{"a", "a"}));
  EXPECT_EQ(w.page_writes(), 3);  // the two exports, then page a once
  EXPECT_EQ(w.page_file("a"), "<a href=\"http://aff/1\">红帽</a><a href=\"http://aff/2\">蓝帽</a>");
  const Text log = w.log();
  EXPECT_NE(log.find(kSessionLost), Text::npos);
  EXPECT_NE(log.find(text_concat(kSessionLost, kLoggedInAgain, kSearching)), Text::npos) << log;
  EXPECT_EQ(log.find("已用商品网址代替"), Text::npos) << log;
  EXPECT_TRUE(log.ends_with(text_concat("已取得2个推广链接\r\n", end_line("a"), summary(1, 2)))) << log;
}

// A session that ends again after every new login: the keyword is made
// again three times, then the run stops instead of going round for ever.
TEST_F(SessionLost, TheSameKeywordIsRedoneThreeTimesAtMost) {
  w.ui.texts[kKeywordBox] = "b";
  w.ui.on_delay = [this](int ms) {
    if (ms == kProbeInterval) {
      ++waits;
      w.logged_in = true;  // a new login, which the next search finds ended
    }
  };
  w.http.handler = [this](const HttpRequest& r) {
    if (r.url.starts_with(kSearch) && w.logged_in) {
      w.logged_in = false;
      return FakeHttp::ok("<form>登录</form>");
    }
    return FakeHttp::ok(w.answer(r.url));
  };
  start_generation(w.ctx);
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(w.searched_keywords().size(), 4u);
  EXPECT_TRUE(w.log().ends_with("关键词\"b\"重新登录后已重做3次，登录仍然失效，生成已停止。\r\n")) << w.log();
  EXPECT_EQ(w.page_file("b"), "page b of an earlier run");
  EXPECT_FALSE(w.ctx.state.job.has_value());
}

TEST_F(SessionLost, EndsTheRunAfterTenMinutesWithoutALogin) {
  long long lost_at = -1;
  during_wait = [&](int wait) {
    if (wait == 1) lost_at = w.ui.clock_ms - kProbeInterval - 1;
  };
  start_generation(w.ctx);
  EXPECT_EQ(w.log(), log_until_lost() + kLoginTimedOut + site_line(2));
  EXPECT_EQ(waits, 200);  // one probe every 3 s for 10 minutes
  EXPECT_GE(w.ui.clock_ms - lost_at, 10 * 60 * 1000);
  EXPECT_EQ(w.probes(), 2 + 200);
  EXPECT_EQ(w.page_file("b"), "page b of an earlier run");
  EXPECT_EQ(w.ui.text(kLoginButton), "登陆阿里妈妈");
  EXPECT_TRUE(w.ui.is_enabled(kLoginButton));
  EXPECT_FALSE(w.ctx.state.job.has_value());
}

TEST_F(SessionLost, StopWhileWaitingEndsTheRunWithoutAnotherProbe) {
  during_wait = [&](int wait) {
    if (wait == 3) w.ctx.state.stop_requested = 1;
  };
  start_generation(w.ctx);
  EXPECT_EQ(w.log(), log_until_lost() + site_line(2) + kStopped);
  EXPECT_EQ(w.probes(), 2 + 2);
  EXPECT_EQ(w.page_file("b"), "page b of an earlier run");
  EXPECT_FALSE(w.ctx.state.job.has_value());
}

// ---- a verification page during a run ----

const Text kAskToVerify = "淘宝要求安全验证，请在浏览器页面里完成验证，完成后自动继续。\r\n";
const Text kVerified = "安全验证已通过，继续。\r\n";
const Text kVerifyTimedOut = "等待安全验证超时，生成已停止。\r\n";

// The marketplace search of 蓝帽, the second product of keyword a, is
// redirected to a verification page until the user solves it.
class VerificationDuringRun : public ::testing::Test {
 protected:
  RunWorld w;
  bool solved = false;
  int blocked_answers = 0;

  void SetUp() override {
    w.files.add_file("/run/单页生成/模板/T/a.htm", "page a of an earlier run");
    w.http.handler = [this](const HttpRequest& r) {
      HttpResponse response = FakeHttp::ok(w.answer(r.url));
      if (r.url == wire_address("http://market.test/search?q=蓝帽") && !solved) {
        ++blocked_answers;
        response = FakeHttp::ok("<div id=\"nc_1_n1z\"></div>");
        response.final_url = "http://market.test/_____tmd_____/punish?x5secdata=1";
      }
      return response;
    };
  }
};

TEST_F(VerificationDuringRun, WaitsUntilSolvedAndGoesOnWithTheSameProduct) {
  w.ui.on_delay = [this](int) {
    if (blocked_answers == 3) solved = true;
  };
  start_generation(w.ctx);
  EXPECT_EQ(w.log(), kStoppedBeforeProducts + "开始搜寻红帽的信息\r\n搜寻红帽完毕\r\n开始搜寻蓝帽的信息\r\n" +
                         kAskToVerify + kVerified + "搜寻蓝帽完毕\r\n" + end_line("a") + kSearching +
                         kParsed + kProducts + product_lines("C") + product_lines("D") + end_line("b") +
                         summary(2));
  EXPECT_EQ(w.page_file("a"), "<h1>a</h1><li>1:红帽@12.50</li><li>2:蓝帽@3</li><p>end</p>");
  EXPECT_EQ(blocked_answers, 3);
  EXPECT_EQ(w.ui.page(kInnerPages), 2);
  EXPECT_EQ(w.ui.current_address(kLoginViewer), kLogin);
}

TEST_F(VerificationDuringRun, TenMinutesWithoutASolutionEndTheRunWithoutWritingThePage) {
  start_generation(w.ctx);
  EXPECT_EQ(w.log(), kStoppedBeforeProducts + "开始搜寻红帽的信息\r\n搜寻红帽完毕\r\n开始搜寻蓝帽的信息\r\n" +
                         kAskToVerify + kVerifyTimedOut);
  EXPECT_EQ(w.page_file("a"), "page a of an earlier run");
  EXPECT_EQ(w.files.writes, 0);
  EXPECT_EQ(w.searched_keywords(), std::vector<Text>{"a"});
  EXPECT_EQ(w.ctx.state.verification, VerificationEnd::TimedOut);
  EXPECT_FALSE(w.ctx.state.job);
}

TEST_F(VerificationDuringRun, AStopWhileWaitingSkipsNoProductAndEndsTheRun) {
  w.ui.on_delay = [this](int) {
    if (blocked_answers == 2) w.ctx.state.stop_requested = 1;
  };
  start_generation(w.ctx);
  EXPECT_EQ(w.log(), kStoppedBeforeProducts + "开始搜寻红帽的信息\r\n搜寻红帽完毕\r\n开始搜寻蓝帽的信息\r\n" +
                         kAskToVerify + "关键词\"a.htm\"已停止，原有的页面没有替换\r\n" + kStopped);
  EXPECT_EQ(w.log().find("已跳过"), Text::npos);
  EXPECT_EQ(w.page_file("a"), "page a of an earlier run");
  EXPECT_EQ(blocked_answers, 2);
}

// A new run after one that timed out starts with a clear state.
TEST_F(VerificationDuringRun, TheNextRunStartsAfresh) {
  start_generation(w.ctx);
  solved = true;
  start_generation(w.ctx);
  EXPECT_EQ(w.ctx.state.verification, VerificationEnd::None);
  EXPECT_EQ(w.page_file("a"), "<h1>a</h1><li>1:红帽@12.50</li><li>2:蓝帽@3</li><p>end</p>");
  EXPECT_TRUE(w.has_page_file("b"));
}

// Every request of a run that meets a verification page waits there: solved,
// the run goes on as if nothing had happened; stopped or timed out, the run
// ends. Either way the page is never taken for a failed request or a lost
// login, and an earlier page is kept.
enum class Blocked { PromotionSearch, MarketplaceSearch, Export };
enum class WaitEnd { Solved, Stopped, TimedOut };

struct VerificationCase {
  const char* name;
  Blocked blocked;
  WaitEnd end;
};

class VerificationIsNoFailure : public ::testing::TestWithParam<VerificationCase> {};

TEST_P(VerificationIsNoFailure, WaitsAndNeverReportsAFailure) {
  const VerificationCase& c = GetParam();
  RunWorld w;
  w.ui.texts[kKeywordBox] = "a";
  w.files.add_file("/run/单页生成/模板/T/模板文件.htm",
                   "[#商品循环开始#]<a href=\"[#推广链接#]\">[#商品标题#]</a>[#商品循环结束#]");
  w.files.add_file("/run/单页生成/模板/T/a.htm", "page a of an earlier run");
  const auto is_blocked = [&](const std::string& url) {
    switch (c.blocked) {
      case Blocked::PromotionSearch:
        return url.starts_with(kSearch);
      case Blocked::MarketplaceSearch:
        return url == wire_address("http://market.test/search?q=蓝帽");
      case Blocked::Export:
        return url.find("downloadAuctions.do") != std::string::npos;
    }
    return false;
  };
  bool solved = false;
  int blocked_answers = 0;
  w.http.handler = [&](const HttpRequest& r) {
    if (is_blocked(r.url) && !solved) {
      ++blocked_answers;
      HttpResponse response = FakeHttp::ok("<div id=\"nc_1_n1z\"></div>");
      response.final_url = "http://market.test/_____tmd_____/punish?x5secdata=1";
      return response;
    }
    if (r.url.find("downloadAuctions.do") != std::string::npos) return FakeHttp::ok("XLS");
    return FakeHttp::ok(w.answer(r.url));
  };
  w.spreadsheet.handler = [](const Text&, const std::string&) {
    SheetRecords sheet;
    sheet.status = SheetRecords::Status::Ok;
    sheet.records = {{"1", "", "t", "", "http://aff/1"}, {"2", "", "t", "", "http://aff/2"}};
    return sheet;
  };
  w.ui.on_delay = [&](int) {
    if (blocked_answers < 2) return;
    if (c.end == WaitEnd::Solved) solved = true;
    if (c.end == WaitEnd::Stopped) w.ctx.state.stop_requested = 1;
  };

  start_generation(w.ctx);

  const Text log = w.log();
  EXPECT_NE(log.find(kAskToVerify), Text::npos) << log;
  for (const char* never : {"失败", "无法确认", "已失效", "没有找到", "已跳过"})
    EXPECT_EQ(log.find(never), Text::npos) << never << "\n" << log;
  switch (c.end) {
    case WaitEnd::Solved:
      EXPECT_EQ(w.page_file("a"), "<a href=\"http://aff/1\">红帽</a><a href=\"http://aff/2\">蓝帽</a>");
      EXPECT_TRUE(log.ends_with(summary(1))) << log;
      break;
    case WaitEnd::Stopped:
      EXPECT_EQ(w.page_file("a"), "page a of an earlier run");
      EXPECT_TRUE(log.ends_with(kStopped)) << log;
      break;
    case WaitEnd::TimedOut:
      EXPECT_EQ(w.page_file("a"), "page a of an earlier run");
      EXPECT_TRUE(log.ends_with(kVerifyTimedOut)) << log;
      break;
  }
  EXPECT_EQ(w.ui.text(kLoginButton), "登陆成功");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerificationIsNoFailure,
    ::testing::Values(VerificationCase{"PromotionSolved", Blocked::PromotionSearch, WaitEnd::Solved},
                      VerificationCase{"PromotionStopped", Blocked::PromotionSearch, WaitEnd::Stopped},
                      VerificationCase{"PromotionTimedOut", Blocked::PromotionSearch, WaitEnd::TimedOut},
                      VerificationCase{"MarketplaceSolved", Blocked::MarketplaceSearch, WaitEnd::Solved},
                      VerificationCase{"MarketplaceStopped", Blocked::MarketplaceSearch, WaitEnd::Stopped},
                      VerificationCase{"MarketplaceTimedOut", Blocked::MarketplaceSearch, WaitEnd::TimedOut},
                      VerificationCase{"ExportSolved", Blocked::Export, WaitEnd::Solved},
                      VerificationCase{"ExportStopped", Blocked::Export, WaitEnd::Stopped},
                      VerificationCase{"ExportTimedOut", Blocked::Export, WaitEnd::TimedOut}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- start checks ----

struct StartCase {
  const char* name;
  Text keywords;
  bool logged_in;
  Text count;
  int sort_order;
  Text message;
  std::size_t requests;
  Text button;  // caption of 按钮2 afterwards; empty when no probe was made
};

class StartChecks : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartChecks, StopWithTheirMessageInOrder) {
  RunWorld w;
  const StartCase& c = GetParam();
  w.ui.texts[kKeywordBox] = c.keywords;
  w.logged_in = c.logged_in;
  w.ui.texts[kProductCountBox] = c.count;
  w.ui.set_combo_index(kSortOrderBox, c.sort_order);
  w.ui.texts[kLogBox] = "old log";
  w.ui.list_views[kList].rows = {{"1", "old", "m"}};
  w.ui.list_views[kResultList].rows = {{"1", "old"}};

  start_generation(w.ctx);

  // Each ends its line, as every line of the log does.
  EXPECT_EQ(w.log(), kStart + c.message + "\r\n");
  EXPECT_EQ(w.http.requests.size(), c.requests);
  EXPECT_EQ(w.ui.text(kLoginButton), c.button);
  EXPECT_EQ(w.ui.is_enabled(kLoginButton), c.button != "登陆成功");
  EXPECT_EQ(w.ui.row_count(kList), 0);
  EXPECT_EQ(w.ui.row_count(kResultList), 0);
  EXPECT_EQ(w.ui.page(kInnerPages), 2);
  EXPECT_EQ(w.ui.delays, std::vector<int>{500});
  EXPECT_EQ(w.page_writes(), 0);
  EXPECT_FALSE(w.ctx.state.job.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartChecks,
    ::testing::Values(
        StartCase{"NoKeywords", "", true, "1", 0, "请输入查询关键词", 0, ""},
        StartCase{"NoKeywordsComesFirst", "", false, "", 3, "请输入查询关键词", 0, ""},
        StartCase{"NotLoggedIn", "a", false, "1", 0, "请登陆阿里妈妈", 1, "登陆阿里妈妈"},
        StartCase{"NotLoggedInBeforeCount", "a", false, "", -1, "请登陆阿里妈妈", 1, "登陆阿里妈妈"},
        StartCase{"NoCount", "a", true, "", 0, "请输入生成宝贝的数量", 1, "登陆成功"},
        StartCase{"NoCountBeforeSortOrder", "a", true, "", 3, "请输入生成宝贝的数量", 1, "登陆成功"},
        StartCase{"EmptySortEntry", "a", true, "1", 3, "请选择排序方式", 1, "登陆成功"},
        // A count that would write pages without products over good ones.
        StartCase{"ZeroCount", "a", true, "0", 0, "商品数量必须是大于0的整数", 1, "登陆成功"},
        StartCase{"NegativeCount", "a", true, "-3", 0, "商品数量必须是大于0的整数", 1, "登陆成功"},
        StartCase{"TextCount", "a", true, "3a", 0, "商品数量必须是大于0的整数", 1, "登陆成功"},
        StartCase{"HugeCount", "a", true, "99999999999", 0, "商品数量必须是大于0的整数", 1, "登陆成功"},
        StartCase{"TypedSortText", "a", true, "1", -1, "请选择排序方式", 1, "登陆成功"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GenerationRun, FailedLoginProbeMakesTheLoginButtonUsableAgain) {
  RunWorld w;
  w.ui.texts[kLoginButton] = "登陆成功";  // from a login that has since ended
  w.ui.disabled[kLoginButton] = true;
  w.logged_in = false;
  start_generation(w.ctx);
  EXPECT_EQ(w.log(), kStart + "请登陆阿里妈妈\r\n");
  EXPECT_EQ(w.ui.text(kLoginButton), "登陆阿里妈妈");
  EXPECT_TRUE(w.ui.is_enabled(kLoginButton));
}

// ---- the run owns its inputs ----

// Everything the run reads is read at its start: keywords, product count,
// sort order and the selected template's file. Changes made during the run,
// in the window or to the template file, reach none of its pages.
TEST(GenerationRun, ChangesDuringTheRunReachNoPage) {
  RunWorld w;
  w.ui.texts[kProductCountBox] = "1";
  w.during_delay(2, [&] {  // after the search of a
    w.ui.texts[kKeywordBox] = "x\r\ny\r\nz";
    w.ui.texts[kProductCountBox] = "2";
    w.ui.set_combo_index(kSortOrderBox, 3);
    w.ui.list_boxes[kTemplateList] = {{"T", "U"}, 1};
    w.ui.texts[kHeadBox] = "edited head";
    w.ui.texts[kLoopBox] = "edited loop";
    w.files.add_file("/run/单页生成/模板/T/模板文件.htm", "[#商品循环开始#]saved later[#商品循环结束#]");
  });
  start_generation(w.ctx);
  EXPECT_EQ(w.searched_keywords(), (std::vector<Text>{"a", "b"}));
  for (const auto& r : w.http.requests) {
    if (r.url.starts_with(kSearch)) {
      EXPECT_NE(r.url.find("_fmu.a._0.so=_totalnum&"), std::string::npos);
    }
  }
  EXPECT_EQ(w.page_file("a"), "<h1>a</h1><li>1:红帽@12.50</li><p>end</p>");
  EXPECT_EQ(w.page_file("b"), "<h1>b</h1><li>1:C@4</li><p>end</p>");
  EXPECT_EQ(w.page_writes(), 2);
  // The editor is the user's: the run leaves it alone.
  EXPECT_EQ(w.ui.text(kHeadBox), "edited head");
}

// ---- a second click on 按钮1 during a run ----

TEST(GenerationRun, StartDuringARunDoesNothing) {
  RunWorld w;
  Text log_before;
  std::size_t delays_before = 0;
  bool active_inside = false;
  w.during_delay(3, [&] {
    log_before = w.log();
    delays_before = w.ui.delays.size();
    active_inside = w.ctx.state.job.has_value();
    start_generation(w.ctx);
    EXPECT_EQ(w.log(), log_before);
    EXPECT_EQ(w.ui.delays.size(), delays_before);
  });
  start_generation(w.ctx);
  EXPECT_TRUE(active_inside);
  EXPECT_EQ(w.log(), kLogOfWholeRun);
  EXPECT_FALSE(w.ctx.state.job.has_value());

  // Over, the run lets the next click start again.
  w.ui.on_delay = nullptr;
  start_generation(w.ctx);
  EXPECT_EQ(w.log(), kLogOfWholeRun);
  EXPECT_EQ(w.searched_keywords().size(), 4u);
}

// ---- progress in the status bar ----

// A run of keywords a and b, two products each, whose requests take 250 ms
// each on the fake clock. The status bar shows from the first keyword on,
// its bar counting keywords; each estimate after the first timed request
// is within a second of the time the run then really took; the bar goes
// when the run has ended.
TEST(GenerationRun, StatusBarCountsKeywordsAndEstimatesTheTimeLeft) {
  RunWorld w;
  const auto answer = w.http.handler;
  w.http.handler = [&w, answer](const HttpRequest& r) {
    w.ui.clock_ms += 250;
    return answer(r);
  };
  start_generation(w.ctx);
  const long long end = w.ui.clock_ms;

  EXPECT_FALSE(w.ui.progress_shown);
  const auto& shown = w.ui.progress;
  // Per keyword: searching, listed, lookups, each product; then the end.
  ASSERT_EQ(shown.size(), 11u);
  // Before any request is timed only the pauses count: 2 x 2700 ms.
  EXPECT_EQ(shown.front().label, "关键词 0/2 · 商品 0/2 · 已生成 0 页 · 预计剩余 00:06");
  // b's search ahead: 250 + 900 + 900 + 2 x (400 + 250) + 100 ms.
  EXPECT_EQ(shown[5].label, "关键词 1/2 · 商品 0/2 · 已生成 1 页 · 预计剩余 00:04");
  EXPECT_EQ(shown.back().label, "关键词 2/2 · 商品 2/2 · 已生成 2 页 · 预计剩余 00:00");
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].maximum, 2);
    EXPECT_EQ(shown[i].value, i < 5 ? 0 : i < 10 ? 1 : 2) << i;
    if (i == 0) continue;
    const Text& label = shown[i].label;
    const Text left = label.substr(label.rfind(' ') + 1);
    const long long seconds = std::stoll(left.substr(0, 2)) * 60 + std::stoll(left.substr(3, 2));
    const long long real = end - shown[i].at_ms;
    EXPECT_GE(seconds * 1000, real - 50) << i << " " << label << " real " << real;
    EXPECT_LT(seconds * 1000, real + 1000) << i << " " << label << " real " << real;
  }
  // The pauses the estimate counts are the run's own.
  long long paused = 0;
  for (const int ms : w.ui.delays) paused += ms;
  for (const int ms : w.ui.sleeps) paused += ms;
  EXPECT_EQ(paused, 500 + 2 * (kSearchPausesMs + kListedPausesMs + kEndPauseMs) + 4 * kProductPausesMs);
}

TEST(GenerationRun, StatusBarGoesWhenTheRunStops) {
  RunWorld w;
  w.during_delay(4, [&] { request_stop(w.ctx); });
  start_generation(w.ctx);
  EXPECT_FALSE(w.ui.progress.empty());
  EXPECT_FALSE(w.ui.progress_shown);
  EXPECT_TRUE(w.log().ends_with(kStopped)) << w.log();
}

}  // namespace
}  // namespace pagloom::testing
