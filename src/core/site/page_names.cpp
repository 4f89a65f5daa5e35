/*
 * Checks the page suffix the user types, tells which keywords would collide with the folder's own
 * files, and builds a page's file name. The suffix rule and its refusal text state the same limit
 * of 1 to 8 letters or digits.
 */
#include "site/page_names.h"

#include <array>

namespace pagloom {
namespace {

// The names of the folder's own files without their suffix.
constexpr std::array<std::string_view, 5> kReserved = {"模板文件", "效果预览", "索引模板", "index",
                                                       "sitemap"};

constexpr std::size_t kMaxSuffixLength = 8;

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::optional<Text> page_suffix(std::string_view typed) {
  const std::string_view s = trim_space(typed);
  if (s.empty()) return Text(kDefaultPageSuffix);
  // The length is checked in bytes after trimming: " HTML5 " becomes "HTML5" and passes, while
  // ".html" fails on its dot.
  if (s.size() > kMaxSuffixLength) return std::nullopt;
  for (const char c : s) {
    if (!is_ascii_alnum(c)) return std::nullopt;
  }
  return Text(s);
}

Text page_suffix_refusal() {
  return "文件后缀只能是1到8个英文字母或数字，不带点，例如htm或html；留空时用htm。请修改“文件后缀”后再生成\r"
         "\n";
}

bool is_reserved_keyword(std::string_view keyword) noexcept {
  for (const std::string_view own : kReserved) {
    if (text_equals_ci(keyword, own)) return true;
  }
  return false;
}

Text page_file_name(std::string_view keyword, std::string_view suffix) {
  return text_concat(keyword, ".", suffix);
}

}  // namespace pagloom
