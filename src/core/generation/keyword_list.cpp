#include "generation/keyword_list.h"

#include <set>

#include "site/page_names.h"

namespace pagloom {
namespace {

// White space a keyword may carry at either end, in UTF-8: besides ASCII's,
// the no-break space and the ideographic space of Chinese input methods.
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

std::string_view trim_keyword(std::string_view line) {
  for (;;) {
    const std::size_t before = line.size();
    line = trim_space(line);
    for (const std::string_view space : {kNoBreakSpace, kIdeographicSpace}) {
      while (line.starts_with(space)) line.remove_prefix(space.size());
      while (line.ends_with(space)) line.remove_suffix(space.size());
    }
    if (line.size() == before) return line;
  }
}

// UTF-8 with its ASCII letters in lower case. UTF-8 holds no ASCII byte
// inside a longer character, so no other character can change.
std::string folded(std::string_view utf8) {
  std::string out(utf8);
  for (char& c : out) c = ascii_fold(c);
  return out;
}

// The length of the UTF-8 character that `lead` begins.
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string code_point_name(std::string_view ch) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(ch[i]) & 0x3Fu; };
  unsigned cp = static_cast<unsigned char>(ch[0]);
  if (ch.size() == 2) cp = ((cp & 0x1Fu) << 6) | b(1);
  if (ch.size() == 3) cp = ((cp & 0x0Fu) << 12) | (b(1) << 6) | b(2);
  if (ch.size() == 4) cp = ((cp & 0x07u) << 18) | (b(1) << 12) | (b(2) << 6) | b(3);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (; cp != 0 || digits.size() < 4; cp >>= 4) digits.insert(digits.begin(), kHex[cp & 0xFu]);
  return "[U+" + digits + "]";
}

// The keyword as the log can show it: each character GBK cannot hold as
// its code point.
Text shown_with_code_points(const Context& ctx, std::string_view utf8) {
  Text shown;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = std::min(utf8_length(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    const std::string_view ch = utf8.substr(i, n);
    int unmappable = 0;
    const Text gbk = ctx.codec.gbk_from_utf8(ch, unmappable);
    shown += unmappable == 0 ? gbk : code_point_name(ch);
    i += n;
  }
  return shown;
}

// Why FileSystem::is_safe_name refused `keyword`, in the terms of the
// template-name rule.
Text unsafe_name_reason(std::string_view keyword) {
  if (keyword == "." || keyword == "..") return "不能用“.”或“..”作文件名";
  bool separator = false;
  bool control = false;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    const auto b = static_cast<unsigned char>(keyword[i]);
    if (b >= 0x80) {
      ++i;  // a two-byte character, whose trail byte may look like "\"
      continue;
    }
    separator = separator || b == '/' || b == '\\';
    control = control || b < 0x20 || b == 0x7F;
  }
  if (separator) return "文件名不能含有“/”或“\\”";
  if (control) return "文件名不能含有控制字符";
  return "含有无法识别的字符";
}

}  // namespace

KeywordList check_keywords(const Context& ctx, std::string_view lines, std::string_view suffix) {
  KeywordList list;
  std::set<std::string, std::less<>> seen;
  for (const Text& line : text_split(lines, "\n")) {
    const std::string_view utf8 = trim_keyword(line);
    if (utf8.empty()) continue;
    int unmappable = 0;
    const Text keyword = ctx.codec.gbk_from_utf8(utf8, unmappable);
    const auto refuse = [&](Text shown, Text reason) {
      list.refused.push_back({std::move(shown), std::move(reason)});
    };
    if (!seen.insert(folded(utf8)).second) {
      refuse(shown_with_code_points(ctx, utf8), "与前面的关键词重复，同名的页面只生成一次");
    } else if (unmappable > 0) {
      refuse(shown_with_code_points(ctx, utf8), "含有GBK编码无法表示的字符，不能用作文件名");
    } else if (!ctx.files.is_safe_name(keyword)) {
      refuse(keyword, unsafe_name_reason(keyword));
    } else if (is_reserved_keyword(keyword)) {
      refuse(keyword, "这是模板文件夹保留的文件名");
    } else if (!ctx.files.name_fits(page_file_name(keyword, suffix))) {
      refuse(keyword, text_concat("太长，加上“.", suffix, "”后超出文件名的长度上限"));
    } else {
      list.keywords.push_back(keyword);
    }
  }
  return list;
}

bool holds_a_keyword(std::string_view lines) {
  for (const Text& line : text_split(lines, "\n"))
    if (!trim_keyword(line).empty()) return true;
  return false;
}

Text refused_keyword_line(const RefusedKeyword& refused) {
  return text_concat("跳过关键词\"", refused.keyword, "\"：", refused.reason, "\r\n");
}

}  // namespace pagloom
