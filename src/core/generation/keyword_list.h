// The keyword list of a run, checked once before the run's first request:
// every keyword left names a page file the run can write, and no two name
// the same file.
#pragma once

#include <string_view>
#include <vector>

#include "ports/context.h"
#include "text/text.h"

namespace pagloom {

// A keyword the run leaves out, and why.
struct RefusedKeyword {
  Text keyword;  // as the log shows it: a character GBK cannot hold as "[U+XXXX]"
  Text reason;
};

struct KeywordList {
  std::vector<Text> keywords;  // in list order
  std::vector<RefusedKeyword> refused;
};

// The keywords of `lines` (UTF-8, one keyword a line). Each line is trimmed
// of surrounding white space (ASCII, no-break and ideographic spaces) and a
// blank one is dropped. Refused, each with its reason: a keyword that repeats
// an earlier one (ASCII letters compared case-blind), one holding a
// character GBK cannot hold, one that is not a single safe file name
// (FileSystem::is_safe_name), one of the template folder's reserved names,
// and one whose file name "<keyword>.<suffix>" is too long for the file
// system.
[[nodiscard]] KeywordList check_keywords(const Context& ctx, std::string_view lines, std::string_view suffix);

// True when a line of `lines` (UTF-8) holds more than white space.
[[nodiscard]] bool holds_a_keyword(std::string_view lines);

// The log line of a refused keyword, with its line break.
[[nodiscard]] Text refused_keyword_line(const RefusedKeyword& refused);

}  // namespace pagloom
