// Web addresses as bytes: which texts are web addresses, and what of an
// address is escaped before it goes on the wire.
#include <gtest/gtest.h>

#include "text/address.h"

namespace pagloom {
namespace {

TEST(IsWebAddress, HttpOrHttpsInAnyLetterCase) {
  const struct {
    std::string_view in;
    bool web;
  } cases[] = {
      {"http://a", true}, {"HTTPS://a", true},  {"hTtP://", true},         {"https:/a", false},
      {"ftp://a", false}, {" http://a", false}, {"C:\\run\\a.htm", false}, {"file:///a", false},
      {"", false},        {"http:", false},     {"httpx://a", false},      {"\xC8\xCChttp://a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(is_web_address(c.in), c.web);
  }
}

TEST(WireAddress, EscapesWhatAnAddressMayNotHoldRawAndKeepsTheRest) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"", ""},
      {"https://s.taobao.com/search?q=a&b=1#x", "https://s.taobao.com/search?q=a&b=1#x"},
      // GBK bytes become escapes of those bytes, not of UTF-8.
      {"http://h/?q=\xC4\xD0\xD7\xB0", "http://h/?q=%C4%D0%D7%B0"},
      {"http://h/a b\tc\r\n", "http://h/a%20b%09c%0D%0A"},
      {"http://h/\"<>\\^`{|}", "http://h/%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"http://h/\x7F\x01", "http://h/%7F%01"},
      // An escape stays; a "%" that begins none is escaped itself.
      {"http://h/%41%e4", "http://h/%41%e4"},
      {"http://h/100%", "http://h/100%25"},
      {"http://h/%4", "http://h/%254"},
      {"http://h/%G1", "http://h/%25G1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string wired = wire_address(c.in);
    EXPECT_EQ(wired, c.out);
    EXPECT_EQ(wire_address(wired), wired);  // a wired address goes out unchanged
  }
}

}  // namespace
}  // namespace pagloom
