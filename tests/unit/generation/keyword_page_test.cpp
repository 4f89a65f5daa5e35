/*
 * Tests two steps of making a keyword page. `cut_product_details` finds an item's listing in a
 * marketplace page by its id and reads the picture address, page address, price and sales from it.
 * `build_keyword_page` fills the head, loop and tail code of a template with the current keyword
 * and the working list's products, then writes the result as the keyword's ".htm" file in the
 * template folder. `PageWorld` pairs each list row with the marketplace answer that a search for
 * its title returns. The tests pin the log lines, the requests, the two delays made per product,
 * what a stop request does, and which file names are refused before any write.
 */
#include "generation/keyword_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_context.h"
#include "text/address.h"
#include "unit/generation/editor_inputs.h"
#include "unit/generation/generation_pages.h"
#include "web/web.h"

namespace pagloom::testing {
namespace {

// The list whose rows hold id, title and merchant in columns 0 to 2; each row is one product for
// the loop.
constexpr auto kList = kWorkingList;
// The log text of a failed page write; the stop tests check that a stop never produces it.
constexpr std::string_view kFailed = "添加失败，请按正确方法操作\r\n";

// ---- cutting a listing and its details out of the marketplace page ----

struct CutCase {
  const char* name;
  Text page;
  // Matched as a whole id: the cases show that "4" is neither found inside "41" nor taken from an
  // earlier listing of item 41.
  Text item_id;
  std::optional<ProductDetails> expected;  // nullopt: the page does not list the item
};

class CutDetails : public ::testing::TestWithParam<CutCase> {};

// Presence is compared first, and a nullopt result ends the test. Otherwise each detail is
// compared on its own, so a failure names the field.
TEST_P(CutDetails, ReadsTheListingOfTheItem) {
  const std::optional<ProductDetails> d = cut_product_details(GetParam().page, GetParam().item_id);
  const std::optional<ProductDetails>& expected = GetParam().expected;
  ASSERT_EQ(d.has_value(), expected.has_value());
  if (!d) return;
  EXPECT_EQ(d->picture_address, expected->picture_address);
  EXPECT_EQ(d->page_address, expected->page_address);
  EXPECT_EQ(d->price, expected->price);
  EXPECT_EQ(d->sales, expected->sales);
}

// Pages are concatenations of these listings, so a case controls their order. The marker text
// removed in the last two cases shows where a listing ends and where the picture address ends.
const Text kFirst = market_listing("41", "http://img/41", "http://item/41", "1.00", "7");
const Text kSecond = market_listing("42", "http://img/42", "http://item/42", "12.50", "88");
const Text kShortId = market_listing("4", "http://img/4", "http://item/4", "2", "3");
const ProductDetails kFirstDetails{"http://img/41", "http://item/41", "1.00", "7"};
const ProductDetails kSecondDetails{"http://img/42", "http://item/42", "12.50", "88"};
const ProductDetails kShortIdDetails{"http://img/4", "http://item/4", "2", "3"};

// A found listing with no end marker gives all four details empty rather than nullopt. A missing
// picture end marker empties only the picture address.
INSTANTIATE_TEST_SUITE_P(
    Cases, CutDetails,
    ::testing::Values(
        CutCase{"SecondListing", kFirst + kSecond, "42", kSecondDetails},
        CutCase{"EmptyPage", "", "42", std::nullopt},
        // A verification page or any other page without the listing.
        CutCase{"AbsentIdIsNotListed", "<p>" + kSecond, "99", std::nullopt},
        CutCase{"EmptyIdIsNotListed", kFirst + kSecond, "", std::nullopt},
        // "nid=\"41\"" does not open the listing of item 4.
        CutCase{"LongerIdEarlierIsNotTaken", kFirst + kShortId, "4", kShortIdDetails},
        CutCase{"OnlyLongerIdIsNotListed", kFirst + kSecond, "4", std::nullopt},
        CutCase{"NoListingEndGivesNothing", text_replace(kFirst, "如实描述", ""), "41", ProductDetails{}},
        CutCase{"MissingDetailEndMarkerEmptiesOnlyThatDetail", text_replace(kSecond, "_210x210", ""), "42",
                ProductDetails{"", "http://item/42", "12.50", "88"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- building and writing the page ----

class PageWorld : public FakeWorld {
 public:
  std::map<std::string, Text> market;  // by wire address

  // The head keeps its title placeholder unfilled in every expected page, so a product value never
  // reaches the head. The folder and template name "T" make `page_file` paths line up.
  PageWorld() {
    files.add_folder("/run/单页生成/模板/T");
    ui.texts[kTemplateNameBox] = "T";
    ui.texts[kHeadBox] = "<h1>[#关键词#]</h1>[#商品标题#]";
    ui.texts[kLoopBox] = "[#商品排名#]:[#商品标题#];";
    ui.texts[kTailBox] = "<p>[#关键词#]</p>";
    ctx.state.current_keyword = "kw";
    // Every request is answered as successful. An address with no listing gets the empty text that
    // `operator[]` inserts, which lists nothing.
    http.handler = [this](const HttpRequest& r) { return FakeHttp::ok(market[r.url]); };
  }

  void add_product(const Text& id, const Text& title, const Text& merchant, const Text& listing) {
    const int row = ui.insert_row(kList);
    ui.set_cell(kList, row, 0, id);
    ui.set_cell(kList, row, 1, title);
    ui.set_cell(kList, row, 2, merchant);
    market["http://market.test/search?q=" + percent_encode_query_value(title)] = listing;
  }
  // Rows get ids "1", "2", … and titles "A", "B", …, each listed under its own id so every search
  // finds its item.
  void add_products(int n) {
    for (int i = 0; i < n; ++i) {
      const Text id = std::to_string(i + 1);
      add_product(id, Text(1, static_cast<char>('A' + i)), "m",
                  market_listing(id, "http://p", "http://u", "1", "0"));
    }
  }
  Text page_file(std::string_view keyword) const {
    return without_record(files.content(text_concat("/run/单页生成/模板/T/", keyword, ".htm")));
  }
};

TEST(KeywordPage, FillsEveryPlaceholderInOrderAndOverwritesThePage) {
  PageWorld w;
  // The loop holds every product placeholder, and rank appears twice; the expected output shows
  // both rank placeholders filled with the same number.
  w.ui.texts[kLoopBox] =
      "<li>[#商品排名#].[#商品标题#]|[#卖家昵称#]|[#商品价格#]|[#商品销售量#]|[#商品图片地址#]|[#商品网址#]|"
      "[#关键词#]|[#商品排名#]</li>";
  // A value holding a later placeholder gets it filled; an earlier one stays.
  w.add_product("11", "红帽[#商品价格#]", "王[#商品标题#]",
                market_listing("11", "http://img/11", "http://item/11", "9.90", "88"));
  w.add_product("22", "B", "m", market_listing("22", "http://img/22", "http://item/22", "1", "0"));
  w.ui.texts[kProductCountBox] = "2";
  // The file already holds a longer page. The exact match below shows the new page replaces it
  // entirely, with none of the old bytes left at the end.
  w.files.add_file("/run/单页生成/模板/T/kw.htm", "old page that is longer than the new one");

  build_keyword_page(w.ctx, editor_inputs(w.ui));

  EXPECT_EQ(w.page_file("kw"),
            "<h1>kw</h1>[#商品标题#]"
            "<li>1.红帽9.90|王[#商品标题#]|9.90|88|http://img/11|http://item/11|kw|1</li>"
            "<li>2.B|m|1|0|http://img/22|http://item/22|kw|2</li>"
            "<p>kw</p>");
  // Each product logs a start line and an end line, with its title as given, placeholder text
  // included.
  EXPECT_EQ(w.ui.text(kLogBox),
            "开始搜寻红帽[#商品价格#]的信息\r\n搜寻红帽[#商品价格#]完毕\r\n开始搜寻B的信息\r\n搜寻B完毕\r\n");
  ASSERT_EQ(w.http.requests.size(), 2u);
  EXPECT_EQ(w.http.requests[0].method, "POST");
  EXPECT_EQ(w.http.requests[0].url,
            "http://market.test/search?q=" + percent_encode_query_value("红帽[#商品价格#]"));
  EXPECT_EQ(w.http.requests[1].url, "http://market.test/search?q=B");
  // Two delays of 200 per product, four for two products.
  EXPECT_EQ(w.ui.delays, (std::vector<int>{200, 200, 200, 200}));
}

// Titles, shops, prices and addresses come from other sites' pages: in the
// page they stay text and web addresses, never markup or script.
TEST(KeywordPage, HostileFieldsAreMadeSafeForThePage) {
  PageWorld w;
  // Empty head and tail leave only the loop blocks in the page.
  w.ui.texts[kHeadBox] = "";
  w.ui.texts[kTailBox] = "";
  w.ui.texts[kLoopBox] =
      "<img src=\"[#商品图片地址#]\" alt=\"[#商品标题#]\"><a href=\"[#商品网址#]\">[#卖家昵称#]</a>"
      "[#商品价格#]|[#商品销售量#];";
  const Text hostile = "27\" 显示器 x\" onerror=\"alert(document.cookie)";
  w.add_product("1", hostile, "<b>店</b>&Co",
                market_listing("1", "http://img/1?a=1&b=\"", "javascript:alert(1)", "<i>9</i>", "5\"6"));
  w.add_product("2", "<script>alert(2)</script>帽", "m",
                market_listing("2", "data:image/png", "HTTPS://item/2", "1", "0"));
  w.ui.texts[kProductCountBox] = "2";

  build_keyword_page(w.ctx, editor_inputs(w.ui));

  // Quotes and "&" become entities, tags are removed, and an address that is not http or https
  // becomes empty, while "HTTPS" is accepted regardless of case.
  EXPECT_EQ(w.page_file("kw"),
            "<img src=\"http://img/1?a=1&amp;b=&quot;\" alt=\"27&quot; 显示器 x&quot; onerror=&quot;"
            "alert(document.cookie)\"><a href=\"\">店&amp;Co</a>9|5&quot;6;"
            "<img src=\"\" alt=\"alert(2)帽\"><a href=\"HTTPS://item/2\">m</a>1|0;");
  // The log names a product by its title as given, not as escaped for the page.
  const Text log = w.ui.text(kLogBox);
  EXPECT_NE(log.find(text_concat("商品\"", hostile, "\"的商品网址不是http或https网址，已去掉\r\n")),
            Text::npos)
      << log;
  EXPECT_NE(log.find("商品\"<script>alert(2)</script>帽\"的图片地址不是http或https网址，已去掉\r\n"),
            Text::npos)
      << log;
}

struct CountCase {
  const char* name;
  Text count;
  Text blocks;  // with the loop code "[#商品排名#]:[#商品标题#];" over rows A and B
};

class ProductCount : public ::testing::TestWithParam<CountCase> {};

// Each block ends in one ";", so the count of ";" is the number of passes. Each pass makes one
// request and two delays.
TEST_P(ProductCount, MakesExactlyNPasses) {
  PageWorld w;
  w.add_products(2);
  w.ui.texts[kProductCountBox] = GetParam().count;
  build_keyword_page(w.ctx, editor_inputs(w.ui));
  EXPECT_EQ(w.page_file("kw"), "<h1>kw</h1>[#商品标题#]" + GetParam().blocks + "<p>kw</p>");
  const std::size_t passes =
      static_cast<std::size_t>(std::count(GetParam().blocks.begin(), GetParam().blocks.end(), ';'));
  EXPECT_EQ(w.http.requests.size(), passes);
  EXPECT_EQ(w.ui.delays, std::vector<int>(2 * passes, 200));
}

// The count is truncated to a whole number: "1.9" gives 1, while "3.9" gives 3 but stops at the
// two rows that exist. Zero, negative, empty or non-numeric counts make no pass, and a full-width
// digit counts like an ASCII one.
INSTANTIATE_TEST_SUITE_P(Cases, ProductCount,
                         ::testing::Values(CountCase{"Zero", "0", ""}, CountCase{"Negative", "-2", ""},
                                           CountCase{"NotANumber", "abc", ""}, CountCase{"Empty", "", ""},
                                           CountCase{"FractionTruncated", "1.9", "1:A;"},
                                           CountCase{"FullWidthDigit", "２", "1:A;2:B;"},
                                           // No request and no block for a row that does not exist.
                                           CountCase{"BeyondTheRows", "3.9", "1:A;2:B;"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeywordPage, StampsTheTimeItWasMadeInHeadLoopCodeAndTail) {
  PageWorld w;
  w.ui.texts[kHeadBox] = "<h1>[#关键词#]</h1><p>[#更新时间#]</p>";
  w.ui.texts[kLoopBox] = "[#商品标题#]@[#更新时间#];";
  w.ui.texts[kTailBox] = "<i>[#更新时间#]</i>";
  // A value that holds the placeholder's text is not taken for it.
  w.add_product("1", "A[#更新时间#]", "m", market_listing("1", "p", "u", "1", "0"));
  w.ui.texts[kProductCountBox] = "1";
  // The stamp prints month, day, hour and minute with two digits each.
  w.ui.now = {2027, 1, 2, 3, 4};
  build_keyword_page(w.ctx, editor_inputs(w.ui));
  EXPECT_EQ(w.page_file("kw"),
            "<h1>kw</h1><p>2027-01-02 03:04</p>A[#更新时间#]@2027-01-02 03:04;<i>2027-01-02 03:04</i>");
}

// B's answer lists only item 21, so B gets no card but still costs a request and an extra log
// line. C then takes rank 2 because ranks count cards, not rows.
TEST(KeywordPage, ProductNotListedOnTheMarketplaceGetsNoCardAndRanksStayDense) {
  PageWorld w;
  w.add_product("1", "A", "m", market_listing("1", "http://p", "http://u", "1", "0"));
  // The marketplace answered with a page that lists other items only.
  w.add_product("2", "B", "m",
                "<p>请输入验证码</p>" + market_listing("21", "http://p", "http://u", "1", "0"));
  w.add_product("3", "C", "m", market_listing("3", "http://p", "http://u", "1", "0"));
  w.ui.texts[kProductCountBox] = "3";

  const KeywordPageResult made = build_keyword_page(w.ctx, editor_inputs(w.ui));

  EXPECT_EQ(w.page_file("kw"), "<h1>kw</h1>[#商品标题#]1:A;2:C;<p>kw</p>");
  EXPECT_EQ(made.cards, 2);
  EXPECT_FALSE(made.stopped);
  EXPECT_TRUE(made.written);
  EXPECT_EQ(w.ui.text(kLogBox),
            "开始搜寻A的信息\r\n搜寻A完毕\r\n"
            "开始搜寻B的信息\r\n搜寻B完毕\r\n没有在淘宝搜索结果里找到B，已跳过\r\n"
            "开始搜寻C的信息\r\n搜寻C完毕\r\n");
  EXPECT_EQ(w.http.requests.size(), 3u);
}

// A stop during either delay of a product ends the loop after that product,
// and the page is still written.
class StopDuringProduct : public ::testing::TestWithParam<int> {};

TEST_P(StopDuringProduct, WritesTheProductsMadeSoFar) {
  PageWorld w;
  w.add_products(3);
  w.ui.texts[kProductCountBox] = "3";
  const int stop_at = GetParam();
  // `delays.size() - 1` is taken as the index of the delay in progress. Delays 0 and 1 belong to
  // product A, and 2 and 3 to B.
  w.ui.on_delay = [&](int) {
    if (static_cast<int>(w.ui.delays.size()) - 1 == stop_at) w.ctx.state.stop_requested = 1;
  };
  const KeywordPageResult made = build_keyword_page(w.ctx, editor_inputs(w.ui));
  // A stop during either delay of a product still lets that product's request and card finish, and
  // the next product never starts.
  const int cards = stop_at < 2 ? 1 : 2;
  EXPECT_EQ(w.page_file("kw"),
            "<h1>kw</h1>[#商品标题#]" + Text(stop_at < 2 ? "1:A;" : "1:A;2:B;") + "<p>kw</p>");
  // No marketplace request leaves after the stop.
  EXPECT_EQ(w.http.requests.size(), static_cast<std::size_t>(cards));
  EXPECT_EQ(made.cards, cards);
  EXPECT_TRUE(made.stopped);
  EXPECT_TRUE(made.written);
  EXPECT_EQ(w.ui.text(kLogBox).find(kFailed), std::string::npos);
}

// A page cut short never replaces the page that is there: the earlier page
// stays byte for byte and nothing is written.
TEST_P(StopDuringProduct, KeepsAnExistingPage) {
  PageWorld w;
  w.add_products(3);
  w.ui.texts[kProductCountBox] = "3";
  const Text earlier = "<h1>kw</h1>1:A;2:B;3:C;<p>kw</p>\r\n";
  w.files.add_file("/run/单页生成/模板/T/kw.htm", earlier);
  const int stop_at = GetParam();
  w.ui.on_delay = [&](int) {
    if (static_cast<int>(w.ui.delays.size()) - 1 == stop_at) w.ctx.state.stop_requested = 1;
  };
  const KeywordPageResult made = build_keyword_page(w.ctx, editor_inputs(w.ui));
  EXPECT_EQ(w.page_file("kw"), earlier);
  // No write is attempted at all, so the earlier file cannot be truncated.
  EXPECT_EQ(w.files.writes, 0);
  EXPECT_TRUE(made.stopped);
  EXPECT_TRUE(made.kept_existing);
  EXPECT_FALSE(made.written);
  EXPECT_EQ(w.ui.text(kLogBox).find(kFailed), std::string::npos);
}

TEST(KeywordPage, StopDuringTheLastProductLeavesThePageWhole) {
  PageWorld w;
  w.add_products(2);
  w.ui.texts[kProductCountBox] = "2";
  w.ui.on_delay = [&](int) {
    // The fourth delay is the last one of the last product. A stop that late finds no product
    // left, so the run does not count as stopped.
    if (w.ui.delays.size() == 4) w.ctx.state.stop_requested = 1;
  };
  const KeywordPageResult made = build_keyword_page(w.ctx, editor_inputs(w.ui));
  EXPECT_EQ(w.page_file("kw"), "<h1>kw</h1>[#商品标题#]1:A;2:B;<p>kw</p>");
  EXPECT_EQ(made.cards, 2);
  EXPECT_FALSE(made.stopped);
}

// Both delays of the first two of three products.
INSTANTIATE_TEST_SUITE_P(DelayIndex, StopDuringProduct, ::testing::Values(0, 1, 2, 3));

struct WriteCase {
  const char* name;
  Text template_name;
  Text keyword;
  Text written;    // path of the page file; empty when the write must fail
  bool attempted;  // whether the file system is asked to write at all
};

class PageFile : public ::testing::TestWithParam<WriteCase> {};

// The loop is empty and the count is zero, so no request is made and the page is head and tail
// only. Success leaves no delay and an empty log. A failure leaves no new file, one delay of 200
// and the failure log text.
TEST_P(PageFile, IsWrittenInsideItsTemplateFolderOrReportedAsFailed) {
  PageWorld w;
  w.files.read_only.insert("/run/单页生成/模板/T/locked.htm");
  w.ui.texts[kTemplateNameBox] = GetParam().template_name;
  w.ui.texts[kLoopBox] = "";
  w.ctx.state.current_keyword = GetParam().keyword;
  w.ui.texts[kProductCountBox] = "0";
  // Counted so that a failed write can be shown to add no file.
  const std::size_t files_before = w.files.files.size();

  build_keyword_page(w.ctx, editor_inputs(w.ui));

  EXPECT_EQ(w.files.writes, GetParam().attempted ? 1 : 0);
  if (GetParam().written.empty()) {
    EXPECT_EQ(w.files.files.size(), files_before);
    EXPECT_EQ(w.ui.delays, std::vector<int>{200});
    EXPECT_EQ(w.ui.text(kLogBox), kFailed);
  } else {
    EXPECT_TRUE(w.files.has_file(GetParam().written));
    EXPECT_TRUE(w.ui.delays.empty());
    EXPECT_EQ(w.ui.text(kLogBox), "");
  }
}

// The empty keyword is accepted and names ".htm". A missing folder or a read-only file fails only
// at the write. Separators, "." and "..", an empty template name, the template folder's own file
// names, and bytes that decode to a separator or end in a lead byte are all refused before any
// write.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageFile,
    ::testing::Values(WriteCase{"Plain", "T", "kw", "/run/单页生成/模板/T/kw.htm", true},
                      WriteCase{"GbkKeyword", "T", "红帽", "/run/单页生成/模板/T/红帽.htm", true},
                      WriteCase{"EmptyKeywordNamesDotHtm", "T", "", "/run/单页生成/模板/T/.htm", true},
                      WriteCase{"MissingTemplateFolder", "Gone", "kw", "", true},
                      WriteCase{"LockedFile", "T", "locked", "", true},
                      WriteCase{"KeywordWithSlash", "T", "x/kw", "", false},
                      WriteCase{"KeywordWithBackslash", "T", "..\\x\\kw", "", false},
                      WriteCase{"KeywordDot", "T", ".", "", false},
                      WriteCase{"KeywordDotDot", "T", "..", "", false},
                      WriteCase{"EmptyTemplateName", "", "kw", "", false},
                      WriteCase{"TemplateNameDotDot", "..", "kw", "", false},
                      WriteCase{"TemplateNameWithSeparator", "T/../x", "kw", "", false},
                      // The template's own files share the folder.
                      WriteCase{"KeywordOfTheTemplateFile", "T", "模板文件", "", false},
                      WriteCase{"KeywordOfThePreviewFile", "T", "效果预览", "", false},
                      WriteCase{"KeywordOfTheIndex", "T", "Index", "", false},
                      WriteCase{"KeywordOfTheIndexTemplate", "T", "索引模板", "", false},
                      WriteCase{"KeywordOfTheSitemap", "T", "sitemap", "", false},
                      // Decoded as the file system decodes: "€" then "/", U+FFFD then "/".
                      WriteCase{"KeywordEuroThenSlash", "T", "\x80/kw", "", false},
                      WriteCase{"TemplateNameInvalidPairThenSlash", "\xD2/..", "kw", "", false},
                      WriteCase{"KeywordEndingInALeadByte", "T", "kw\x81", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pagloom::testing
