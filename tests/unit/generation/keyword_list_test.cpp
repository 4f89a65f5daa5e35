// The keyword list of a run, checked before its first request.
#include "generation/keyword_list.h"

#include <gtest/gtest.h>

#include "fakes/fake_context.h"

namespace pagloom::testing {
namespace {

// Appends the bytes of `ch` `characters` times, so the length cases can build keywords of an exact
// character count. The result is compared to `check_keywords` output as written and passed through
// `utf8` only as box input.
Text long_keyword(int characters, std::string_view ch = "长") {
  Text k;
  for (int i = 0; i < characters; ++i) k += ch;
  return k;
}

// One row of the table: the raw box text, the keywords expected to be kept in order, and the log
// line for each refused keyword, in the order of refusal.
struct ListCase {
  const char* name;
  std::string utf8;  // the box's text, as the window gives it in UTF-8
  std::vector<Text> keywords;
  std::vector<Text> refused;  // their log lines
};

class KeywordChecks : public ::testing::TestWithParam<ListCase> {};

// Every case checks against the suffix "htm". Refusals are formatted with `refused_keyword_line`,
// so both the wording of each reason and the order of refusals are pinned.
TEST_P(KeywordChecks, KeepUsableKeywordsAndSayWhyEachOtherIsSkipped) {
  FakeWorld w;
  const KeywordList list = check_keywords(w.ctx, GetParam().utf8, "htm");
  EXPECT_EQ(list.keywords, GetParam().keywords);
  std::vector<Text> lines;
  for (const RefusedKeyword& r : list.refused) lines.push_back(refused_keyword_line(r));
  EXPECT_EQ(lines, GetParam().refused);
}

// Gives, through the fake codec, the UTF-8 that the box hands over for text written here as GBK.
// Bytes appended outside this call go into the box text unchanged.
std::string utf8(std::string_view gbk) { return FakeTextCodec().utf8_from_gbk(gbk); }

// Expected keywords are never passed through `utf8`, so kept keywords come back in the form the
// literals are written in, not as UTF-8. In the length case, 82 characters are 246 bytes, plus 4
// for ".htm" gives 250, and the 7 bytes of the temporary name bring it to 257, over 255. 81
// characters give 254, which fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordChecks,
    ::testing::Values(
        ListCase{"TrimmedAndBlankLinesDropped",
                 utf8("手机壳   \r\n\r\n  \t \r\n\xA1\xA1连衣裙\xA1\xA1\r\nb\r\n") + "\xC2\xA0" + "c",
                 {"手机壳", "连衣裙", "b", "c"},
                 {}},
        ListCase{"DuplicatesOnceAsciiCaseBlind",
                 utf8("手机壳\r\nAbc\r\n手机壳   \r\nabc\r\nABC\r\n手机殼"),
                 {"手机壳", "Abc", "手机殼"},
                 {"跳过关键词\"手机壳\"：与前面的关键词重复，同名的页面只生成一次\r\n",
                  "跳过关键词\"abc\"：与前面的关键词重复，同名的页面只生成一次\r\n",
                  "跳过关键词\"ABC\"：与前面的关键词重复，同名的页面只生成一次\r\n"}},
        ListCase{
            "NotAFileName",
            utf8("a/b\r\n../x\r\n..\r\n.\r\nc\\d\r\n") + "tab\x01x",
            {},
            {"跳过关键词\"a/b\"：文件名不能含有“/”或“\\”\r\n",
             "跳过关键词\"../x\"：文件名不能含有“/”或“\\”\r\n",
             "跳过关键词\"..\"：不能用“.”或“..”作文件名\r\n", "跳过关键词\".\"：不能用“.”或“..”作文件名\r\n",
             "跳过关键词\"c\\d\"：文件名不能含有“/”或“\\”\r\n",
             "跳过关键词\"tab\x01x\"：文件名不能含有控制字符\r\n"}},
        // "乗" is 81 5C in GBK: a trail byte that looks like "\" is no separator.
        ListCase{"TrailByteLikeABackslashIsFine", utf8("\x81\x5C"), {"\x81\x5C"}, {}},
        ListCase{"ReservedNames",
                 utf8("模板文件\r\n效果预览\r\n模板文件2"),
                 {"模板文件2"},
                 {"跳过关键词\"模板文件\"：这是模板文件夹保留的文件名\r\n",
                  "跳过关键词\"效果预览\"：这是模板文件夹保留的文件名\r\n"}},
        ListCase{"CharactersGbkCannotHold",
                 utf8("礼物") + "\xF0\x9F\x8E\x81\r\n" + utf8("礼物") + "\xF0\x9F\x8E\x84\r\n" +
                     "\xE0\xB8\x81" + "5",
                 {},
                 {"跳过关键词\"礼物[U+1F381]\"：含有GBK编码无法表示的字符，不能用作文件名\r\n",
                  "跳过关键词\"礼物[U+1F384]\"：含有GBK编码无法表示的字符，不能用作文件名\r\n",
                  "跳过关键词\"[U+0E01]5\"：含有GBK编码无法表示的字符，不能用作文件名\r\n"}},
        // 81 characters are 243 bytes of UTF-8, 247 with ".htm": the most that
        // leaves the 7 bytes of the temporary name within 255.
        ListCase{
            "LengthThatFitsWithTheSuffix",
            utf8(long_keyword(82)) + "\r\n" + utf8(long_keyword(212)) + "\r\n" + utf8(long_keyword(81)),
            {long_keyword(81)},
            {text_concat("跳过关键词\"", long_keyword(82), "\"：太长，加上“.htm”后超出文件名的长度上限\r\n"),
             text_concat("跳过关键词\"", long_keyword(212),
                         "\"：太长，加上“.htm”后超出文件名的长度上限\r\n")}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pagloom::testing
