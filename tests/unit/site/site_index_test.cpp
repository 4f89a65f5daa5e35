/*
 * Tests the index of a template folder's keyword pages. Each generated page may end with a comment
 * record holding its product count and build time. list_site_pages reads those records, falls back
 * to the file time, and sorts the keyword pages of one suffix. relative_page_address turns file
 * names into link addresses, which index_page and sitemap render. write_site_files ties these
 * together in the fake world, writing both files into the folder and logging what it did or could
 * not use.
 */
#include "site/site_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_context.h"

namespace pagloom::testing {
namespace {

// The folder of template T; in_folder joins a file name onto it with a slash.
constexpr std::string_view kFolder = "/run/单页生成/模板/T";

Text in_folder(std::string_view name) { return text_concat(kFolder, "/", name); }

// ---- the record a page carries ----

TEST(PageRecord, ReadsBackTheLineAppendedToAPage) {
  // The record line starts and ends with CRLF and holds the product count and a minute stamp
  // inside one HTML comment. Read back from after the markup, it gives the same values.
  const PageRecord record{12, {2026, 5, 6, 7, 8}};
  const Text line = page_record_line(record);
  EXPECT_EQ(line, "\r\n<!-- pagloom-page products=12 made=2026-05-06 07:08 -->\r\n");
  const std::optional<PageRecord> back = read_page_record("<html></html>" + line);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->products, 12);
  EXPECT_EQ(back->made, record.made);
}

// The record counts only when it is the last thing in the file, apart from trailing whitespace. A
// record inside the body, a malformed count, a short time or an unclosed comment each give
// nullopt.
TEST(PageRecord, CountsOnlyWhenItEndsThePageWhole) {
  const Text good = "<!-- pagloom-page products=3 made=2026-05-06 07:08 -->";
  // A title that brought the record's text into the page body.
  EXPECT_EQ(read_page_record("<p>" + good + "</p></html>"), std::nullopt);
  for (const char* bad :
       {"", "<html></html>", "<!-- pagloom-page products= made=2026-05-06 07:08 -->",
        "<!-- pagloom-page products=-1 made=2026-05-06 07:08 -->",
        "<!-- pagloom-page products=3x made=2026-05-06 07:08 -->",
        "<!-- pagloom-page products=3 made=2026-05-06 7:08 -->", "<!-- pagloom-page products=3 -->",
        "<!-- pagloom-page products=3 made=2026-05-06 07:08"})
    EXPECT_EQ(read_page_record(bad), std::nullopt) << bad;
  // Trailing spaces and blank lines after the record are allowed.
  EXPECT_EQ(read_page_record("x\r\n" + good + " \r\n\r\n")->products, 3);
  // The last of two records decides.
  EXPECT_EQ(read_page_record("<!-- pagloom-page products=9 made=2026-05-06 07:08 -->" + good)->products, 3);
}

// ---- the folder's pages ----

TEST(SitePages, ListsEveryKeywordPageOfTheSuffixSortedByKeyword) {
  // files.now sets the time of the files added after it, so 连衣裙.htm gets the earlier time and the
  // later files the second one.
  FakeFileSystem files;
  files.now = {2025, 11, 30, 22, 15};
  files.add_file(in_folder("连衣裙.htm"), "<p>old page without a record</p>");
  files.now = {2026, 1, 2, 3, 4};
  files.add_file(in_folder("b.htm"), "<p>b</p>" + page_record_line({4, {2026, 2, 3, 4, 5}}));
  // A record of zero products still counts: this page gets products 0, not nullopt, and its time
  // comes from the record rather than the file.
  files.add_file(in_folder("A.HTM"), "<p>A</p>" + page_record_line({0, {2026, 2, 3, 4, 6}}));
  files.add_file(in_folder("a-b.htm"), "<p>a-b</p>");
  // Not keyword pages: the folder's own files, another suffix, the suffix alone.
  for (const char* other : {"模板文件.htm", "效果预览.htm", "索引模板.htm", "index.htm", "Index.htm",
                            "sitemap.htm", "sitemap.xml", "c.html", "d.htm.bak", ".htm"})
    files.add_file(in_folder(other), "x");
  // A folder named like a page is not listed.
  files.add_folder(in_folder("folder.htm"));

  const std::vector<SitePage> pages = list_site_pages(files, Text(kFolder), "htm");

  std::vector<Text> keywords, names;
  for (const SitePage& p : pages) {
    keywords.push_back(p.keyword);
    names.push_back(p.file_name);
  }
  // The suffix match ignores case, so A.HTM is listed, while c.html, d.htm.bak and the bare .htm
  // are not. A sorts before a-b, and the Chinese keyword comes last.
  EXPECT_EQ(keywords, (std::vector<Text>{"A", "a-b", "b", "连衣裙"}));
  EXPECT_EQ(names, (std::vector<Text>{"A.HTM", "a-b.htm", "b.htm", "连衣裙.htm"}));
  EXPECT_EQ(pages[0].products, 0);
  EXPECT_EQ(pages[0].made, (LocalTime{2026, 2, 3, 4, 6}));
  // Without a record, products is nullopt and made is the file's time.
  EXPECT_EQ(pages[1].products, std::nullopt);
  EXPECT_EQ(pages[1].made, (LocalTime{2026, 1, 2, 3, 4}));
  EXPECT_EQ(pages[3].products, std::nullopt);
  EXPECT_EQ(pages[3].made, (LocalTime{2025, 11, 30, 22, 15}));  // its file time
  // A missing folder gives an empty list.
  EXPECT_TRUE(list_site_pages(files, "/run/none", "htm").empty());
}

struct AddressCase {
  const char* name;
  Text file_name;
  Text address;
};

class RelativeAddress : public ::testing::TestWithParam<AddressCase> {};

// Non-ASCII bytes pass through, so GBK names stay readable. Space, #, ?, HTML-special characters,
// %, the colon and both slashes become uppercase percent escapes, and sub-delimiters such as + = (
// ) , ! are kept.
TEST_P(RelativeAddress, KeepsGbkAndEncodesWhatAnAddressOrAttributeCannotHold) {
  EXPECT_EQ(relative_page_address(GetParam().file_name), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RelativeAddress,
    ::testing::Values(AddressCase{"Chinese", "连衣裙.htm", "连衣裙.htm"},
                      AddressCase{"Plain", "A-b_c~1.htm", "A-b_c~1.htm"},
                      AddressCase{"SpaceHashQuery", "a b#c?.htm", "a%20b%23c%3F.htm"},
                      AddressCase{"HtmlBytes", "x&\"<>'.htm", "x%26%22%3C%3E%27.htm"},
                      AddressCase{"PercentAndColon", "50%:off.htm", "50%25%3Aoff.htm"},
                      AddressCase{"Slashes", "a/b\\c.htm", "a%2Fb%5Cc.htm"},
                      AddressCase{"SubDelimitersKept", "a+b=c(1),d!.htm", "a+b=c(1),d!.htm"},
                      // A GBK character whose trail byte is a backslash or a bar stays whole.
                      AddressCase{"TrailBytes", "\x95\\\x95|.htm", "\x95\\\x95|.htm"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the index page ----

std::vector<SitePage> two_pages() {
  // Two pages: one whose keyword needs escaping and whose record gives 5 products, and one without
  // a record.
  return {{"a&b", "a&b.htm", 5, {2026, 2, 3, 4, 5}},
          {"连衣裙", "连衣裙.htm", std::nullopt, {2025, 12, 1, 9, 0}}};
}

// The built-in layout declares GBK and shows the page total and build time. Each entry escapes the
// keyword as HTML text and the address as a percent escape, and shows a count only when the page
// has a record.
TEST(IndexPage, BuiltInLayoutLinksEveryPageWithItsCountAndTime) {
  const Text page = index_page(two_pages(), "", {2026, 3, 1, 12, 30});
  EXPECT_NE(page.find("charset=gbk"), Text::npos);
  EXPECT_NE(page.find("共2个页面，更新时间：2026-03-01 12:30"), Text::npos) << page;
  EXPECT_NE(
      page.find(
          "<li><a href=\"a%26b.htm\">a&amp;b</a><span class=\"meta\">5个商品，更新于2026-02-03 04:05</span>"),
      Text::npos)
      << page;
  // Without a record: no count, the file's time.
  EXPECT_NE(
      page.find("<li><a href=\"连衣裙.htm\">连衣裙</a><span class=\"meta\">更新于2025-12-01 09:00</span>"),
      Text::npos)
      << page;
}

// The text between the list markers repeats once per page, and the time placeholder outside the
// list takes the build time. A page without a record gets an empty count, hence the double space.
TEST(IndexPage, TemplateRepeatsItsEntryForEveryPage) {
  const Text index_template =
      "<h1>[#更新时间#]</h1><ul>[#页面列表开始#]<li><a href=\"[#页面地址#]\">[#关键词#]</a> [#商品数量#] "
      "[#更新时间#]</li>[#页面列表结束#]</ul>[#更新时间#]";
  EXPECT_EQ(index_page(two_pages(), index_template, {2026, 3, 1, 12, 30}),
            "<h1>2026-03-01 12:30</h1><ul><li><a href=\"a%26b.htm\">a&amp;b</a> 5 2026-02-03 04:05</li>"
            "<li><a href=\"连衣裙.htm\">连衣裙</a>  2025-12-01 09:00</li></ul>2026-03-01 12:30");
  // A keyword holding a placeholder's text keeps it.
  EXPECT_EQ(index_page({{"[#商品数量#]", "x.htm", 1, {}}},
                       "[#页面列表开始#][#关键词#]|[#商品数量#][#页面列表结束#]", {}),
            "[#商品数量#]|1");
}

// index_template_usable needs the start marker before the end marker. With either marker missing
// or the two reversed, index_page gives exactly the built-in layout.
TEST(IndexPage, TemplateWithoutItsListMarkersInOrderGivesTheBuiltInLayout) {
  for (const char* broken :
       {"<ul>[#页面列表开始#]<li>[#关键词#]</li></ul>", "<ul><li>[#关键词#]</li>[#页面列表结束#]</ul>",
        "[#页面列表结束#]<li>[#关键词#]</li>[#页面列表开始#]"}) {
    EXPECT_FALSE(index_template_usable(broken)) << broken;
    EXPECT_EQ(index_page(two_pages(), broken, {}), index_page(two_pages(), "", {})) << broken;
  }
}

// ---- the sitemap ----

TEST(Sitemap, ListsEveryPageUnderTheSiteAddress) {
  // The sitemap is UTF-8: the codec converts the GBK keyword before percent-escaping it, the site
  // address is XML-escaped, and each page's date is its lastmod.
  FakeTextCodec codec;
  const std::string expected_head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
  // Each file address is joined to the site address with a slash, even when the site address ends
  // in a query string.
  EXPECT_EQ(sitemap(two_pages(), "https://shop.example.com/goods?a=1&b=2", codec),
            expected_head +
                "  <url>\n    <loc>https://shop.example.com/goods?a=1&amp;b=2/a%26b.htm</loc>\n"
                "    <lastmod>2026-02-03</lastmod>\n  </url>\n"
                "  <url>\n    "
                "<loc>https://shop.example.com/goods?a=1&amp;b=2/%E8%BF%9E%E8%A1%A3%E8%A3%99.htm</loc>\n"
                "    <lastmod>2025-12-01</lastmod>\n  </url>\n"
                "</urlset>\n");
  // A trailing slash is not doubled; no address gives the file names alone.
  EXPECT_NE(sitemap(two_pages(), "http://a.test/", codec).find("<loc>http://a.test/a%26b.htm</loc>"),
            std::string::npos);
  // An empty address leaves the relative file name alone, and no pages leave only the head and the
  // closing tag.
  EXPECT_NE(sitemap(two_pages(), "", codec).find("<loc>a%26b.htm</loc>"), std::string::npos);
  EXPECT_EQ(sitemap({}, "", codec), expected_head + "</urlset>\n");
}

// ---- writing both files ----

class SiteFiles : public ::testing::Test {
 protected:
  // Each test starts with folder T holding its template file and one page, a.htm, whose record
  // gives 2 products, with the window clock fixed.
  FakeWorld w;
  SiteFiles() {
    w.files.add_file(in_folder("模板文件.htm"), "[#商品循环开始#]x[#商品循环结束#]");
    w.files.add_file(in_folder("a.htm"), "<p>a</p>" + page_record_line({2, {2026, 2, 3, 4, 5}}));
    w.ui.now = {2026, 3, 1, 12, 30};
  }
  Text log() const { return w.ui.text(kLogBox); }
};

// The address box is trimmed before use, and the index equals the built-in layout of the folder's
// pages. The summary names both files and counts one page, so the template file is not counted.
TEST_F(SiteFiles, WritesTheIndexAndTheSitemapAndSaysSo) {
  w.ui.texts[kSiteAddressBox] = "  http://shop.test  ";
  write_site_files(w.ctx, "T", "htm");
  EXPECT_EQ(w.files.content(in_folder("index.htm")),
            index_page(list_site_pages(w.files, Text(kFolder), "htm"), "", w.ui.now));
  EXPECT_NE(w.files.content(in_folder("sitemap.xml")).find("<loc>http://shop.test/a.htm</loc>"),
            std::string::npos);
  EXPECT_EQ(log(), "已更新索引页index.htm和网站地图sitemap.xml，共1个页面\r\n");
}

// The index follows the chosen suffix and the folder's own 索引模板.htm. Only a.html matches html, so
// the list has one entry and no index.htm is written.
TEST_F(SiteFiles, FollowsTheSuffixAndTheFolderIndexTemplate) {
  w.files.add_file(in_folder("a.html"), "<p>a</p>");
  w.files.add_file(in_folder("索引模板.htm"),
                   "<ul>[#页面列表开始#]<li>[#页面地址#]</li>[#页面列表结束#]</ul>");
  write_site_files(w.ctx, "T", "html");
  EXPECT_EQ(w.files.content(in_folder("index.html")), "<ul><li>a.html</li></ul>");
  EXPECT_FALSE(w.files.has_file(in_folder("index.htm")));
  EXPECT_EQ(log(), "已更新索引页index.html和网站地图sitemap.xml，共1个页面\r\n");
}

TEST_F(SiteFiles, SaysWhatItCouldNotUse) {
  w.ui.texts[kSiteAddressBox] = "www.shop.test";
  w.files.add_file(in_folder("索引模板.htm"), "<ul>[#关键词#]</ul>");
  write_site_files(w.ctx, "T", "htm");
  EXPECT_NE(w.files.content(in_folder("sitemap.xml")).find("<loc>a.htm</loc>"), std::string::npos);
  EXPECT_NE(w.files.content(in_folder("index.htm")).find("charset=gbk"), std::string::npos);
  EXPECT_EQ(log(),
            "索引模板.htm缺少[#页面列表开始#]或[#页面列表结束#]，索引页用了内置样式\r\n"
            "网站地址要以http://或https://开头，网站地图里只写了页面的文件名\r\n"
            "已更新索引页index.htm和网站地图sitemap.xml，共1个页面\r\n");
}

// A read-only sitemap keeps its old content while the index is still written. The log then holds
// only the failure line, with no summary.
TEST_F(SiteFiles, AFailedWriteIsLoggedAndKeepsTheOldFile) {
  w.files.add_file(in_folder("sitemap.xml"), "old sitemap");
  w.files.read_only.insert(w.files.normalise(in_folder("sitemap.xml")));
  write_site_files(w.ctx, "T", "htm");
  EXPECT_EQ(w.files.content(in_folder("sitemap.xml")), "old sitemap");
  EXPECT_TRUE(w.files.has_file(in_folder("index.htm")));
  EXPECT_EQ(log(), "网站地图sitemap.xml写入失败\r\n");
}

}  // namespace
}  // namespace pagloom::testing
