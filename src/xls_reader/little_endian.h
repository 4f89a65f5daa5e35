// Little-endian numbers at a byte offset of a record or sector. The caller
// has checked that the bytes are there.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace pagloom::xls_reader {

[[nodiscard]] inline std::uint16_t u16(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1])
                                                                            << 8);
}

[[nodiscard]] inline std::uint32_t u32(std::string_view s, std::size_t at) {
  return static_cast<std::uint32_t>(u16(s, at)) | static_cast<std::uint32_t>(u16(s, at + 2)) << 16;
}

// An IEEE 754 double.
[[nodiscard]] inline double f64(std::string_view s, std::size_t at) {
  const std::uint64_t bits =
      static_cast<std::uint64_t>(u32(s, at)) | static_cast<std::uint64_t>(u32(s, at + 4)) << 32;
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace pagloom::xls_reader
