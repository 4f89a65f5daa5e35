/*
 * Finds how a number format shows numbers by scanning the letters of its first section, and
 * unpacks RK-compressed numbers. shape_of_code skips quoted text, escaped characters and bracketed
 * parts, and it counts only elapsed-time brackets as time.
 */
#include "xls_reader/number_format.h"

#include <cstring>

#include "text/text.h"

namespace pagloom::xls_reader {
namespace {

// True for the inside of [h], [hh], [mm], [ss] (either letter case): one
// of the letters h, m, s, repeated.
bool elapsed_time(std::string_view inner) {
  if (inner.empty()) return false;
  const char letter = ascii_fold(inner[0]);
  if (letter != 'h' && letter != 'm' && letter != 's') return false;
  // The test passes only when every letter is the same one: [hh] counts, while [hm] and [Red] do
  // not.
  for (const char c : inner)
    if (ascii_fold(c) != letter) return false;
  return true;
}

}  // namespace

NumberShape shape_of_code(std::string_view code) {
  bool date = false, time = false, month = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == ';') break;
    if (c == '"') {
      const std::size_t end = code.find('"', i + 1);
      if (end == std::string_view::npos) break;
      i = end;
    } else if (c == '[') {
      const std::size_t end = code.find(']', i + 1);
      if (end == std::string_view::npos) break;
      // [h], [mm], [ss]: elapsed time; not a colour such as [Magenta].
      if (elapsed_time(code.substr(i + 1, end - i - 1))) time = true;
      i = end;
    } else if (c == '\\' || c == '_' || c == '*') {
      // Each of these takes the next character as it stands, so that character is skipped.
      ++i;
    } else if (c == 'y' || c == 'Y' || c == 'd' || c == 'D') {
      date = true;
    } else if (c == 'h' || c == 'H' || c == 's' || c == 'S') {
      time = true;
    } else if (c == 'm' || c == 'M') {
      month = true;
    } else if ((c == 'e' || c == 'E') && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) {
      return NumberShape::Plain;  // scientific
    }
  }
  if (date && time) return NumberShape::DateTime;
  // An m with no h or s is a month: "mm/yy" gives Date, while "h:mm" gives Time.
  if (date || (month && !time)) return NumberShape::Date;
  if (time) return NumberShape::Time;
  return NumberShape::Plain;
}

NumberShape shape_of_builtin(std::uint16_t id) {
  if ((id >= 14 && id <= 17)) return NumberShape::Date;
  if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return NumberShape::Time;
  if (id == 22) return NumberShape::DateTime;
  return NumberShape::Plain;
}

double rk_number(std::uint32_t rk) {
  double value = 0;
  // For rk 0x193, bits 1 and 0 are both set, so 0x193 >> 2 = 100, and dividing by 100 gives 1.
  if ((rk & 0x02) != 0) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    // The 30 bits become the double's high bits, and its low 34 bits are zero.
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFC) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 0x01) != 0 ? value / 100 : value;
}

}  // namespace pagloom::xls_reader
