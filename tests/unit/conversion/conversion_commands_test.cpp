// The conversion tab's commands over the fakes: login step, single and batch
// conversion, link-file import and saving the converted links.
#include "conversion/conversion_commands.h"

#include <gtest/gtest.h>

#include <optional>

#include "conversion/affiliate_export.h"
#include "fakes/fake_context.h"
#include "shell/shell_commands.h"

namespace pagloom {
namespace {

using testing::FakeHttp;
using testing::FakeWorld;
using testing::kExportPrefix;
using Rows = std::vector<std::vector<Text>>;
using Status = SheetRecords::Status;

// The login viewer shows this address. The fake HTTP handler treats a request to it as the login
// probe.
constexpr std::string_view kLoginPage = "http://member.test/home";

// ---- conversions ----

class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.ui.addresses[kLoginViewer] = Text(kLoginPage);
    // The product count starts at "20", so tests can check that a conversion never rewrites it.
    w.ui.texts[kProductCountBox] = "20";
    w.http.handler = [this](const HttpRequest& r) {
      if (r.url == kLoginPage) {
        // When probe_fails is set, the probe gets a 502 error page instead of either login state.
        if (probe_fails) return FakeHttp::ok("<html>错误</html>", 502);
        // The two probe bodies follow `logged_in`. Tests that set it false expect the
        // not-logged-in message, so the second body stands for a lost session.
        return FakeHttp::ok(logged_in ? "<a>退出</a>" : "<a>登录</a>");
      }
      // These flags change on the export request, so a probe made after the export sees the new
      // state while the probe made before it did not.
      if (session_ends_on_export) logged_in = false;
      if (probe_fails_after_export) probe_fails = true;
      // Any request that is not the probe gets export_body, including short-link requests that a
      // test has not routed elsewhere.
      return FakeHttp::ok(export_body);
    };
    w.spreadsheet.handler = [this](const Text&, const std::string&) {
      // What the window shows while the export is read.
      status_during = w.ui.text(kStatusLabel);
      // A label is kept for every read, so a batch of several requests records one label per
      // request.
      statuses_during.push_back(status_during);
      tabs_enabled_during = w.ui.is_enabled(kTopTabs);
      SheetRecords r;
      r.status = sheet_status;
      // `records`, when set, overrides every export. Otherwise the fake answers one record per id
      // in the latest export URL.
      r.records = records ? *records : records_for(last_export_ids());
      r.lossy_cells = lossy_cells;
      return r;
    };
  }

  // The ids of the latest export request.
  std::vector<Text> last_export_ids() const {
    // Only export requests count here, so probe and short-link requests in between do not shift
    // which URL is "last".
    const std::vector<Text> urls = export_urls();
    if (urls.empty()) return {};
    return text_split(std::string_view(urls.back()).substr(kExportPrefix.size()), ",");
  }

  // What the service exports for ids: a record per id, in reverse order (the
  // pairing by id must not rely on the order).
  static Rows records_for(const std::vector<Text>& ids) {
    // Record layout: id in field 0, title in field 2, link in field 4. With ids {"11","33"}, the
    // record for 33 comes first.
    Rows out;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
      out.push_back({*it, "", text_concat("标题", *it), "", text_concat("http://s.test/", *it)});
    return out;
  }

  // Requests are picked out by the export prefix. The login probe and short links are left out, so
  // tests can count exports alone.
  std::vector<Text> export_urls() const {
    std::vector<Text> urls;
    for (const auto& r : w.http.requests)
      if (r.url.starts_with(kExportPrefix)) urls.push_back(r.url);
    return urls;
  }

  FakeWorld w;
  // Each test sets these fields before the command runs; both fake handlers read them on every
  // call.
  bool logged_in = true;
  bool session_ends_on_export = false;    // the export request finds the session over
  bool probe_fails_after_export = false;  // from the export on, the login probe answers an error
  bool probe_fails = false;
  std::string export_body = "XLS";
  Status sheet_status = Status::Ok;
  std::optional<Rows> records;  // what every export gives instead of records_for
  int lossy_cells = 0;
  Text status_during;
  std::vector<Text> statuses_during;
  bool tabs_enabled_during = true;
};

TEST_F(ConversionTest, NotLoggedInRestoresTheLoginButtonAndChangesNothingElse) {
  // The probe now answers the logged-out page, and the login button starts in the state a
  // successful login left.
  logged_in = false;
  w.ui.texts[kLoginButton] = "登陆成功";  // from a login that has since ended
  w.ui.disabled[kLoginButton] = true;
  w.ui.texts[kSingleLinkBox] = "123";
  w.ui.list_views[kLinkList].rows = {{"123", "t"}};
  w.ui.list_views[kConvertedList].rows = {{"old", "t"}};
  // Both commands run against the same lists. The messages are cleared before each, so each must
  // show exactly the login message.
  for (auto command : {convert_single, convert_batch}) {
    w.ui.messages.clear();
    command(w.ctx);
    EXPECT_EQ(w.ui.messages, std::vector<Text>{"请到单页生成菜单，登陆阿里妈妈。"});
  }
  EXPECT_TRUE(export_urls().empty());
  EXPECT_EQ(w.ui.text(kLoginButton), "登陆阿里妈妈");
  EXPECT_TRUE(w.ui.is_enabled(kLoginButton));
  EXPECT_EQ(w.ui.text(kProductCountBox), "20");
  EXPECT_EQ(w.ui.rows(kConvertedList, 2), (Rows{{"old", "t"}}));
}

// The id comes from the id= parameter; the spm parameter after it does not reach the export.
TEST_F(ConversionTest, SingleShowsTheAffiliateLinkAndLeavesGenerationInputsAlone) {
  w.ui.texts[kSingleLinkBox] = "http://item.test/item.htm?id=123&spm=a1";
  w.ui.list_views[kResultList].rows = {{"1", "stale"}};
  w.ui.list_views[kWorkingList].rows = {{"9", "a run's product", "shop"}};
  convert_single(w.ctx);

  EXPECT_EQ(export_urls(), std::vector<Text>{text_concat(kExportPrefix, "123")});
  // The stale row is replaced, not added to. The new row is numbered 1 and holds the export's
  // title and link.
  EXPECT_EQ(w.ui.rows(kResultList, 3), (Rows{{"1", "标题123", "http://s.test/123"}}));
  // The working list and the product count belong to page generation.
  EXPECT_EQ(w.ui.rows(kWorkingList, 3), (Rows{{"9", "a run's product", "shop"}}));
  EXPECT_EQ(w.ui.text(kProductCountBox), "20");
  EXPECT_EQ(status_during, "正在转换中。。。");
  EXPECT_EQ(w.ui.text(kSingleResultBox), "http://s.test/123");
  EXPECT_EQ(w.ui.text(kStatusLabel), "转换完成");
  EXPECT_TRUE(w.ui.sleeps.empty());
  // The probe succeeded, so the login button keeps the text and disabled state of a successful
  // login.
  EXPECT_EQ(w.ui.text(kLoginButton), "登陆成功");
  EXPECT_FALSE(w.ui.is_enabled(kLoginButton));
  EXPECT_TRUE(w.ui.messages.empty());
}

TEST_F(ConversionTest, SingleGivesAShareTextBackWithItsLinkReplaced) {
  // The link is written with an HTML entity for '&'. The id 88 is still found, and only the link
  // part of the text is swapped.
  w.ui.texts[kSingleLinkBox] =
      "【淘宝】好物 https://item.taobao.com/item.htm?id=88&amp;spm=1 点击链接直接打开";
  convert_single(w.ctx);
  EXPECT_EQ(export_urls(), std::vector<Text>{text_concat(kExportPrefix, "88")});
  EXPECT_EQ(w.ui.text(kSingleResultBox), "【淘宝】好物 http://s.test/88 点击链接直接打开");
}

// Every link of a text in one export, each replaced where it stands; a link
// given twice is sent once; one that fails stays as it was and is named.
TEST_F(ConversionTest, TextComesBackWholeWithEveryLinkReplaced) {
  // Id 11 appears twice, once followed by a '.', and id 22 comes from a mobile-style path. The
  // shop address has no id, so it is requested as a short link; the fake answers it with the
  // export body, in which no item is found.
  w.ui.texts[kSingleLinkBox] =
      "今日好物：①https://item.taobao.com/item.htm?id=11&spm=x，②http://a.m.taobao.com/i22.htm（包邮）\r\n"
      "③https://item.taobao.com/item.htm?id=11. 店铺 https://shop.test/ 看看";
  convert_single(w.ctx);
  // The ids are sent once each, in the order they are first seen.
  EXPECT_EQ(export_urls(), std::vector<Text>{text_concat(kExportPrefix, "11,22")});
  EXPECT_EQ(w.ui.text(kSingleResultBox),
            "今日好物：①http://s.test/11，②http://s.test/22（包邮）\r\n"
            "③http://s.test/11. 店铺 https://shop.test/ 看看");
  EXPECT_EQ(w.ui.messages,
            std::vector<Text>{"有1个链接没有转换，保留原样：\r\nhttps://shop.test/（短链接解析失败）"});
  EXPECT_EQ(w.ui.text(kProductCountBox), "20");
}

TEST_F(ConversionTest, TextWhoseExportNamesOtherItemsConvertsNothing) {
  // Neither record is usable. Id 11 has no record at all, and 22's link is empty. Each gets its
  // own reason in the message.
  records = Rows{{"10", "", "t", "", "http://s.test/10"}, {"22", "", "t", "", ""}};
  w.ui.texts[kSingleLinkBox] = "买 http://x.test/?id=11 和 http://x.test/?id=22 吧";
  w.ui.texts[kSingleResultBox] = "previous";
  convert_single(w.ctx);
  EXPECT_EQ(export_urls().size(), 1u);
  // When nothing in a text converts, the previous result is cleared rather than left showing.
  EXPECT_EQ(w.ui.text(kSingleResultBox), "");
  EXPECT_EQ(w.ui.messages, std::vector<Text>{"文字里的2个链接都没有转换：\r\n"
                                             "http://x.test/?id=11（导出的表格里没有这个商品）\r\n"
                                             "http://x.test/?id=22（导出的推广链接是空的或不是网址）"});
}

TEST_F(ConversionTest, SingleWithoutInputAsksForALink) {
  w.ui.texts[kSingleResultBox] = "previous";
  // With an empty input box the command stops before any export but after the login probe, and it
  // clears the previous result.
  convert_single(w.ctx);
  EXPECT_EQ(w.ui.messages, std::vector<Text>{"请输入要转换的淘宝链接"});
  EXPECT_TRUE(export_urls().empty());
  EXPECT_EQ(w.ui.text(kSingleResultBox), "");
  EXPECT_EQ(w.ui.text(kLoginButton), "登陆成功");  // the login step came first
}

// A refused link sends nothing and clears the previous result.
TEST_F(ConversionTest, SingleRefusalsClearTheResult) {
  // Three refusals, none of which exports. Blank input has no id. "userid=7" is not taken as id=,
  // so the address is tried as a short link and the fake's page holds no item. The text between
  // the two currency marks is refused before any request.
  const std::vector<std::pair<Text, Text>> cases = {
      {"   ",
       "这个链接里找不到商品ID，无法转换。请输入带有“id=商品编号”的淘宝商品链接，或者直接输入商品编号。"},
      {"http://item.test/item.htm?userid=7",
       "短链接解析失败：打开这个链接没有找到商品ID。请在浏览器里打开它，复制商品链接后再转换。"},
      {"复制这条信息￥AbCd1234Ef￥，打开手机淘宝即可看到",
       "这是淘口令，不是链接：请在手机淘宝里打开它，复制商品链接后再转换。"},
  };
  for (const auto& [input, message] : cases) {
    w.ui.messages.clear();
    w.ui.texts[kSingleLinkBox] = input;
    w.ui.texts[kSingleResultBox] = "previous";
    convert_single(w.ctx);
    EXPECT_EQ(w.ui.messages, std::vector<Text>{message}) << input;
    EXPECT_EQ(w.ui.text(kSingleResultBox), "") << input;
  }
  EXPECT_TRUE(export_urls().empty());
}

// A short link whose request failed says why, apart from a page that
// holds no item; an address that names the item is enough, whatever its page.
TEST_F(ConversionTest, SingleShortLinkThatFailsSaysWhy) {
  // Each case gives the short link's HTTP answer. The expected message is empty when the link
  // should convert.
  struct Case {
    const char* what;
    HttpResponse answer;
    Text message;  // empty: converted
  };
  HttpResponse cut = FakeHttp::ok("<html>part");
  // A response marked incomplete must be reported as cut off, even though it has a status and a
  // body.
  cut.complete = false;
  cut.broke = HttpBreak::Incomplete;
  HttpResponse item_page_failed = FakeHttp::ok("<html>错误</html>", 502);
  // The page itself failed with 502, but its final address carries id=77. That is enough to
  // convert.
  item_page_failed.final_url = "http://item.test/item.htm?id=77";
  const Text kWhy = "：请稍后再试，或在浏览器里打开它，复制商品链接后再转换。";
  const Case cases[] = {
      {"error status", FakeHttp::ok("<html>错误</html>", 500),
       text_concat("短链接解析失败（HTTP 500）", kWhy)},
      {"cut body", cut, text_concat("短链接解析失败（响应不完整）", kWhy)},
      {"login form", FakeHttp::ok("<form><input type=\"password\"></form>"),
       text_concat("短链接解析失败（返回了登录页面）", kWhy)},
      {"page without an item", FakeHttp::ok("<html>活动页</html>"),
       "短链接解析失败：打开这个链接没有找到商品ID。请在浏览器里打开它，复制商品链接后再转换。"},
      {"item page failed", item_page_failed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.ui.messages.clear();
    // The handler is replaced for each case. It captures `c` by reference, which stays valid
    // because the handler is used only within the same loop pass.
    w.http.handler = [this, &c](const HttpRequest& r) {
      if (r.url == kLoginPage) return FakeHttp::ok("<a>退出</a>");
      if (r.url.starts_with("http://short.test/")) return c.answer;
      return FakeHttp::ok("XLS");
    };
    w.ui.texts[kSingleLinkBox] = "http://short.test/h.X";
    convert_single(w.ctx);
    if (c.message.empty()) {
      EXPECT_EQ(w.ui.text(kSingleResultBox), "http://s.test/77");
      EXPECT_TRUE(w.ui.messages.empty());
    } else {
      EXPECT_EQ(w.ui.messages, std::vector<Text>{c.message});
    }
  }
}

TEST_F(ConversionTest, SingleSaysHowManyCellsLostCharacters) {
  // Two lossy cells still allow the conversion. The count is reported in a message after the
  // result is shown.
  lossy_cells = 2;
  w.ui.texts[kSingleLinkBox] = "123";
  convert_single(w.ctx);
  EXPECT_EQ(w.ui.text(kSingleResultBox), "http://s.test/123");
  EXPECT_EQ(w.ui.messages,
            std::vector<Text>{"导出表格里有2个单元格含有GBK无法显示的字符，这些字符显示为“?”。"});
}

// Only the record that names the id sent converts it, and only with a
// usable link.
struct RecordCase {
  // Each case gives the records the export answers and the result the single box should then show.
  const char* name;
  Rows records;
  Text link;     // in 编辑框10
  Text message;  // empty: none
};

// Each test instance runs the shared ConversionTest setup with the records of one RecordCase.
class SingleRecord : public ConversionTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(SingleRecord, UsesOnlyTheRecordOfTheIdSent) {
  // `records` replaces the answer for every export, whatever id was sent.
  records = GetParam().records;
  w.ui.texts[kSingleLinkBox] = "http://item.test/item.htm?id=123";
  w.ui.texts[kSingleResultBox] = "previous";
  convert_single(w.ctx);
  EXPECT_EQ(w.ui.text(kSingleResultBox), GetParam().link);
  EXPECT_EQ(w.ui.messages,
            GetParam().message.empty() ? std::vector<Text>{} : std::vector<Text>{GetParam().message});
  EXPECT_EQ(w.ui.text(kLoginButton), "登陆成功");
}

// The message when no record has the id sent.
constexpr std::string_view kNotInExport = "导出的表格里没有这个商品，无法转换";
// The message when the id's record exists but its link cannot be used.
constexpr std::string_view kNoLink = "没有转换：导出的表格里这个商品的推广链接是空的或不是网址。";

// Records are matched by id, not position, as AnotherItemFirst shows. "123.00000000" matches id
// 123 through the zero-fraction rule. A link must be a usable web address: empty, a script
// address, a bare scheme and a number are all refused. A later record of the same id is used when
// an earlier one is not usable.
INSTANTIATE_TEST_SUITE_P(
    Records, SingleRecord,
    ::testing::Values(
        RecordCase{"AnotherItemOnly", {{"10", "", "t", "", "http://s.test/10"}}, "", Text(kNotInExport)},
        RecordCase{"AnotherItemFirst",
                   {{"10", "", "t", "", "http://s.test/10"}, {"123", "", "t", "", "http://s.test/123"}},
                   "http://s.test/123",
                   ""},
        RecordCase{
            "NumberCell", {{"123.00000000", "", "t", "", "http://s.test/123"}}, "http://s.test/123", ""},
        RecordCase{"EmptyLink", {{"123", "", "t", "", ""}}, "", Text(kNoLink)},
        RecordCase{"ScriptAddress", {{"123", "", "t", "", "javascript:alert(1)"}}, "", Text(kNoLink)},
        RecordCase{"SchemeOnly", {{"123", "", "t", "", "https://"}}, "", Text(kNoLink)},
        RecordCase{"PriceInLinkColumn", {{"123", "", "t", "", "12.00000000"}}, "", Text(kNoLink)},
        RecordCase{"UsableSecondRecordOfTheId",
                   {{"123", "", "t", "", ""}, {"123", "", "t", "", "https://s.test/ok"}},
                   "https://s.test/ok",
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConversionTest, BatchMarksRowsWithoutAUsableRecord) {
  // Ids 1 to 4 are sent. Record 1 converts. Records 2 and 3 exist but have no usable link, so they
  // are marked 没有转换. Id 4 is missing from the export, so it is marked 未转换. Record 5 was never
  // asked for and is ignored.
  w.ui.list_views[kLinkList].rows = {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}};
  records = Rows{{"1", "", "t1", "", "http://s.test/1"},
                 {"2", "", "t2", "", ""},
                 {"3", "", "t3", "", "javascript:void(0)"},
                 {"5", "", "t5", "", "http://s.test/5"}};
  convert_batch(w.ctx);
  EXPECT_EQ(
      w.ui.rows(kLinkList, 3),
      (Rows{{"1", "a", "已转换"}, {"2", "b", "没有转换"}, {"3", "c", "没有转换"}, {"4", "d", "未转换"}}));
  // Converted-list rows hold the link, the title and the status. A row that did not convert keeps
  // its title with an empty link.
  EXPECT_EQ(w.ui.rows(kConvertedList, 3), (Rows{{"http://s.test/1", "a", "已转换"},
                                                {"", "b", "没有转换"},
                                                {"", "c", "没有转换"},
                                                {"", "d", "未转换"}}));
  // The summary counts each status separately. The failed links are named in list order.
  EXPECT_EQ(w.ui.messages, std::vector<Text>{"共4个链接，已转换1个，未转换1个，没有转换2个。\r\n"
                                             "没有转换的链接：\r\n2\r\n3\r\n4"});
}

// A request that fails after another gave records: the converted rows
// stay, and the message says why the others were not converted.
TEST_F(ConversionTest, BatchSaysWhyALaterRequestFailed) {
  Rows links;
  // 31 ids make two requests: 30 ids, then 1.
  for (int i = 0; i < 31; ++i) links.push_back({number_to_text(1000 + i), ""});
  w.ui.list_views[kLinkList].rows = links;
  // The base handler is copied before it is replaced, so every request other than the second
  // export still gets the usual answer.
  w.http.handler = [this, inner = w.http.handler](const HttpRequest& r) {
    // The fake records a request before it calls the handler, so during the second export request
    // export_urls() already holds 2 URLs.
    if (export_urls().size() == 2 && r.url.starts_with(kExportPrefix))
      return FakeHttp::ok("<html>500</html>");
    return inner(r);
  };
  w.spreadsheet.handler = [this, inner = w.spreadsheet.handler](const Text& path, const std::string& sheet) {
    // The second export's file cannot be opened, as with the page body above.
    if (export_urls().size() == 2) return SheetRecords{SheetRecords::Status::CannotOpen, {}, 0};
    return inner(path, sheet);
  };
  convert_batch(w.ctx);
  // All 31 links get a converted-list row. The first 30 are converted, and row 30 keeps the 未转换
  // status.
  EXPECT_EQ(w.ui.row_count(kConvertedList), 31);
  EXPECT_EQ(w.ui.cell(kLinkList, 30, 2), "未转换");
  EXPECT_EQ(w.ui.cell(kConvertedList, 30, 2), "未转换");
  ASSERT_EQ(w.ui.messages.size(), 1u);
  EXPECT_EQ(text_find(w.ui.messages[0],
                      "部分链接没有转换：阿里妈妈的导出失败，返回的是网页而不是导出表格，请稍后再试。\r\n"
                      "共31个链接，已转换30个，未转换1个。"),
            1);
  EXPECT_EQ(w.ui.text(kLoginButton), "登陆成功");
}

// ---- short links ----

constexpr std::string_view kRedirecting = "https://short.test/h.Redirect?tk=1";
// This address stays where it is; its item address appears only inside a script in the page body.
constexpr std::string_view kPage = "https://short.test/h.Page";
// This address answers 404, so resolving it fails.
constexpr std::string_view kBroken = "https://short.test/h.Broken";

class ShortLinkTest : public ConversionTest {
 protected:
  void SetUp() override {
    ConversionTest::SetUp();
    // The base handler is kept to answer the login probe and the exports.
    auto answer_export = w.http.handler;
    w.http.handler = [answer_export](const HttpRequest& r) {
      HttpResponse response = FakeHttp::ok("<html>...</html>");
      if (r.url == kRedirecting) {
        // The final address after redirects carries id=501. The response body does not matter
        // here.
        response.final_url = "https://item.taobao.com/item.htm?id=501&ali_trackid=2";
      } else if (r.url == kPage) {
        response.final_url = r.url;
        // The page does not redirect. Id 502 is found in the item address written inside the
        // page's script.
        response.body =
            text_to_bytes("<script>var url = 'https://item.taobao.com/item.htm?id=502';</script>");
      } else if (r.url == kBroken) {
        response = FakeHttp::ok("<p>404</p>", 404);
      } else {
        return answer_export(r);
      }
      return response;
    };
  }
  // Short links are picked out by their host, so the login probe and export requests are left out.
  std::vector<HttpRequest> short_link_requests() const {
    std::vector<HttpRequest> found;
    for (const auto& r : w.http.requests)
      if (r.url.find("short.test") != std::string::npos) found.push_back(r);
    return found;
  }
};

// A short link inside share text is fetched once, with GET. The id comes from the address the
// redirects end at, and the text around the link is kept.
TEST_F(ShortLinkTest, SingleResolvesThroughOneGetFollowingFiveRedirects) {
  w.ui.texts[kSingleLinkBox] = text_concat("【淘宝】 ", kRedirecting, " 点击链接直接打开");
  convert_single(w.ctx);
  const auto requests = short_link_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].max_redirects, 5);
  EXPECT_EQ(export_urls(), std::vector<Text>{text_concat(kExportPrefix, "501")});
  EXPECT_EQ(w.ui.text(kSingleResultBox), "【淘宝】 http://s.test/501 点击链接直接打开");
}

TEST_F(ShortLinkTest, BatchResolvesEachShortLinkAndMarksEveryRow) {
  w.ui.list_views[kLinkList].rows = {{Text(kPage), "页面"},
                                     {"http://item.test/i.htm?id=11", "直接"},
                                     {Text(kBroken), "坏的"},
                                     {"随便写的字", "无"},
                                     {Text(kRedirecting), "跳转"}};
  std::vector<Text> labels;
  // The status label is recorded at every request. labels[0] belongs to the login probe, so short
  // link k's label is labels[k].
  w.http.handler = [this, inner = w.http.handler, &labels](const HttpRequest& r) {
    labels.push_back(w.ui.text(kStatusLabel));
    return inner(r);
  };
  convert_batch(w.ctx);

  EXPECT_EQ(short_link_requests().size(), 3u);
  EXPECT_EQ(labels[1], "正在解析短链接 1/3");  // after the login probe
  EXPECT_EQ(labels[3], "正在解析短链接 3/3");
  // The three ids go out in one export, in link-list order: 502 from the page, 11 given directly,
  // 501 from the redirect.
  EXPECT_EQ(export_urls(), std::vector<Text>{text_concat(kExportPrefix, "502,11,501")});
  EXPECT_EQ(w.ui.rows(kLinkList, 3), (Rows{{Text(kPage), "页面", "已转换"},
                                           {"http://item.test/i.htm?id=11", "直接", "已转换"},
                                           {Text(kBroken), "坏的", "短链接解析失败"},
                                           {"随便写的字", "无", "找不到商品ID"},
                                           {Text(kRedirecting), "跳转", "已转换"}}));
  // One row per link, with the title it came with.
  EXPECT_EQ(w.ui.rows(kConvertedList, 3), (Rows{{"http://s.test/502", "页面", "已转换"},
                                                {"http://s.test/11", "直接", "已转换"},
                                                {"", "坏的", "短链接解析失败"},
                                                {"", "无", "找不到商品ID"},
                                                {"http://s.test/501", "跳转", "已转换"}}));
  EXPECT_EQ(w.ui.messages,
            std::vector<Text>{text_concat("共5个链接，已转换3个，找不到商品ID1个，短链接解析失败1个。\r\n"
                                          "没有转换的链接：\r\n",
                                          kBroken, "\r\n随便写的字")});
}

// Every way a conversion gives no rows, and what the user is told.
struct NothingCase {
  // Each case combines a download body, a reader status and whether the export file can be
  // written, with the message the user must see.
  const char* name;
  std::string body;
  Status status;
  bool writable;
  Text message;
  bool session_lost = false;  // the login probe finds the session over after the export
  bool probe_fails = false;   // the login probe answers an error after the export
};

class NothingConverted : public ConversionTest, public ::testing::WithParamInterface<NothingCase> {
 protected:
  void arrange() {
    // `records` is set to an empty Rows, so even a reader answering Ok yields no records and every
    // case converts nothing.
    export_body = GetParam().body;
    sheet_status = GetParam().status;
    records = Rows{};
    session_ends_on_export = GetParam().session_lost;
    probe_fails_after_export = GetParam().probe_fails;
    // Marking the export path read-only makes every write of the downloaded file fail.
    if (!GetParam().writable) w.files.read_only.insert("/run/ce.xls");
  }
  // Only a probe that finds the session over makes 按钮2 the way back to
  // the login page; an error page leaves it as it is.
  void expect_login_button() {
    EXPECT_EQ(w.ui.text(kLoginButton), GetParam().session_lost ? "登陆阿里妈妈" : "登陆成功");
    EXPECT_EQ(w.ui.is_enabled(kLoginButton), GetParam().session_lost);
  }
};

TEST_P(NothingConverted, SingleEmptiesTheResultAndSaysWhy) {
  arrange();
  w.ui.texts[kSingleLinkBox] = "123";
  // The previous result must be cleared even though nothing replaces it.
  w.ui.texts[kSingleResultBox] = "previous";
  convert_single(w.ctx);
  EXPECT_EQ(w.ui.text(kSingleResultBox), "");
  EXPECT_EQ(w.ui.messages, std::vector<Text>{GetParam().message});
  expect_login_button();
}

TEST_P(NothingConverted, BatchLeavesTheConvertedListEmptyAndSaysWhy) {
  arrange();
  w.ui.list_views[kLinkList].rows = {{"1", "t1"}, {"http://x.test/?id=2", "t2"}};
  // The old converted row is replaced by one 未转换 row per link, each keeping its title.
  w.ui.list_views[kConvertedList].rows = {{"old", "t"}};
  convert_batch(w.ctx);
  EXPECT_EQ(w.ui.rows(kConvertedList, 3), (Rows{{"", "t1", "未转换"}, {"", "t2", "未转换"}}));
  EXPECT_EQ(w.ui.text(kStatusLabel), "转换完成");
  EXPECT_TRUE(w.ui.is_enabled(kTopTabs));
  EXPECT_EQ(w.ui.rows(kLinkList, 3), (Rows{{"1", "t1", "未转换"}, {"http://x.test/?id=2", "t2", "未转换"}}));
  // The batch message is the same reason the single conversion gives, followed by the counts and
  // the failed links.
  EXPECT_EQ(w.ui.messages, std::vector<Text>{text_concat(GetParam().message,
                                                         "\r\n共2个链接，已转换0个，未转换2个。\r\n"
                                                         "没有转换的链接：\r\n1\r\nhttp://x.test/?id=2")});
  expect_login_button();
}

// Each case ties a download body, a reader status and a write result to one message. Only
// LoginPage sets session_lost, so only it restores the login button.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, NothingConverted,
    ::testing::Values(
        NothingCase{"NoRecords", "XLS", Status::Ok, true,
                    "没有转换出任何链接：阿里妈妈导出的表格里没有商品，这些商品可能没有参加淘宝客推广。"},
        NothingCase{"NoResponse", "", Status::CannotOpen, true,
                    "没有转换出任何链接：没有收到阿里妈妈的导出文件，请检查网络后再试。"},
        NothingCase{"LoginPage", "<html>登录</html>", Status::CannotOpen, true,
                    "没有转换出任何链接：阿里妈妈的登陆已经失效，请到单页生成菜单重新登陆阿里妈妈。", true},
        NothingCase{"ErrorPage", "<html>500 Internal Server Error</html>", Status::CannotOpen, true,
                    "没有转换出任何链接：阿里妈妈的导出失败，返回的是网页而不是导出表格，请稍后再试。"},
        // A probe that fails says nothing of the session either.
        NothingCase{"ErrorPageAndFailedProbe", "<html>500 Internal Server Error</html>", Status::CannotOpen,
                    true, "没有转换出任何链接：阿里妈妈的导出失败，返回的是网页而不是导出表格，请稍后再试。",
                    false, true},
        NothingCase{"CutBody", "\xD0\xCF\x11\xE0", Status::Unreadable, true,
                    "没有转换出任何链接：阿里妈妈的导出失败，导出文件不完整或无法读取，请稍后再试。"},
        NothingCase{"NoSheet", "XLS", Status::NoSuchSheet, true,
                    "没有转换出任何链接：阿里妈妈的导出文件里没有Page1工作表。"},
        NothingCase{"NotWritable", "XLS", Status::Ok, false,
                    "没有转换出任何链接：无法在 /run 下写入导出文件ce.xls，请检查 /run 是否可以写入。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConversionTest, BatchConvertsEveryLinkWithAnIdInListOrder) {
  // The second link has no id. The fourth link's mobile path gives id 11 again.
  w.ui.list_views[kLinkList].rows = {{"http://item.test/i.htm?id=11&a=1", "裙子"},
                                     {"item.test/nothing.htm", "无"},
                                     {"33", "鞋"},
                                     {"https://a.m.taobao.com/i11.htm", "同一个"}};
  w.ui.list_views[kConvertedList].rows = {{"old", "old"}};
  convert_batch(w.ctx);

  // Id 11 is sent once even though two links carry it. The linkless row sends nothing.
  EXPECT_EQ(export_urls(), std::vector<Text>{text_concat(kExportPrefix, "11,33")});
  EXPECT_EQ(w.ui.row_count(kWorkingList), 0);
  EXPECT_EQ(w.ui.text(kProductCountBox), "20");
  // With a single request the label has no request counter. Compare "正在转换中 1/3" when there are
  // three requests.
  EXPECT_EQ(status_during, "正在转换中");
  // The tabs stay usable; the window locks the job buttons of both instead.
  EXPECT_TRUE(tabs_enabled_during);
  EXPECT_TRUE(w.ui.is_enabled(kTopTabs));
  EXPECT_EQ(w.ui.text(kStatusLabel), "转换完成");
  // The export answered 33 before 11; the converted list follows the links,
  // and the id given twice, sent once, converts both rows.
  EXPECT_EQ(w.ui.rows(kConvertedList, 3), (Rows{{"http://s.test/11", "裙子", "已转换"},
                                                {"", "无", "找不到商品ID"},
                                                {"http://s.test/33", "鞋", "已转换"},
                                                {"http://s.test/11", "同一个", "已转换"}}));
  EXPECT_EQ(w.ui.cell(kLinkList, 1, 2), "找不到商品ID");
  EXPECT_EQ(w.ui.messages, std::vector<Text>{"共4个链接，已转换3个，找不到商品ID1个。\r\n"
                                             "没有转换的链接：\r\nitem.test/nothing.htm"});
}

TEST_F(ConversionTest, BatchOfSixtyFiveIdsTakesThreeRequests) {
  Rows links;
  // Titles are the row indexes, so the row that fails can be spotted by its title "59".
  for (int i = 0; i < 65; ++i) links.push_back({number_to_text(1000 + i), number_to_text(i)});
  w.ui.list_views[kLinkList].rows = links;
  // The second request's export lacks its last id and reads one lossy cell.
  w.spreadsheet.handler = [this, inner = w.spreadsheet.handler](const Text& path, const std::string& sheet) {
    SheetRecords r = inner(path, sheet);
    if (export_urls().size() == 2) {
      // records_for answers in reverse order, so the first record of the second batch (ids 1030 to
      // 1059) is id 1059. That is the record erased here.
      r.records.erase(r.records.begin());
      r.lossy_cells = 1;
    }
    return r;
  };
  convert_batch(w.ctx);

  const auto urls = export_urls();
  ASSERT_EQ(urls.size(), 3u);
  std::vector<std::size_t> sizes;
  for (const Text& url : urls)
    sizes.push_back(text_split(std::string_view(url).substr(kExportPrefix.size()), ",").size());
  // 65 ids split into batches of 30, 30 and 5.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{30, 30, 5}));
  EXPECT_EQ(statuses_during, (std::vector<Text>{"正在转换中 1/3", "正在转换中 2/3", "正在转换中 3/3"}));
  EXPECT_EQ(w.ui.text(kProductCountBox), "20");
  EXPECT_TRUE(w.ui.sleeps.empty());
  ASSERT_EQ(w.ui.row_count(kConvertedList), 65);
  EXPECT_EQ(w.ui.cell(kConvertedList, 0, 0), "http://s.test/1000");
  EXPECT_EQ(w.ui.rows(kConvertedList, 3)[59], (std::vector<Text>{"", "59", "未转换"}));
  EXPECT_EQ(w.ui.cell(kConvertedList, 64, 0), "http://s.test/1064");
  EXPECT_EQ(w.ui.cell(kLinkList, 59, 2), "未转换");
  EXPECT_EQ(w.ui.cell(kLinkList, 60, 2), "已转换");
  // The batch also adds one result-list row for each converted link: 65 links minus 1059 gives 64
  // rows.
  EXPECT_EQ(w.ui.row_count(kResultList), 64);
  EXPECT_EQ(w.ui.messages,
            std::vector<Text>{"共65个链接，已转换64个，未转换1个。\r\n没有转换的链接：\r\n1059\r\n"
                              "导出表格里有1个单元格含有GBK无法显示的字符，这些字符显示为“?”。"});
}

TEST_F(ConversionTest, BatchNamesAtMostFiveFailedLinks) {
  Rows links = {{"1", "ok"}};
  // Seven links with no id follow one link that converts.
  for (int i = 0; i < 7; ++i) links.push_back({text_concat("bad", number_to_text(i)), ""});
  w.ui.list_views[kLinkList].rows = links;
  convert_batch(w.ctx);
  ASSERT_EQ(w.ui.messages.size(), 1u);
  // Only the first five failed links are named. An ellipsis stands for the other two.
  EXPECT_EQ(w.ui.messages[0],
            "共8个链接，已转换1个，找不到商品ID7个。\r\n没有转换的链接：\r\n"
            "bad0\r\nbad1\r\nbad2\r\nbad3\r\nbad4\r\n……");
}

TEST_F(ConversionTest, BatchWithoutAnyIdSendsNothingAndMarksEveryLink) {
  w.ui.list_views[kLinkList].rows = {{"http://a.test/?userid=1", "a"}, {"b", "b"}};
  // An empty HttpResponse stands for the short-link request that failed. The other link has no
  // address and no id, so it is not requested at all.
  w.http.handler = [inner = w.http.handler](const HttpRequest& r) {
    return r.url == "http://a.test/?userid=1" ? HttpResponse{} : inner(r);
  };
  w.ui.list_views[kConvertedList].rows = {{"old", "t"}};
  convert_batch(w.ctx);
  EXPECT_EQ(w.ui.messages, std::vector<Text>{"共2个链接，已转换0个，找不到商品ID1个，短链接解析失败1个。\r\n"
                                             "没有转换的链接：\r\nhttp://a.test/?userid=1\r\nb"});
  EXPECT_TRUE(export_urls().empty());
  // The old converted row is replaced even though no export was made.
  EXPECT_EQ(w.ui.rows(kConvertedList, 3), (Rows{{"", "a", "短链接解析失败"}, {"", "b", "找不到商品ID"}}));
  EXPECT_TRUE(w.ui.is_enabled(kTopTabs));
}

// "重试失败的链接" sends only the ids of the rows not converted and leaves
// the converted rows as they are.
TEST_F(ConversionTest, RetryConvertsOnlyTheRowsNotConverted) {
  // Row c has no id, so it is requested as a short link, finds no item and fails. Row 3's empty
  // title is filled from the export ("标题3").
  w.ui.list_views[kLinkList].rows = {{"1", "a"}, {"2", "b"}, {"http://x.test/nothing", "c"}, {"3", ""}};
  bool export_lacks_2 = true;
  // The flag is captured by reference, so clearing it before the retry changes what the export
  // answers.
  w.spreadsheet.handler = [this, &export_lacks_2, inner = w.spreadsheet.handler](const Text& path,
                                                                                 const std::string& sheet) {
    SheetRecords r = inner(path, sheet);
    if (export_lacks_2) std::erase_if(r.records, [](const auto& record) { return record[0] == "2"; });
    return r;
  };
  convert_batch(w.ctx);
  EXPECT_EQ(w.ui.rows(kConvertedList, 3), (Rows{{"http://s.test/1", "a", "已转换"},
                                                {"", "b", "未转换"},
                                                {"", "c", "短链接解析失败"},
                                                {"http://s.test/3", "标题3", "已转换"}}));

  export_lacks_2 = false;
  w.http.requests.clear();
  w.ui.messages.clear();
  // The retry takes both rows that did not convert, b and c. Only b has an id, so the export
  // carries "2". The message counts the two links retried, not the whole list.
  retry_failed_links(w.ctx);
  EXPECT_EQ(export_urls(), std::vector<Text>{text_concat(kExportPrefix, "2")});
  EXPECT_EQ(w.ui.rows(kConvertedList, 3), (Rows{{"http://s.test/1", "a", "已转换"},
                                                {"http://s.test/2", "b", "已转换"},
                                                {"", "c", "短链接解析失败"},
                                                {"http://s.test/3", "标题3", "已转换"}}));
  EXPECT_EQ(w.ui.cell(kLinkList, 1, 2), "已转换");
  EXPECT_EQ(w.ui.messages, std::vector<Text>{"重试2个链接，已转换1个，短链接解析失败1个。\r\n"
                                             "没有转换的链接：\r\nhttp://x.test/nothing"});

  // With every row converted there is nothing to retry.
  w.ui.list_views[kLinkList].rows.pop_back();
  w.ui.list_views[kLinkList].rows.erase(w.ui.list_views[kLinkList].rows.begin() + 2);
  w.ui.list_views[kConvertedList].rows.pop_back();
  w.ui.list_views[kConvertedList].rows.erase(w.ui.list_views[kConvertedList].rows.begin() + 2);
  w.http.requests.clear();
  w.ui.messages.clear();
  retry_failed_links(w.ctx);
  EXPECT_TRUE(export_urls().empty());
  EXPECT_EQ(w.ui.messages, std::vector<Text>{"没有需要重试的链接：每个链接都已转换。"});
}

// A stop asked for during a batch ends it before its next request: the
// first export's links stay converted, the rows not reached say "已停止" and
// can be retried. The stop comes while the first export is read, or while
// the second waits at a verification page (its ids were never answered).
struct StopCase {
  // `exports` is the number of export requests made before the stop takes effect.
  const char* name;
  bool at_verification;
  std::size_t exports;  // export requests made
};

class StopDuringExport : public ConversionTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopDuringExport, KeepsWhatWasConvertedAndMarksTheRestStopped) {
  Rows links;
  for (int i = 0; i < 65; ++i) links.push_back({number_to_text(1000 + i), ""});
  // 65 links split as 30, 30 and 5, so a stop after the first export leaves 35 rows stopped.
  w.ui.list_views[kLinkList].rows = links;
  if (GetParam().at_verification) {
    w.http.handler = [this, inner = w.http.handler](const HttpRequest& r) {
      // The second export gets a page holding the element the verification wait looks for.
      if (export_urls().size() == 2) return FakeHttp::ok("<div id=\"nc_1_n1z\"></div>");
      return inner(r);
    };
    // The stop is asked for from the delay hook, so it arrives while the command is waiting at the
    // verification page.
    w.ui.on_delay = [this](int) { request_stop(w.ctx); };  // 按钮停止 during the wait
  } else {
    w.spreadsheet.handler = [this, inner = w.spreadsheet.handler](const Text& path,
                                                                  const std::string& sheet) {
      // The stop comes inside the first read. Its records are still used, but the second request
      // is never made.
      request_stop(w.ctx);  // 按钮停止 clicked while the first export ran
      return inner(path, sheet);
    };
  }
  convert_batch(w.ctx);
  EXPECT_EQ(export_urls().size(), GetParam().exports);
  EXPECT_EQ(w.ui.cell(kConvertedList, 29, 2), "已转换");
  EXPECT_EQ(w.ui.cell(kConvertedList, 30, 2), "已停止");
  EXPECT_EQ(w.ui.cell(kLinkList, 64, 2), "已停止");
  EXPECT_EQ(w.ui.text(kStatusLabel), "转换已停止");
  // After a stop the progress bar is hidden, as after a normal end.
  EXPECT_FALSE(w.ui.progress_shown);
  ASSERT_EQ(w.ui.messages.size(), 1u);
  EXPECT_EQ(text_find(w.ui.messages[0],
                      "转换已停止，没有转换的链接可以重试。\r\n共65个链接，已转换30个，已停止35个。"),
            1)
      << w.ui.messages[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, StopDuringExport,
                         ::testing::Values(StopCase{"WhileAnExportIsRead", false, 1},
                                           StopCase{"WhileAnExportWaitsAtVerification", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// 按钮停止 during the second of four short links: the later ones are never
// requested, no export goes out, and every link not converted says so.
TEST_F(ConversionTest, StopLeavesLaterShortLinksUnrequested) {
  // The third link has a direct id. It is still marked stopped, because the stop comes before the
  // export is made.
  w.ui.list_views[kLinkList].rows = {{"http://short.test/1", "a"},
                                     {"http://short.test/2", "b"},
                                     {"http://item.test/i.htm?id=11", "c"},
                                     {"http://short.test/3", "d"},
                                     {"http://short.test/4", "e"}};
  int short_requests = 0;
  w.http.handler = [&, inner = w.http.handler](const HttpRequest& r) {
    if (r.url.find("short.test") == std::string::npos) return inner(r);
    // The stop is asked for inside the second short-link request. That request's answer still
    // comes back, but the later short links are not fetched.
    if (++short_requests == 2) request_stop(w.ctx);
    HttpResponse response = FakeHttp::ok("");
    // Each short link resolves to an item address with id "5" followed by its request number, for
    // example id=51 for the first.
    response.final_url = text_concat("http://item.test/i.htm?id=5", number_to_text(short_requests), "&x=1");
    return response;
  };
  convert_batch(w.ctx);
  EXPECT_EQ(short_requests, 2);
  EXPECT_TRUE(export_urls().empty());
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(w.ui.cell(kLinkList, row, 2), "已停止") << row;
    EXPECT_EQ(w.ui.cell(kConvertedList, row, 2), "已停止") << row;
  }
  ASSERT_EQ(w.ui.messages.size(), 1u);
  EXPECT_NE(
      w.ui.messages[0].find("转换已停止，没有转换的链接可以重试。\r\n共5个链接，已转换0个，已停止5个。"),
      Text::npos)
      << w.ui.messages[0];
  EXPECT_FALSE(w.ui.progress_shown);
}

// A single conversion stopped while its short links resolve makes no export
// and does not blame the export for the links it left.
TEST_F(ConversionTest, SingleStopMakesNoExportAndNamesTheLinksStopped) {
  w.ui.texts[kSingleLinkBox] = "看 http://short.test/1 和 http://short.test/2";
  // The stop comes inside the first short-link request, before any export.
  w.http.handler = [&, inner = w.http.handler](const HttpRequest& r) {
    if (r.url.find("short.test") == std::string::npos) return inner(r);
    request_stop(w.ctx);  // during the first short link's request
    HttpResponse response = FakeHttp::ok("");
    response.final_url = "http://item.test/i.htm?id=51";
    return response;
  };
  convert_single(w.ctx);
  EXPECT_TRUE(export_urls().empty());
  EXPECT_EQ(w.ui.text(kSingleResultBox), "");
  EXPECT_EQ(w.ui.messages,
            std::vector<Text>{"文字里的2个链接都没有转换：\r\nhttp://short.test/1（已停止）\r\n"
                              "http://short.test/2（已停止）"});
}

// The status bar counts the links whose outcome is settled: those without
// an id at once, a short link as it fails, the others as their export is
// answered.
TEST_F(ConversionTest, StatusBarCountsTheLinksSettled) {
  // 33 links: one with no id, one short link that fails, and 31 ids that export as 30 + 1.
  Rows links = {{"no id here", ""}, {"http://short.test/broken", ""}};
  for (int i = 0; i < 31; ++i) links.push_back({number_to_text(1000 + i), ""});
  w.ui.list_views[kLinkList].rows = links;
  // Every short-link request here answers 404.
  w.http.handler = [inner = w.http.handler](const HttpRequest& r) {
    return r.url.find("short.test") != std::string::npos ? FakeHttp::ok("<p>404</p>", 404) : inner(r);
  };
  convert_batch(w.ctx);
  std::vector<Text> labels;
  for (const auto& shown : w.ui.progress) {
    EXPECT_EQ(shown.maximum, 33);
    // The progress display is updated often. Only changes of label are kept, which gives the
    // settled counts 1, 2, 32 (after the first export of 30) and 33.
    if (labels.empty() || labels.back() != shown.label) labels.push_back(shown.label);
  }
  EXPECT_EQ(labels, (std::vector<Text>{"链接 1/33", "链接 2/33", "链接 32/33", "链接 33/33"}));
  EXPECT_FALSE(w.ui.progress_shown);
}

TEST_F(ConversionTest, BatchNeedsAFirstLink) {
  // The list needs a link in its first row: an empty list and a list whose first link is empty
  // both get the same request to add links, and no export is made.
  for (const Rows& links : {Rows{}, Rows{{"", "t"}, {"123", "t"}}}) {
    w.ui.messages.clear();
    w.ui.list_views[kLinkList].rows = links;
    convert_batch(w.ctx);
    EXPECT_EQ(w.ui.messages, std::vector<Text>{"请添加淘宝链接数据"});
  }
  EXPECT_TRUE(export_urls().empty());
}

// ---- link-file import ----

std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// `messages` is every message the import must show. It is empty when the file imports cleanly.
struct ImportCase {
  const char* name;
  std::string file;
  Rows rows;  // (link, title)
  std::vector<Text> messages;
};

class Import : public ::testing::TestWithParam<ImportCase> {};

// The list starts with an old row. It is replaced only when the file gives at least one link; the
// cases with no link keep it.
TEST_P(Import, FillsTheLinkList) {
  FakeWorld w;
  w.ui.list_views[kLinkList].rows = {{"old", "old"}};
  w.files.add_file("/run/links.txt", GetParam().file);
  w.ui.open_answers.push_back(Text("/run/links.txt"));
  import_link_file(w.ctx);
  EXPECT_EQ(w.ui.rows(kLinkList, 2), GetParam().rows);
  EXPECT_EQ(w.ui.messages, GetParam().messages);
}

// Two formats are read. In the separator format, each item is a title, the link separator, then a
// link, with items split by the item separator. Otherwise each line's address is its link and the
// rest of the line is the title. Line breaks inside a title are dropped but spaces are kept. Text
// after a second link separator is ignored, a leading byte-order mark is dropped, characters GBK
// lacks become '?', skipped items are named by line number, and reading stops at a zero byte.
INSTANTIATE_TEST_SUITE_P(
    Files, Import,
    ::testing::Values(
        ImportCase{"TwoItemsTrailingSeparator",
                   "T1------链接分隔符------L1------商品分隔符------T2------链接分隔符------L2------"
                   "商品分隔符------",
                   {{"L1", "T1"}, {"L2", "T2"}},
                   {}},
        ImportCase{"TitleOverLinesWithSpace", "Red\r\n Shoe------链接分隔符------L", {{"L", "Red Shoe"}}, {}},
        ImportCase{"TitleOverLines", "Red\r\nShoe------链接分隔符------L\r\n", {{"L", "RedShoe"}}, {}},
        ImportCase{"SecondLinkSeparatorIgnored",
                   "T------链接分隔符------L------链接分隔符------X",
                   {{"L", "T"}},
                   {}},
        ImportCase{
            "EmptyFileKeepsTheList", "", {{"old", "old"}}, {"链接文件里没有找到链接，链接列表没有改变。"}},
        ImportCase{"NoLinkKeepsTheList",
                   "只有文字\r\n",
                   {{"old", "old"}},
                   {"链接文件里没有找到链接，链接列表没有改变。"}},
        ImportCase{"PlainGbkList",
                   "红裙 https://item.taobao.com/item.htm?id=1\r\nhttps://m.tb.cn/h.2\r\n",
                   {{"https://item.taobao.com/item.htm?id=1", "红裙"}, {"https://m.tb.cn/h.2", ""}},
                   {}},
        ImportCase{"Utf8List",
                   utf8(u8"红裙 https://item.taobao.com/item.htm?id=1\n【淘宝】好物 https://m.tb.cn/h.2 "
                        u8"点击链接直接打开\n"),
                   {{"https://item.taobao.com/item.htm?id=1", "红裙"},
                    {"https://m.tb.cn/h.2", "【淘宝】好物 点击链接直接打开"}},
                   {}},
        ImportCase{"Utf8WithMarkSeparatorFormat",
                   utf8(u8"\uFEFF标题------链接分隔符------L------商品分隔符------"),
                   {{"L", "标题"}},
                   {}},
        ImportCase{
            "Utf8WithMarkAsciiOnly", utf8(u8"\uFEFFhttp://a.test/?id=1"), {{"http://a.test/?id=1", ""}}, {}},
        ImportCase{"Utf8CharacterGbkLacks",
                   utf8(u8"\u20A4 T http://a.test/?id=1\n"),
                   {{"http://a.test/?id=1", "? T"}},
                   {"链接文件里有1个字符GBK无法显示，已显示为“?”。"}},
        ImportCase{
            "ItemsWithoutLinkSkipped",
            "A------商品分隔符------T------链接分隔符------------商品分隔符------------商品分隔符------"
            "U------链接分隔符------L",
            {{"L", "U"}},
            {"第1行没有链接，已跳过。"}},
        ImportCase{
            "SkippedItemsNamedByTheirLines",
            "T1------链接分隔符------L1------商品分隔符------\r\n只有标题------商品分隔符------\r\n"
            "T3------链接分隔符------L3------商品分隔符------\r\n\r\n没有链接的------链接分隔符------\r\n",
            {{"L1", "T1"}, {"L3", "T3"}},
            {"第2、5行没有链接，已跳过。"}},
        ImportCase{"SkippedLinesNamed",
                   "http://a.test/?id=1\n说明文字\nhttp://a.test/?id=2\n\n还有一行\r\n",
                   {{"http://a.test/?id=1", ""}, {"http://a.test/?id=2", ""}},
                   {"第2、5行没有链接，已跳过。"}},
        ImportCase{"BlankPiecesAreNotItems",
                   "------商品分隔符------T------链接分隔符------L------商品分隔符------\n",
                   {{"L", "T"}},
                   {}},
        ImportCase{"StopsAtZeroByte",
                   std::string("T------链接分隔符------L") + '\0' + "T2------链接分隔符------L2",
                   {{"L", "T"}},
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The converted list goes with the links it was made from.
TEST(ImportLinkFile, EmptiesTheConvertedList) {
  // The converted list is emptied along with the link list. The new link row has no status.
  FakeWorld w;
  w.ui.list_views[kLinkList].rows = {{"old", "old", "已转换"}};
  w.ui.list_views[kConvertedList].rows = {{"http://s.test/old", "old", "已转换"}};
  w.files.add_file("/run/links.txt", "http://a.test/?id=1\n");
  w.ui.open_answers.push_back(Text("/run/links.txt"));
  import_link_file(w.ctx);
  EXPECT_EQ(w.ui.rows(kLinkList, 3), (Rows{{"http://a.test/?id=1", "", ""}}));
  EXPECT_EQ(w.ui.row_count(kConvertedList), 0);
}

TEST(ImportLinkFile, CancelKeepsTheList) {
  FakeWorld w;
  w.ui.list_views[kLinkList].rows = {{"L", "T"}};
  // A null answer stands for a cancelled dialog. The list and messages stay unchanged.
  w.ui.open_answers.push_back(std::nullopt);
  import_link_file(w.ctx);
  EXPECT_EQ(w.ui.rows(kLinkList, 2), (Rows{{"L", "T"}}));
  EXPECT_TRUE(w.ui.messages.empty());
}

TEST(ImportLinkFile, UnreadableFileKeepsTheListAndSaysSo) {
  FakeWorld w;
  w.ui.list_views[kLinkList].rows = {{"L", "T"}};
  // The chosen file does not exist in the fake file system, so the import reports the path it
  // could not read.
  w.ui.open_answers.push_back(Text("/run/gone.txt"));
  import_link_file(w.ctx);
  EXPECT_EQ(w.ui.rows(kLinkList, 2), (Rows{{"L", "T"}}));
  EXPECT_EQ(w.ui.messages, std::vector<Text>{"无法读取链接文件：/run/gone.txt"});
}

// ---- saving the converted links ----

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three converted rows, one of them without a title.
    w.ui.list_views[kConvertedList].rows = {
        {"http://s.test/t?e=1&id=2", "红色 连衣裙"}, {"http://s.test/b", ""}, {"http://s.test/c", "鞋"}};
  }
  FakeWorld w;
};

TEST_F(SaveTest, ImportReadsTheSavedFileBackExactly) {
  // Line breaks inside cells and a separator the format cannot hold.
  w.ui.list_views[kConvertedList].rows.push_back({"http://s.test/d", "两行\r\n标题"});
  // A title holding the link separator cannot be stored as it is in a link file.
  w.ui.list_views[kConvertedList].rows.push_back({"http://s.test/e", "A------链接分隔符------B"});
  w.ui.save_answers.push_back(Text("/run/out.txt"));
  save_converted_links(w.ctx);
  // The save dialog offers the link-file format first, then the table format.
  EXPECT_EQ(w.ui.save_filters, std::vector<Text>{"链接文件 (*.txt);;表格文件 (*.csv)"});
  ASSERT_TRUE(w.files.has_file("/run/out.txt"));
  // Each row is written as title, link separator, link, item separator and a line break. An empty
  // title still writes the link separator.
  EXPECT_EQ(text_find(w.files.content("/run/out.txt"),
                      "红色 连衣裙------链接分隔符------http://s.test/t?e=1&id=2------商品分隔符------\r\n"
                      "------链接分隔符------http://s.test/b------商品分隔符------\r\n"),
            1);
  EXPECT_EQ(w.ui.messages,
            std::vector<Text>{"已保存5个淘宝客链接到文件：/run/out.txt\r\n"
                              "其中1个单元格含有分隔符文字，链接文件装不下，保存时已把分隔符文字拆开。"});

  Rows expected = w.ui.rows(kConvertedList, 2);
  // When the file is read back, every row comes back unchanged except the title with the
  // separator. A space has been put into it, so it no longer splits the item.
  expected[4][1] = "A------链接 分隔符------B";
  w.ui.open_answers.push_back(Text("/run/out.txt"));
  import_link_file(w.ctx);
  EXPECT_EQ(w.ui.rows(kLinkList, 2), expected);
}

TEST_F(SaveTest, WritesTheNameTheDialogGaveAsItIs) {
  // The folder's name contains a dot, so a name inside it must not be mistaken for a file with an
  // extension.
  w.files.add_folder("/run/v1.2");
  // The dialog itself adds the extension and asks before replacing a file:
  // nothing is appended afterwards, so no file it did not ask about is hit.
  for (const Text& chosen : std::vector<Text>{"/run/out", "/run/out.dat", "/run/v1.2/out"}) {
    // The file set is cleared before each save, so the size check shows exactly one file written
    // per name.
    w.files.files.clear();
    w.ui.save_answers.push_back(chosen);
    save_converted_links(w.ctx);
    EXPECT_TRUE(w.files.has_file(chosen)) << chosen;
    EXPECT_EQ(w.files.files.size(), 1u) << chosen;
  }
}

// The table holds every link with its status; a cell that a spreadsheet
// would run as a formula starts with an apostrophe.
TEST_F(SaveTest, CsvHoldsEveryLinkWithItsStatusAndNoFormula) {
  // The link list supplies the item-link column, row by row, alongside the converted rows.
  w.ui.list_views[kLinkList].rows = {
      {"http://item.test/?id=2"}, {"坏链接"}, {"3"}, {"4"}, {"5"}, {"6"}, {"7"}, {"8"}};
  w.ui.list_views[kConvertedList].rows = {
      {"http://s.test/t?e=1&id=2", "原标题", "已转换"},
      {"", "坏", "找不到商品ID"},
      {"http://s.test/b", "=HYPERLINK(\"http://x.test\",\"点\")", "已转换"},
      {"", "引号\"和,逗号", "未转换"},
      {"http://s.test/c", "-5折 +包邮", "已转换"},
      {"", "@所有人", "没有转换"},
      {"http://s.test/d", "\t制表", "已转换"},
      {"http://s.test/e", "+86", "已转换"}};
  // An upper-case .CSV extension still selects the table format.
  w.ui.save_answers.push_back(Text("/run/out.CSV"));
  save_converted_links(w.ctx);
  // The file starts with a UTF-8 byte-order mark and a header row. A cell starting with =, -, +, @
  // or a tab gets an apostrophe in front. Cells holding a quote or a comma are put in quotes, with
  // inner quotes doubled. The saved count is 5 because only rows with a link count.
  const std::string expected = utf8(
      u8"\uFEFF商品标题,淘宝客链接,商品链接,状态\r\n"
      u8"原标题,http://s.test/t?e=1&id=2,http://item.test/?id=2,已转换\r\n"
      u8"坏,,坏链接,找不到商品ID\r\n"
      u8"\"'=HYPERLINK(\"\"http://x.test\"\",\"\"点\"\")\",http://s.test/b,3,已转换\r\n"
      u8"\"引号\"\"和,逗号\",,4,未转换\r\n"
      u8"'-5折 +包邮,http://s.test/c,5,已转换\r\n"
      u8"'@所有人,,6,没有转换\r\n"
      u8"'\t制表,http://s.test/d,7,已转换\r\n"
      u8"'+86,http://s.test/e,8,已转换\r\n");
  EXPECT_EQ(w.files.content("/run/out.CSV"), expected);
  EXPECT_EQ(w.ui.messages, std::vector<Text>{"已保存5个淘宝客链接到文件：/run/out.CSV"});
}

// Only rows with a usable link go into the link file, so that it reads back
// as exactly the converted rows.
TEST_F(SaveTest, LinkFileHoldsOnlyUsableLinks) {
  // Rows with an empty link or a script address are left out of the link file. Titles starting
  // with = or - are written as they are, with no apostrophe.
  w.ui.list_views[kConvertedList].rows = {{"http://s.test/a", "=1+2", "已转换"},
                                          {"", "没有链接", "未转换"},
                                          {"javascript:alert(1)", "脚本", "已转换"},
                                          {"http://s.test/b", "-减号", "已转换"}};
  w.ui.save_answers.push_back(Text("/run/out.txt"));
  save_converted_links(w.ctx);
  EXPECT_EQ(w.ui.messages, std::vector<Text>{"已保存2个淘宝客链接到文件：/run/out.txt"});
  w.ui.open_answers.push_back(Text("/run/out.txt"));
  import_link_file(w.ctx);
  EXPECT_EQ(w.ui.rows(kLinkList, 2), (Rows{{"http://s.test/a", "=1+2"}, {"http://s.test/b", "-减号"}}));
}

TEST_F(SaveTest, EmptyListWritesNothing) {
  // With nothing to save, no dialog appears and no file is written.
  w.ui.list_views[kConvertedList].rows.clear();
  w.ui.save_answers.push_back(Text("/run/out.txt"));
  save_converted_links(w.ctx);
  EXPECT_EQ(w.ui.messages, std::vector<Text>{"没有可以保存的淘宝客链接，请先转换。"});
  EXPECT_EQ(w.files.writes, 0);
  EXPECT_EQ(w.ui.save_answers.size(), 1u);  // no dialog shown
}

TEST_F(SaveTest, CancelDoesNothing) {
  // A null save answer stands for a cancelled dialog.
  w.ui.save_answers.push_back(std::nullopt);
  save_converted_links(w.ctx);
  EXPECT_EQ(w.files.writes, 0);
  EXPECT_TRUE(w.ui.messages.empty());
}

TEST_F(SaveTest, FailedWriteSaysSo) {
  // The path's folder does not exist, so the write fails and the message names the path.
  w.ui.save_answers.push_back(Text("/missing/out.txt"));
  save_converted_links(w.ctx);
  EXPECT_EQ(w.ui.messages, std::vector<Text>{"保存失败，无法写入文件：/missing/out.txt"});
}

}  // namespace
}  // namespace pagloom
