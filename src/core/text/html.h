// Texts on their way into an HTML page: escaping, and the product fields
// that come from other sites' pages made safe to stand in an element or a
// quoted attribute. Pure functions over GBK bytes; the bytes they look at
// (& < > " ') never occur inside a two-byte GBK character.
#pragma once

#include <optional>
#include <string_view>

#include "text/text.h"

namespace pagloom {

// Plain text as HTML: "&" "<" ">" "\"" and "'" become "&amp;" "&lt;"
// "&gt;" "&quot;" and "&#39;"; every other byte is kept.
[[nodiscard]] Text html_escape(std::string_view text);

// A text cut out of someone else's HTML (a title, a merchant name, a
// price): its tags are removed, and what is left is escaped as html_escape
// does, except that a character reference already in it ("&amp;", "&#38;",
// "&#x26;") is kept as it is rather than escaped twice.
[[nodiscard]] Text html_field(std::string_view text);

// A web address for an href or src: nullopt unless, after its surrounding
// white space, it begins with "http://", "https://" (any letter case) or "//"
// (the page's own scheme). A kept address is escaped as html_field escapes,
// without removing anything.
[[nodiscard]] std::optional<Text> html_web_address(std::string_view address);

}  // namespace pagloom
