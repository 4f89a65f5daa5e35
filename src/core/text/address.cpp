/*
 * Encodes an address byte by byte as "%XX", with upper-case hex from kHex taken from the high and
 * low nibble of the unsigned byte. wire_address escapes only what may not stand raw and keeps
 * existing escapes. percent_encode_query_value escapes every byte but the unreserved ones, so its
 * output passes through wire_address unchanged.
 */
#include "text/address.h"

#include "text/text.h"

namespace pagloom {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// ASCII bytes that may not stand raw in an address: a strict parser refuses
// them, and a request carrying one would be dropped.
bool is_unsafe_ascii(char c) { return std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos; }

}  // namespace

bool is_web_address(std::string_view address) {
  return text_starts_with_ci(address, "http://") || text_starts_with_ci(address, "https://");
}

std::string wire_address(std::string_view address) {
  std::string out;
  out.reserve(address.size());
  for (std::size_t i = 0; i < address.size(); ++i) {
    const char ch = address[i];
    const auto b = static_cast<unsigned char>(ch);
    // A "%" followed by two hex digits is an escape and is kept: "%2F" stays as it is, while "%G1"
    // or a trailing "%" becomes "%25".
    const bool stray_percent =
        ch == '%' && !(i + 2 < address.size() && is_hex(address[i + 1]) && is_hex(address[i + 2]));
    // Bytes 0x00 to 0x20 cover space and the control bytes, and 0x7F is DEL; a GBK byte 0xB0
    // becomes "%B0".
    if (b >= 0x80 || b <= 0x20 || b == 0x7F || stray_percent || is_unsafe_ascii(ch)) {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

std::string percent_encode_query_value(std::string_view value) {
  std::string out;
  out.reserve(value.size() * 3);
  for (const char ch : value) {
    const auto b = static_cast<unsigned char>(ch);
    const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                            ch == '-' || ch == '.' || ch == '_' || ch == '~';
    if (unreserved) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    }
  }
  return out;
}

}  // namespace pagloom
