/*
 * Checks three naming rules for generated pages. The first is the suffix the user types. The
 * second is the keywords that would clash with the template folder's own files. The third is the
 * minute and date stamps, written zero-padded and parsed strictly.
 */
#include "site/page_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ports/local_time.h"

namespace pagloom::testing {
namespace {

struct SuffixCase {
  const char* name;
  Text typed;
  std::optional<Text> suffix;  // nullopt: refused
};

class Suffix : public ::testing::TestWithParam<SuffixCase> {};

// A suffix is trimmed of surrounding whitespace and must be one to eight ASCII letters or digits,
// keeping its case. An empty or blank entry gives htm, and anything else gives nullopt.
TEST_P(Suffix, IsOneToEightAsciiLettersOrDigits) {
  EXPECT_EQ(page_suffix(GetParam().typed), GetParam().suffix);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Suffix,
    ::testing::Values(
        SuffixCase{"EmptyIsHtm", "", "htm"}, SuffixCase{"BlankIsHtm", "  ", "htm"},
        SuffixCase{"Html", "html", "html"}, SuffixCase{"CaseKept", "HTML", "HTML"},
        SuffixCase{"SurroundingSpaceDropped", " shtml\t", "shtml"}, SuffixCase{"OneDigit", "5", "5"},
        SuffixCase{"EightCharacters", "abcdefg8", "abcdefg8"},
        SuffixCase{"NineCharacters", "abcdefgh9", std::nullopt},
        SuffixCase{"LeadingDot", ".html", std::nullopt}, SuffixCase{"InnerDot", "tar.gz", std::nullopt},
        SuffixCase{"InnerSpace", "ht m", std::nullopt}, SuffixCase{"Separator", "x/htm", std::nullopt},
        SuffixCase{"Dash", "htm-1", std::nullopt}, SuffixCase{"FullWidthLetters", "ｈｔｍ", std::nullopt},
        SuffixCase{"Chinese", "网页", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Reserved names match regardless of ASCII case but only as a whole name, so index2, my index or
// sitemaps stay ordinary keywords.
TEST(ReservedKeywords, NameTheFolderOwnFilesWhateverTheCase) {
  for (const char* reserved : {"模板文件", "效果预览", "索引模板", "index", "INDEX", "Sitemap", "sitemap"})
    EXPECT_TRUE(is_reserved_keyword(reserved)) << reserved;
  for (const char* page : {"", "index2", "my index", "sitemaps", "模板", "效果预览图", "连衣裙"})
    EXPECT_FALSE(is_reserved_keyword(page)) << page;
}

// A stamp reads YYYY-MM-DD HH:MM, each part zero-padded. Parsing rejects missing padding, a month,
// hour or minute out of range, another separator, trailing space, and letters or signs inside a
// number.
TEST(LocalTimeStamps, AreZeroPaddedAndReadBackExactly) {
  const LocalTime t{2026, 3, 4, 5, 6};
  EXPECT_EQ(minute_stamp(t), "2026-03-04 05:06");
  EXPECT_EQ(date_stamp(t), "2026-03-04");
  EXPECT_EQ(parse_minute_stamp("2026-03-04 05:06"), t);
  EXPECT_EQ(parse_minute_stamp("2026-12-31 23:59"), (LocalTime{2026, 12, 31, 23, 59}));
  for (const char* bad :
       {"", "2026-03-04", "2026-03-04 5:06", "2026-13-04 05:06", "2026-03-04 24:00", "2026-03-04 05:60",
        "2026-00-04 05:06", "2026/03/04 05:06", "2026-03-04 05:06 ", "20a6-03-04 05:06", "2026-+3-04 05:06"})
    EXPECT_EQ(parse_minute_stamp(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace pagloom::testing
