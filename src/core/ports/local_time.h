// Wall-clock times in the local time zone, to the minute: when a page was
// made, and how such a time is written into pages, indexes and sitemaps.
#pragma once

#include <compare>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace pagloom {

struct LocalTime {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;   // 0-23
  int minute = 0;
  friend auto operator<=>(const LocalTime&, const LocalTime&) = default;
};

// "YYYY-MM-DD HH:MM", zero-padded.
[[nodiscard]] Text minute_stamp(const LocalTime& t);

// "YYYY-MM-DD", zero-padded (a W3C date).
[[nodiscard]] Text date_stamp(const LocalTime& t);

// The time of a minute_stamp text, exactly that form; nullopt for anything
// else, a field out of its range included.
[[nodiscard]] std::optional<LocalTime> parse_minute_stamp(std::string_view stamp);

[[nodiscard]] bool same_day(const LocalTime& a, const LocalTime& b) noexcept;

}  // namespace pagloom
