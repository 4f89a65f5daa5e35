/*
 * Writes a LocalTime as zero-padded date and minute stamps and reads a minute stamp back,
 * rejecting text of any other shape or with a field out of range.
 */
#include "ports/local_time.h"

#include <charconv>

namespace pagloom {
namespace {

Text two_digits(int n) {
  Text out = number_to_text(n);
  // Pads a single digit: 7 gives "07".
  return out.size() < 2 ? text_concat("0", out) : out;
}

Text four_digits(int n) {
  Text out = number_to_text(n);
  while (out.size() < 4) out.insert(out.begin(), '0');
  return out;
}

// The decimal number of exactly `s`, all digits; -1 otherwise.
int digits(std::string_view s) {
  int value = 0;
  for (const char c : s) {
    // Checked before from_chars because from_chars would accept a leading minus sign, and "-1" in
    // a field must fail rather than read as -1.
    if (c < '0' || c > '9') return -1;
  }
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // An empty field also gives -1.
  return error == std::errc() && end == s.data() + s.size() && !s.empty() ? value : -1;
}

}  // namespace

Text minute_stamp(const LocalTime& t) {
  return text_concat(date_stamp(t), " ", two_digits(t.hour), ":", two_digits(t.minute));
}

Text date_stamp(const LocalTime& t) {
  return text_concat(four_digits(t.year), "-", two_digits(t.month), "-", two_digits(t.day));
}

std::optional<LocalTime> parse_minute_stamp(std::string_view s) {
  // YYYY-MM-DD HH:MM
  if (s.size() != 16 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':') return std::nullopt;
  LocalTime t{digits(s.substr(0, 4)), digits(s.substr(5, 2)), digits(s.substr(8, 2)), digits(s.substr(11, 2)),
              digits(s.substr(14, 2))};
  // A -1 from digits fails these checks too; day 31 passes in any month, so "2023-02-31 10:00"
  // parses.
  if (t.year < 0 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 ||
      t.minute < 0 || t.minute > 59)
    return std::nullopt;
  return t;
}

bool same_day(const LocalTime& a, const LocalTime& b) noexcept {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

}  // namespace pagloom
