// Number formats and RK values: how a cell's format shows its number, and
// the number a compressed RK value stands for.
#pragma once

#include <cstdint>
#include <string_view>

namespace pagloom::xls_reader {

// How the cell's number format shows a number.
enum class NumberShape : std::uint8_t { Plain, Date, DateTime, Time };

// The shape of numbers in the format `code`: from its first section, the
// letters outside quoted text, [..] and escapes. A month or minute "m"
// alone counts as a date.
[[nodiscard]] NumberShape shape_of_code(std::string_view code);

// The shape of the number formats built in under `id`.
[[nodiscard]] NumberShape shape_of_builtin(std::uint16_t id);

// The number of an RK value: bit 1 set, a signed 30-bit integer; else the
// top 30 bits of a double; bit 0 set, divided by 100.
[[nodiscard]] double rk_number(std::uint32_t rk);

}  // namespace pagloom::xls_reader
