#include "xls_reader/number_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace pagloom::xls_reader {
namespace {

const char* name_of(NumberShape s) {
  switch (s) {
    case NumberShape::Plain:
      return "Plain";
    case NumberShape::Date:
      return "Date";
    case NumberShape::DateTime:
      return "DateTime";
    case NumberShape::Time:
      return "Time";
  }
  return "?";
}

TEST(NumberFormat, ShapeOfCode) {
  const struct {
    const char* code;
    NumberShape shape;
  } cases[] = {
      {"General", NumberShape::Plain},
      {"0.00", NumberShape::Plain},
      {"#,##0.00", NumberShape::Plain},
      {"0%", NumberShape::Plain},
      {"@", NumberShape::Plain},  // text: no shape of a number
      {"0.00E+00", NumberShape::Plain},
      {"##0.0e-0", NumberShape::Plain},
      {"\"d\"0", NumberShape::Plain},  // quoted letters are no date
      {"0\" hours\"", NumberShape::Plain},
      {"\\d0", NumberShape::Plain},       // an escaped letter neither
      {"_d0", NumberShape::Plain},        // nor the width of one
      {"*s0", NumberShape::Plain},        // nor a fill
      {"[Red]0.00", NumberShape::Plain},  // a colour is no elapsed time
      {"[$-804]0.00", NumberShape::Plain},
      {"[Magenta]0.00", NumberShape::Plain},  // a colour that starts like minutes
      {"[MAGENTA]#,##0", NumberShape::Plain},
      {"[Magenta]h:mm", NumberShape::Time},
      {"[hm]0", NumberShape::Plain},
      {"\"d", NumberShape::Plain},       // an open quote ends the reading
      {"0;[h]:mm", NumberShape::Plain},  // only the first section counts
      {"[h]:mm", NumberShape::Time},
      {"[mm]:ss", NumberShape::Time},
      {"[ss].00", NumberShape::Time},
      {"[H]", NumberShape::Time},
      {"[HH]:mm", NumberShape::Time},
      {"h:mm", NumberShape::Time},
      {"hh:mm:ss", NumberShape::Time},
      {"mm:ss", NumberShape::Time},  // minutes beside seconds
      {"h:mm AM/PM", NumberShape::Time},
      {"yyyy-mm-dd", NumberShape::Date},
      {"m/d/yy", NumberShape::Date},
      {"mmm", NumberShape::Date},  // a month alone
      {"MMMM YYYY", NumberShape::Date},
      {"d", NumberShape::Date},
      {"[$-804]yyyy\"year\"m\"month\"d\"day\"", NumberShape::Date},
      {"[Red]yyyy-mm-dd", NumberShape::Date},
      {"yyyy-mm-dd;@", NumberShape::Date},
      {"yyyy-mm-dd hh:mm", NumberShape::DateTime},
      {"m/d/yy h:mm", NumberShape::DateTime},
      {"d \"at\" [h]", NumberShape::DateTime},
      {"", NumberShape::Plain},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(name_of(shape_of_code(c.code)), name_of(c.shape)) << "format " << c.code;
}

TEST(NumberFormat, ShapeOfBuiltin) {
  const struct {
    std::uint16_t first, last;
    NumberShape shape;
  } ranges[] = {
      {0, 13, NumberShape::Plain},     {14, 17, NumberShape::Date},  {18, 21, NumberShape::Time},
      {22, 22, NumberShape::DateTime}, {23, 44, NumberShape::Plain}, {45, 47, NumberShape::Time},
      {48, 200, NumberShape::Plain},
  };
  for (const auto& r : ranges)
    for (std::uint32_t id = r.first; id <= r.last; ++id)
      EXPECT_STREQ(name_of(shape_of_builtin(static_cast<std::uint16_t>(id))), name_of(r.shape))
          << "id " << id;
}

// The RK value of the top 30 bits of `d`.
std::uint32_t rk_of_double(double d) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  return static_cast<std::uint32_t>(bits >> 32) & 0xFFFFFFFC;
}
std::uint32_t rk_of_integer(std::int32_t i) { return static_cast<std::uint32_t>(i) << 2 | 0x02; }

TEST(NumberFormat, RkNumberOfEachFlagCombination) {
  const struct {
    std::uint32_t rk;
    double number;
  } cases[] = {
      {rk_of_integer(123), 123},              // integer
      {rk_of_integer(12345) | 0x01, 123.45},  // integer, times 100
      {rk_of_double(1.5), 1.5},               // double
      {rk_of_double(1.5) | 0x01, 0.015},      // double, times 100
      {rk_of_integer(-5), -5},
      {rk_of_integer(-12345) | 0x01, -123.45},
      {rk_of_double(-2.5), -2.5},
      {rk_of_double(-2.5) | 0x01, -0.025},
      {rk_of_integer(0), 0},
      {rk_of_integer(536870911), 536870911},    // the largest 30-bit integer
      {rk_of_integer(-536870912), -536870912},  // and the smallest
      {rk_of_double(43831.0), 43831.0},         // a date serial
      {rk_of_double(0.0), 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(rk_number(c.rk), c.number) << "rk " << std::hex << c.rk;
}

}  // namespace
}  // namespace pagloom::xls_reader
