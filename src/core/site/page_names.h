// How the keyword pages of a template folder are named: the page suffix the
// user types, the keywords that would name one of the folder's own files,
// and a page's file name.
#pragma once

#include <optional>
#include <string_view>

#include "text/text.h"

namespace pagloom {

// The suffix when the suffix box is left empty.
inline constexpr std::string_view kDefaultPageSuffix = "htm";

// The page suffix typed into the suffix box, without the dot: 1 to 8 ASCII
// letters or digits, surrounding white space ignored; the empty box gives
// kDefaultPageSuffix. nullopt for anything else.
[[nodiscard]] std::optional<Text> page_suffix(std::string_view typed);

// What the log says when page_suffix refuses the box: what is allowed.
[[nodiscard]] Text page_suffix_refusal();

// True when `keyword` names one of the template folder's own files (the
// template, its preview, the index, its template, the sitemap), ASCII letters
// compared case-blind as a case-blind file system would, whatever the suffix.
[[nodiscard]] bool is_reserved_keyword(std::string_view keyword) noexcept;

// "<keyword>.<suffix>".
[[nodiscard]] Text page_file_name(std::string_view keyword, std::string_view suffix);

}  // namespace pagloom
