#include "text/html.h"

#include "text/address.h"

namespace pagloom {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The length of the character reference that starts at text[at] (an "&"):
// "&name;", "&#digits;" or "&#xhex;"; 0 when none starts there.
std::size_t reference_length(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const std::size_t digits = i;
    while (i < text.size() && (hex ? is_hex_digit(text[i]) : is_digit(text[i]))) ++i;
    if (i == digits) return 0;
  } else {
    if (i >= text.size() || !is_ascii_letter(text[i])) return 0;
    while (i < text.size() && (is_ascii_letter(text[i]) || is_digit(text[i]))) ++i;
  }
  return i < text.size() && text[i] == ';' ? i + 1 - at : 0;
}

void append_escaped(Text& out, char c) {
  switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    default:
      out += c;
  }
}

// Escapes every byte html_escape escapes, but keeps character references.
Text escape_keeping_references(std::string_view text) {
  Text out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (const std::size_t n = reference_length(text, i); n > 0) {
        out.append(text.substr(i, n));
        i += n - 1;
        continue;
      }
    }
    append_escaped(out, text[i]);
  }
  return out;
}

// True where a tag begins: "<" followed by a letter, "/", "!" or "?". A "<"
// before anything else ("a < b", "<3") is text.
bool tag_starts(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size()) return false;
  const char next = text[at + 1];
  return is_ascii_letter(next) || next == '/' || next == '!' || next == '?';
}

}  // namespace

Text html_escape(std::string_view text) {
  Text out;
  out.reserve(text.size());
  for (const char c : text) append_escaped(out, c);
  return out;
}

Text html_field(std::string_view text) {
  Text bare;
  bare.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<' && tag_starts(text, i)) {
      const std::size_t close = text.find('>', i);
      // A tag never closed runs to the end: nothing after it can be trusted
      // to be text.
      if (close == std::string_view::npos) break;
      i = close;
      continue;
    }
    bare += text[i];
  }
  return escape_keeping_references(bare);
}

std::optional<Text> html_web_address(std::string_view address) {
  address = trim_space(address);
  if (!is_web_address(address) && !address.starts_with("//")) return std::nullopt;
  return escape_keeping_references(address);
}

}  // namespace pagloom
