// Links as users bring them: the item id of every link form, the link inside
// a share text, password tokens, UTF-8 detection, and the link file written
// and read back.
#include "conversion/item_links.h"

#include <gtest/gtest.h>

namespace pagloom {
namespace {

struct IdCase {
  const char* name;
  // The link as the user supplies it; it is passed to item_id_of unchanged, with no trimming or
  // decoding done by the test.
  Text link;
  Text id;
};

class ItemId : public ::testing::TestWithParam<IdCase> {};

// The whole returned id must match. An empty expected id means item_id_of refuses the link, as the
// cases in the Refused group show.
TEST_P(ItemId, ReadsTheIdOfEveryForm) { EXPECT_EQ(item_id_of(GetParam().link), GetParam().id); }

// The cases are grouped as query parameters, paths, bare digits and refused links. NestedTwice is
// encoded two levels deep: %253D decodes to %3D and then to "=". NestedBeforeOuterId expects 126
// even though the outer query has id=1 first, so a nested address's id beats the outer one.
// NestedWithoutIdFallsBack shows the outer id is used when the nested address carries none.
INSTANTIATE_TEST_SUITE_P(
    Links, ItemId,
    ::testing::Values(
        // Parameters.
        IdCase{"IdFollowedByParameter", "https://item.taobao.com/item.htm?id=123&spm=a1", "123"},
        IdCase{"IdLastParameter", "https://item.taobao.com/item.htm?id=123", "123"},
        IdCase{"IdAfterOthers", "http://item.test/i.htm?spm=1&id=42&b=2", "42"},
        IdCase{"AmpEntityFromPageSource",
               "https://item.taobao.com/item.htm?spm=a1z10&amp;id=520813250866&amp;skuId=1", "520813250866"},
        IdCase{"HashRoute", "https://m.example.test/#/detail?id=520813250866&from=share", "520813250866"},
        IdCase{"IdInFragment", "http://item.test/i.htm?a=1#&id=5", "5"},
        IdCase{"ItemIdName", "https://h5.m.taobao.com/awp/core/detail.htm?itemId=77&x=1", "77"},
        IdCase{"ItemUnderscoreId", "https://x.test/p?item_id=78", "78"},
        IdCase{"NumIid", "https://x.test/p?num_iid=79&id=1", "79"},
        IdCase{"NotTheTailOfUserid", "http://item.test/item.htm?userid=7&id=9", "9"},
        IdCase{"PercentEncodedValue", "http://item.test/item.htm?id=%31%32%33", "123"},
        IdCase{"WholeLinkPercentEncoded", "https%3A%2F%2Fitem.taobao.com%2Fitem.htm%3Fid%3D124%26spm%3D1",
               "124"},
        IdCase{"NestedInWrapper",
               "https://s.click.test/t?e=9&tu=https%3A%2F%2Fitem.taobao.com%2Fitem.htm%3Fspm%3D2%26id%3D125",
               "125"},
        IdCase{"NestedBeforeOuterId",
               "https://r.test/jump?id=1&url=https%3A%2F%2Fdetail.tmall.com%2Fitem.htm%3Fid%3D126", "126"},
        IdCase{"NestedTwice",
               "https://a.test/"
               "?to=https%3A%2F%2Fb.test%2F%3Fto%3Dhttps%253A%252F%252Fitem.taobao.com%252Fitem.htm%253Fid%"
               "253D127",
               "127"},
        IdCase{"NestedWithoutIdFallsBack", "https://r.test/jump?url=https%3A%2F%2Fshop.test%2F&id=128",
               "128"},
        IdCase{"ChineseAround", "商品?id=77&名称=裙", "77"},
        // Paths.
        IdCase{"MobileIPath", "https://a.m.taobao.com/i520813250866.htm?sid=1", "520813250866"},
        IdCase{"ItemPath", "https://shop.test/item/129.htm", "129"},
        IdCase{"DetailPathHtml", "https://m.test/detail/130.html#top", "130"},
        IdCase{"DigitsPathOnMarketplace", "https://world.taobao.com/131.htm", "131"},
        IdCase{"DigitsPathOnTmallHk", "https://detail.tmall.hk/132.htm", "132"},
        // Digits.
        IdCase{"DigitsOnly", "5566778899", "5566778899"}, IdCase{"DigitsWithSpaces", "  5566 \r\n", "5566"},
        // Refused.
        IdCase{"DigitsPathElsewhere", "https://blog.test/133.htm", ""},
        IdCase{"LookalikeMarketplaceHost", "https://nottaobao.com/134.htm", ""},
        IdCase{"EmptyValue", "http://item.test/i.htm?id=&x=1", ""},
        IdCase{"NonDigitValue", "http://item.test/i.htm?id=12a", ""},
        IdCase{"OnlyLongerName", "http://item.test/i.htm?userid=7", ""},
        IdCase{"NameInOtherCase", "http://item.test/i.htm?ID=7", ""},
        IdCase{"ShortLink", "https://m.tb.cn/h.5EqXyZ?tk=abcd", ""},
        IdCase{"NoQuery", "http://item.test/item.htm", ""}, IdCase{"SpacesOnly", "   ", ""},
        IdCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkInText, IsTheFirstAddressOrTheTrimmedText) {
  // The first address is cut at the closing curly quote or double quote around it. Its scheme may
  // be upper case. Text without an http or https address, including an unknown scheme such as
  // httpx, comes back only trimmed.
  const std::vector<std::pair<Text, Text>> cases = {
      {"【淘宝】限时特惠 https://m.tb.cn/h.5EqXyZ?tk=abcd 点击链接直接打开",
       "https://m.tb.cn/h.5EqXyZ?tk=abcd"},
      {"看看HTTPS://A.test/x?id=1”吧", "HTTPS://A.test/x?id=1"},
      {"<a href=\"http://a.test/?id=2\">", "http://a.test/?id=2"},
      {"  item.taobao.com/item.htm?id=3 ", "item.taobao.com/item.htm?id=3"},
      {"httpx://a.test", "httpx://a.test"},
  };
  // The input text is streamed into any failure message, so a failing pair can be read in the
  // output.
  for (const auto& [text, link] : cases) EXPECT_EQ(link_in_text(text), link) << text;
}

TEST(WebAddressesIn, FindsEveryAddressWithoutTheSentencesPunctuation) {
  const std::vector<std::pair<Text, std::vector<Text>>> cases = {
      {"快抢！https://item.taobao.com/item.htm?id=1 和 https://m.tb.cn/h.5Eq?tk=ab，两件一起买",
       {"https://item.taobao.com/item.htm?id=1", "https://m.tb.cn/h.5Eq?tk=ab"}},
      {"see http://a.test/?id=2. Or (http://b.test/x?id=3), or http://c.test/w_(1)!",
       {"http://a.test/?id=2", "http://b.test/x?id=3", "http://c.test/w_(1)"}},
      {"http://a.test/?id=4\r\nhttp://b.test/?id=5", {"http://a.test/?id=4", "http://b.test/?id=5"}},
      {"no address, only http:// and 5566", {}},
      {"", {}},
  };
  for (const auto& [text, addresses] : cases) {
    const auto found = web_addresses_in(text);
    // The results are copied into Texts so that the comparison does not depend on the element type
    // that web_addresses_in returns.
    EXPECT_EQ(std::vector<Text>(found.begin(), found.end()), addresses) << text;
    // Each address found must start inside the text's own buffer. The results are therefore views
    // into the text, which must outlive them.
    for (const std::string_view a : found)
      EXPECT_TRUE(a.data() >= text.data() && a.data() < text.data() + text.size());
  }
}

TEST(PasswordToken, OnlyATokenWithoutAnAddress) {
  // A token needs matching marks of one kind around at least a few letters and digits. Any address
  // in the text rules it out, even when a valid token is also present.
  const std::vector<std::pair<Text, bool>> cases = {
      {"￥AbCd1234Ef￥", true},
      {"复制这条信息€XyZ98765€，打开手机淘宝", true},
      {"(Qw3rTy12)", true},
      {"（Qw3rTy12）", true},
      {"?Qw3rTy12?", true},  // a lira sign after the trip through GBK
      {"￥AbCd1234Ef￥ https://m.tb.cn/h.x", false},
      {"￥AbC￥", false},        // too short for a token
      {"￥AbCd1234(", false},    // marks of different kinds
      {"(红色 连衣裙)", false},  // words, not a token
      {"", false},
  };
  for (const auto& [text, token] : cases) EXPECT_EQ(is_password_token(text), token) << text;
}

TEST(ItemIdInPage, IsTheFirstItemAddress) {
  // The short link comes first but carries no id, so it is passed over. The id comes from the
  // first item address, which sits in a script string with &amp; entities, and not from the later
  // anchor.
  EXPECT_EQ(item_id_in_page("<a href='https://m.tb.cn/'>x</a><script>var url = "
                            "\"https://item.taobao.com/item.htm?ut_sk=1&amp;id=520813250866&src=x\";</script>"
                            "<a href=\"https://item.taobao.com/item.htm?id=1\">"),
            "520813250866");
  // A page with no item address gives the empty id, and so does an empty page.
  EXPECT_EQ(item_id_in_page("<p>没有商品</p> https://shop.test/"), "");
  EXPECT_EQ(item_id_in_page(""), "");
}

TEST(MultibyteUtf8, NeedsValidUtf8WithAMultibyteSequence) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"\xE6\xA0\x87\xE9\xA2\x98 http://a.test", true},  // "标题" in UTF-8
      {"\xB1\xEA\xCC\xE2 http://a.test", false},         // "标题" in GBK
      {"plain ascii", false},
      {"\xC3\xA9", true},
      {"\xC0\xAF", false},          // overlong "/"
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xE6\xA0", false},          // cut short
      {"\xF0\x9F\x98\x80", true},   // four bytes
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
  };
  // The raw bytes are streamed into the failure message so that a failing case can be identified.
  for (const auto& [bytes, utf8] : cases) EXPECT_EQ(is_multibyte_utf8(bytes), utf8) << bytes;
}

// ---- the link file ----

using Rows = std::vector<LinkRow>;

// A link file's text, its expected rows in order, and the line numbers that held no link.
struct FileCase {
  const char* name;
  std::string text;
  Rows rows;
  // These are 1-based physical lines, where both \r\n and \n end a line. Blank lines are never
  // listed, as PlainList shows.
  std::vector<int> lines_without_link;
};

class LinkFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(LinkFile, GivesItsRows) {
  const LinkFileRows file = parse_link_file(GetParam().text);
  EXPECT_EQ(file.rows, GetParam().rows);
  EXPECT_EQ(file.lines_without_link, GetParam().lines_without_link);
}

// In the separator format an item may run over several lines, and the spaces before a title are
// kept, as "  T3" shows. In plain lines the first address is the link and the rest of the line,
// trimmed, becomes the title. ShareTexts shows the words on both sides of the link joined with a
// single space. Each row is written {link, title}.
INSTANTIATE_TEST_SUITE_P(
    Formats, LinkFile,
    ::testing::Values(
        FileCase{"SeparatorFormat",
                 "T1------链接分隔符------L1------商品分隔符------\r\nT2------链接分隔符------L2------"
                 "商品分隔符------",
                 {{"L1", "T1"}, {"L2", "T2"}},
                 {}},
        FileCase{
            "PlainList",
            "https://item.taobao.com/item.htm?id=1\r\n\r\n  红色 连衣裙\thttps://a.m.taobao.com/i2.htm  \n"
            "https://m.tb.cn/h.3 后面的字\n",
            {{"https://item.taobao.com/item.htm?id=1", ""},
             {"https://a.m.taobao.com/i2.htm", "红色 连衣裙"},
             {"https://m.tb.cn/h.3", "后面的字"}},
            {}},
        FileCase{"ShareTexts",
                 "【淘宝】限时特惠 https://m.tb.cn/h.5EqXyZ?tk=abcd 点击链接直接打开\r\n"
                 "商品标题一行\r\n",
                 {{"https://m.tb.cn/h.5EqXyZ?tk=abcd", "【淘宝】限时特惠 点击链接直接打开"}},
                 {2}},
        FileCase{"NoLinkAtAll", "只有文字\r\n￥AbCd1234Ef￥\r\n", {}, {1, 2}},
        FileCase{"SeparatorItemsOverLines",
                 "T1------链接分隔符------\r\nL1------商品分隔符------\n"
                 "没有链接------商品分隔符------\r\n\r\n  T3------链接分隔符------L3",
                 {{"L1", "T1"}, {"L3", "  T3"}},
                 {3}},
        FileCase{"Empty", "", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteLinkFile, ReadsBackExactly) {
  // Every awkward title must survive a write followed by a parse unchanged. These include embedded
  // CRLF, a lone CR or LF, doubled line ends, the separator word without its dashes, and a
  // trailing run of dashes.
  const Rows rows = {
      {"http://s.test/a?e=1&id=2", "红色 连衣裙"}, {"http://s.test/b", ""},
      {"http://s.test/c", "两行\r\n标题"},         {"http://s.test/d", "\r\n前后\r\n"},
      {"http://s.test/e", "\r\r\n\n已是双写"},     {"http://s.test/f", "单独的\r和\n"},
      {"http://s.test/g", "链接分隔符 没有横线"},  {"http://s.test/h", "结尾是横线-----"},
  };
  // broken starts at -1, so the test proves that write_link_file sets it, here to 0.
  int broken = -1;
  const Text file = write_link_file(rows, broken);
  EXPECT_EQ(broken, 0);
  EXPECT_EQ(parse_link_file(file).rows, rows);
  // This checks that each row is written as title, link separator, link, item separator, then
  // CRLF.
  EXPECT_EQ(
      text_find(file, "红色 连衣裙------链接分隔符------http://s.test/a?e=1&id=2------商品分隔符------\r\n"),
      1);
}

// A separator found inside a title or a link cannot be written as it is. It is split by a space
// between its two words, and each split is counted in broken.
TEST(WriteLinkFile, BreaksSeparatorsItCannotHoldAndCountsThem) {
  struct Case {
    LinkRow row;
    LinkRow read_back;
  };
  const std::vector<Case> cases = {
      {{"http://s.test/a", "A------链接分隔符------B"}, {"http://s.test/a", "A------链接 分隔符------B"}},
      {{"http://s.test/b", "A------商品分隔符------B"}, {"http://s.test/b", "A------商品 分隔符------B"}},
      // Would join the separator written after it.
      {{"http://s.test/c", "A------链接分隔符---"}, {"http://s.test/c", "A------链接 分隔符---"}},
      {{"http://s.test/d------商品分隔符", "T"}, {"http://s.test/d------商品 分隔符", "T"}},
  };
  for (const Case& c : cases) {
    int broken = -1;
    // A second row follows each case. An unbroken separator would also corrupt this next row,
    // which must still read back unchanged.
    const Text file = write_link_file({c.row, {"http://s.test/next", "N"}}, broken);
    // Each case holds exactly one separator to break, so the count is 1.
    EXPECT_EQ(broken, 1) << c.row.title;
    EXPECT_EQ(parse_link_file(file).rows, (Rows{c.read_back, {"http://s.test/next", "N"}})) << c.row.title;
  }
}

}  // namespace
}  // namespace pagloom
