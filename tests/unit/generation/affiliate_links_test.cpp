// The affiliate-link placeholder through build_keyword_page: which export
// requests leave, what the product blocks get, and the log lines.
#include "generation/affiliate_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_context.h"
#include "generation/keyword_page.h"
#include "text/address.h"
#include "unit/generation/editor_inputs.h"
#include "unit/generation/generation_pages.h"
#include "web/web.h"

namespace pagloom::testing {
namespace {

constexpr auto kList = kWorkingList;

Text product_lines(std::string_view title) {
  return text_concat("开始搜寻", title, "的信息\r\n搜寻", title, "完毕\r\n");
}
Text got_line(int n) { return text_concat("已取得", number_to_text(n), "个推广链接\r\n"); }
Text missing_line(int n) {
  return text_concat("有", number_to_text(n), "个商品没有取得推广链接，已用商品网址代替\r\n");
}

// Products "1".."n" titled "T1".."Tn", each listed on the marketplace with the
// page address "http://item/<id>"; the export answers the link
// "http://s.test/<id>" for every id it is asked for, except those in
// `not_exported`, and `link_of` overrides a link.
class LinkWorld : public FakeWorld {
 public:
  std::set<Text> not_exported;
  std::map<Text, Text> link_of;
  std::map<Text, Text> id_cell_of;  // the id column's text, when not the id itself
  std::function<void()> on_export;  // runs as an export is read

  LinkWorld() {
    files.add_folder("/run/单页生成/模板/T");
    ui.texts[kTemplateNameBox] = "T";
    ui.texts[kHeadBox] = "<h1>[#关键词#]</h1>";
    ui.texts[kLoopBox] = "[#商品排名#]=[#推广链接#]|[#商品网址#];";
    ui.texts[kTailBox] = "<p>end</p>";
    ctx.state.current_keyword = "kw";
    http.handler = [this](const HttpRequest& r) {
      if (r.url.rfind(kExportPrefix, 0) == 0) return FakeHttp::ok("XLS" + r.url.substr(kExportPrefix.size()));
      for (int row = 0; row < ui.row_count(kList); ++row) {
        const Text id = ui.cell(kList, row, 0);
        if (r.url ==
            text_concat("http://market.test/search?q=", percent_encode_query_value(ui.cell(kList, row, 1))))
          return FakeHttp::ok(market_listing(id, "http://p", text_concat("http://item/", id), "1", "0"));
      }
      return FakeHttp::ok("");
    };
    // The workbook is the "XLS" + id list the export answered: one record
    // per id, id in field 0 and link in field 4 as the service lays them out.
    spreadsheet.handler = [this](const Text& path, const std::string&) {
      if (on_export) on_export();
      SheetRecords sheet;
      sheet.status = SheetRecords::Status::Ok;
      for (const Text& id : text_split(files.content(path).substr(3), ",")) {
        if (not_exported.count(id) != 0) continue;
        const auto o = link_of.find(id);
        const auto cell = id_cell_of.find(id);
        sheet.records.push_back({cell != id_cell_of.end() ? cell->second : id, "pic",
                                 text_concat("title ", id), "page",
                                 o != link_of.end() ? o->second : "http://s.test/" + id});
      }
      return sheet;
    };
  }

  void add_products(int n) {
    for (int i = 1; i <= n; ++i) {
      const int row = ui.insert_row(kList);
      ui.set_cell(kList, row, 0, number_to_text(i));
      ui.set_cell(kList, row, 1, text_concat("T", number_to_text(i)));
      ui.set_cell(kList, row, 2, "m");
    }
    ui.texts[kProductCountBox] = number_to_text(n);
  }
  // The id lists of the export requests, in order.
  std::vector<Text> exports() const {
    std::vector<Text> out;
    for (const HttpRequest& r : http.requests)
      if (r.url.rfind(kExportPrefix, 0) == 0) out.push_back(r.url.substr(kExportPrefix.size()));
    return out;
  }
  Text page() const { return without_record(files.content("/run/单页生成/模板/T/kw.htm")); }
  Text log() const { return ui.text(kLogBox); }
};

Text products_log(int n) {
  Text log;
  for (int i = 1; i <= n; ++i) log += product_lines(text_concat("T", number_to_text(i)));
  return log;
}

struct LinkCase {
  const char* name;
  Text loop_code;
  int products;
  std::set<Text> not_exported;
  std::map<Text, Text> link_of;
  std::vector<Text> exports;  // id lists of the export requests
  Text blocks;
  Text link_lines;  // logged after the products' lines
};

class AffiliatePlaceholder : public ::testing::TestWithParam<LinkCase> {};

TEST_P(AffiliatePlaceholder, ConvertsOncePerPageAndFallsBackToThePageAddress) {
  LinkWorld w;
  w.ui.texts[kLoopBox] = GetParam().loop_code;
  w.add_products(GetParam().products);
  w.not_exported = GetParam().not_exported;
  w.link_of = GetParam().link_of;

  build_keyword_page(w.ctx, editor_inputs(w.ui));

  EXPECT_EQ(w.exports(), GetParam().exports);
  EXPECT_EQ(w.page(), "<h1>kw</h1>" + GetParam().blocks + "<p>end</p>");
  EXPECT_EQ(w.log(), products_log(GetParam().products) + GetParam().link_lines);
  EXPECT_FALSE(w.files.has_file("/run/ce.xls"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AffiliatePlaceholder,
                         ::testing::Values(
                             // Without the placeholder nothing is converted and nothing is logged.
                             LinkCase{"NoPlaceholder",
                                      "[#商品排名#]|[#商品网址#];",
                                      2,
                                      {},
                                      {},
                                      {},
                                      "1|http://item/1;2|http://item/2;",
                                      ""},
                             LinkCase{"EveryProductConverted",
                                      "[#商品排名#]=[#推广链接#]|[#商品网址#];",
                                      2,
                                      {},
                                      {},
                                      {"1,2"},
                                      "1=http://s.test/1|http://item/1;2=http://s.test/2|http://item/2;",
                                      got_line(2)},
                             LinkCase{"PlaceholderTwiceInTheBlock",
                                      "<a href=\"[#推广链接#]\">[#推广链接#]</a>",
                                      1,
                                      {},
                                      {},
                                      {"1"},
                                      "<a href=\"http://s.test/1\">http://s.test/1</a>",
                                      got_line(1)},
                             LinkCase{"ProductMissingFromTheExport",
                                      "[#商品排名#]=[#推广链接#];",
                                      3,
                                      {"2"},
                                      {},
                                      {"1,2,3"},
                                      "1=http://s.test/1;2=http://item/2;3=http://s.test/3;",
                                      got_line(2) + missing_line(1)},
                             // A sheet of another layout gives no web address in the link column.
                             LinkCase{"LinkThatIsNoWebAddress",
                                      "[#推广链接#];",
                                      2,
                                      {},
                                      {{"1", "12.00000000"}},
                                      {"1,2"},
                                      "http://item/1;http://s.test/2;",
                                      got_line(1) + missing_line(1)},
                             LinkCase{"NothingExported",
                                      "[#推广链接#];",
                                      2,
                                      {"1", "2"},
                                      {},
                                      {"1,2"},
                                      "http://item/1;http://item/2;",
                                      got_line(0) + missing_line(2)},
                             // No product: no request and no line.
                             LinkCase{"NoProducts", "[#推广链接#];", 0, {}, {}, {}, "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AffiliateLinks, MoreThanThirtyProductsGoInGroupsOfThirty) {
  LinkWorld w;
  w.ui.texts[kLoopBox] = "[#推广链接#];";
  w.add_products(65);
  build_keyword_page(w.ctx, editor_inputs(w.ui));

  std::vector<Text> expected(3);
  Text blocks;
  for (int i = 1; i <= 65; ++i) {
    Text& group = expected[static_cast<std::size_t>((i - 1) / 30)];
    if (!group.empty()) group += ",";
    group += number_to_text(i);
    blocks += text_concat("http://s.test/", number_to_text(i), ";");
  }
  EXPECT_EQ(w.exports(), expected);
  EXPECT_EQ(w.page(), "<h1>kw</h1>" + blocks + "<p>end</p>");
  EXPECT_EQ(w.log(), products_log(65) + got_line(65));
}

// A product may be listed twice: its id goes into the request once, and each
// block still gets its value.
TEST(AffiliateLinks, RepeatedIdsAreSentOnce) {
  LinkWorld w;
  w.ui.texts[kLoopBox] = "[#推广链接#];";
  w.add_products(2);
  const int row = w.ui.insert_row(kList);
  w.ui.set_cell(kList, row, 0, "1");
  w.ui.set_cell(kList, row, 1, "T1");
  w.ui.texts[kProductCountBox] = "3";
  build_keyword_page(w.ctx, editor_inputs(w.ui));
  EXPECT_EQ(w.exports(), std::vector<Text>{"1,2"});
  EXPECT_EQ(w.page(), "<h1>kw</h1>http://s.test/1;http://s.test/2;http://s.test/1;<p>end</p>");
  EXPECT_EQ(w.log(), products_log(2) + product_lines("T1") + got_line(3));
}

// The id column as a number cell, or with spaces around it, still names the
// item; a number with a real fraction, or another id's digits, does not.
TEST(AffiliateLinks, IdCellReadAsNumberStillMatches) {
  LinkWorld w;
  w.ui.texts[kLoopBox] = "[#推广链接#];";
  w.add_products(4);
  w.id_cell_of = {{"1", "1.00000000"}, {"2", " 2 "}, {"3", "3.50000000"}, {"4", "44"}};
  build_keyword_page(w.ctx, editor_inputs(w.ui));
  EXPECT_EQ(w.page(), "<h1>kw</h1>http://s.test/1;http://s.test/2;http://item/3;http://item/4;<p>end</p>");
}

// A title that holds the placeholder's text: filled like any later
// placeholder when links are wanted, left alone when they are not.
TEST(AffiliateLinks, ValueHoldingThePlaceholderFollowsTheLoopCode) {
  for (const bool wanted : {false, true}) {
    LinkWorld w;
    w.ui.texts[kLoopBox] = wanted ? "[#商品标题#]>[#推广链接#];" : "[#商品标题#];";
    const int row = w.ui.insert_row(kList);
    w.ui.set_cell(kList, row, 0, "7");
    w.ui.set_cell(kList, row, 1, "T[#推广链接#]");
    w.ui.texts[kProductCountBox] = "1";
    build_keyword_page(w.ctx, editor_inputs(w.ui));
    EXPECT_EQ(w.page(), wanted ? "<h1>kw</h1>Thttp://s.test/7>http://s.test/7;<p>end</p>"
                               : "<h1>kw</h1>T[#推广链接#];<p>end</p>")
        << wanted;
  }
}

// A stop seen before an export request keeps it, and every later one, from
// leaving; the products not converted fall back to their page address.
// An export that fails is no lost login unless the probe says so: it is
// tried again twice, a second apart, then the page is written with the
// products' page addresses and the log says why.
TEST(AffiliateLinks, ABrokenExportIsTriedAgainThenThePageUsesProductAddresses) {
  HttpResponse reset = FakeHttp::ok("");
  reset.complete = false;
  reset.broke = HttpBreak::Reset;
  const struct {
    const char* name;
    HttpResponse answer;
    Text reason;
  } faults[] = {
      {"Status500", FakeHttp::ok("<html>错误</html>", 500), "HTTP 500"},
      {"Reset", reset, "连接中断"},
      {"ErrorPage", FakeHttp::ok("<html>系统繁忙</html>"), "返回了网页而不是表格"},
      {"LoginForm", FakeHttp::ok("<html><input type=\"password\"></html>"), "返回了登录页面"},
      {"NoWorkbook", FakeHttp::ok("PK\x03\x04zip"), "表格无法读取"},
  };
  for (const auto& fault : faults) {
    for (const int good_after : {3, 2}) {  // 3: never; 2: the third try works
      SCOPED_TRACE(text_concat(fault.name, " ", number_to_text(good_after)));
      LinkWorld w;
      w.add_products(2);
      w.ui.addresses[kLoginViewer] = "http://member.test/";
      int exports = 0;
      const auto handler = w.http.handler;
      w.http.handler = [&](const HttpRequest& r) {
        if (r.url == "http://member.test/") return FakeHttp::ok("<a>退出</a>");
        if (r.url.rfind(kExportPrefix, 0) == 0 && exports++ < good_after) return fault.answer;
        return handler(r);
      };
      const auto sheets = w.spreadsheet.handler;
      w.spreadsheet.handler = [&](const Text& path, const std::string& sheet) {
        if (!w.files.content(path).starts_with("XLS"))
          return SheetRecords{SheetRecords::Status::CannotOpen, {}, 0};
        return sheets(path, sheet);
      };
      const KeywordPageResult made = build_keyword_page(w.ctx, editor_inputs(w.ui));
      EXPECT_FALSE(made.session_lost);
      EXPECT_TRUE(made.written);
      EXPECT_EQ(exports, 3);
      EXPECT_EQ(std::count(w.ui.delays.begin(), w.ui.delays.end(), 1000), 2);
      if (good_after == 3) {
        EXPECT_EQ(w.page(),
                  "<h1>kw</h1>1=http://item/1|http://item/1;2=http://item/2|http://item/2;<p>end</p>");
        EXPECT_EQ(w.log(), products_log(2) + "推广链接导出失败（" + fault.reason +
                               "），已用商品网址代替\r\n" + got_line(0) + missing_line(2));
      } else {
        EXPECT_EQ(w.page(),
                  "<h1>kw</h1>1=http://s.test/1|http://item/1;2=http://s.test/2|http://item/2;<p>end</p>");
        EXPECT_EQ(w.log(), products_log(2) + got_line(2));
      }
    }
  }
}

TEST(AffiliateLinks, StopDuringTheProductsSendsNoExport) {
  LinkWorld w;
  w.add_products(2);
  w.ui.on_delay = [&](int) {
    if (w.ui.delays.size() == 2) w.ctx.state.stop_requested = 1;
  };
  build_keyword_page(w.ctx, editor_inputs(w.ui));
  EXPECT_TRUE(w.exports().empty());
  EXPECT_EQ(w.page(), "<h1>kw</h1>1=http://item/1|http://item/1;<p>end</p>");
  EXPECT_EQ(w.log(), products_log(1) + missing_line(1));
}

TEST(AffiliateLinks, StopDuringAnExportSendsNoFurtherRequest) {
  LinkWorld w;
  w.ui.texts[kLoopBox] = "[#推广链接#];";
  w.add_products(31);
  w.on_export = [&] { w.ctx.state.stop_requested = 1; };
  build_keyword_page(w.ctx, editor_inputs(w.ui));
  ASSERT_EQ(w.exports().size(), 1u);
  EXPECT_EQ(w.log(), products_log(31) + got_line(30) + missing_line(1));
  EXPECT_EQ(w.page().find("http://item/31;"),
            w.page().size() - std::string("http://item/31;<p>end</p>").size());
}

}  // namespace
}  // namespace pagloom::testing
