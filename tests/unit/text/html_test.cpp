// Texts on their way into a page: query values for the wire, plain text and
// other sites' fields as HTML.
#include <gtest/gtest.h>

#include "text/address.h"
#include "text/html.h"

namespace pagloom {
namespace {

// Every byte outside letters, digits and "-._~" becomes an uppercase %XX escape, one per byte, so
// each GBK byte is escaped alone and "%" itself becomes %25.
TEST(PercentEncodeQueryValue, EveryByteButTheUnreservedOnes) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"", ""},
      {"azAZ09-._~", "azAZ09-._~"},
      {"男装&\"特价\"", "%C4%D0%D7%B0%26%22%CC%D8%BC%DB%22"},
      {"a b+c=d#e%f", "a%20b%2Bc%3Dd%23e%25f"},
      {"?/&;:@,'", "%3F%2F%26%3B%3A%40%2C%27"},
      {"%41", "%2541"},  // a literal "%41", not an escape
      {"\xFF\x80", "%FF%80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string encoded = percent_encode_query_value(c.in);
    EXPECT_EQ(encoded, c.out);
    // Whatever the encoder emits must pass wire_address untouched, so a query value is never
    // escaped twice on its way out.
    EXPECT_EQ(wire_address("http://h/?q=" + encoded), "http://h/?q=" + encoded);
  }
}

TEST(HtmlEscape, TheFiveSpecialCharactersAndNothingElse) {
  EXPECT_EQ(html_escape("男装&\"特价\"<b>'x'"), "男装&amp;&quot;特价&quot;&lt;b&gt;&#39;x&#39;");
  // Input is plain text, so an existing reference is escaped again: "&amp;" becomes "&amp;amp;".
  EXPECT_EQ(html_escape("&amp;"), "&amp;amp;");  // plain text: no reference is kept
  EXPECT_EQ(html_escape("手机壳 ok"), "手机壳 ok");
}

// Tags, comments, processing instructions and an unclosed tag to the end are dropped; a "<" that
// starts no tag, as in "<3", is escaped. Well-formed references (&amp;, &#38;, &#x26;, &copy;)
// stay, while a bare "&" or "&#;" becomes &amp;.
TEST(HtmlField, RemovesTagsAndEscapesWhatIsLeft) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"27\" 显示器 x\" onerror=\"alert(document.cookie)",
       "27&quot; 显示器 x&quot; onerror=&quot;alert(document.cookie)"},
      {"<span class=\"h\">红帽</span><script>alert(1)</script>", "红帽alert(1)"},
      {"<img src=x onerror=alert(1)>帽", "帽"},
      {"a < b > c", "a &lt; b &gt; c"},
      {"<3 <!-- c --> <?x?>", "&lt;3  "},
      {"tail <b unclosed", "tail "},
      {"AT&T &amp; &#38; &#x26; &copy; &#; &x y&",
       "AT&amp;T &amp; &#38; &#x26; &copy; &amp;#; &amp;x y&amp;"},
      {"Levi's", "Levi&#39;s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(html_field(c.in), c.out);
  }
}

// Only http or https in any letter case, or a "//" address, gives a value, trimmed of outer spaces
// and HTML-escaped with existing references kept; other schemes, relative paths and empty text
// give nullopt.
TEST(HtmlWebAddress, OnlyWebAddressesEscaped) {
  const struct {
    std::string_view in;
    std::optional<std::string_view> out;
  } cases[] = {
      {"http://item/1?a=1&b=2", "http://item/1?a=1&amp;b=2"},
      {" HTTPS://img/1.jpg ", "HTTPS://img/1.jpg"},
      {"//img.test/1.jpg", "//img.test/1.jpg"},
      {"http://x/\"onmouseover=\"alert(1)", "http://x/&quot;onmouseover=&quot;alert(1)"},
      {"http://x/?a=1&amp;b=2", "http://x/?a=1&amp;b=2"},
      {"javascript:alert(1)", std::nullopt},
      {"JaVaScRiPt:alert(1)", std::nullopt},
      {"data:text/html,<script>", std::nullopt},
      {"/relative.htm", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const std::optional<Text> got = html_web_address(c.in);
    // Presence is checked first and fatally, so *c.out is read only when both sides hold a value.
    ASSERT_EQ(got.has_value(), c.out.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.out);
    }
  }
}

}  // namespace
}  // namespace pagloom
