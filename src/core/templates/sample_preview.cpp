/*
 * Builds the preview page for a template that has no preview of its own. sample_page fills the
 * head, loop code and tail with three fixed products and the run time. Every product uses the same
 * picture, which sample_picture_address draws as a small bitmap and encodes byte by byte into a
 * data address.
 */
#include "templates/sample_preview.h"

#include <array>
#include <utility>

namespace pagloom {
namespace {

constexpr std::string_view kSampleKeyword = "示例关键词";

struct SampleProduct {
  std::string_view title;
  std::string_view price;
  std::string_view sales;
  std::string_view shop;
};

constexpr std::array<SampleProduct, 3> kSamples = {{
    {"示例商品一 纯棉圆领短袖T恤", "59.00", "1280", "示例服饰旗舰店"},
    {"示例商品二 保温杯 500毫升", "89.90", "856", "示例家居专营店"},
    {"示例商品三 无线蓝牙耳机", "199.00", "342", "示例数码专卖店"},
}};

// Appends the low `bytes` bytes of value, least significant first, as the bitmap header stores
// numbers. For example, put_le(out, 822, 4) appends 0x36 0x03 0x00 0x00.
void put_le(std::string& out, unsigned value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string sample_picture_address() {
  // A 16 x 16 picture, 24 bits a pixel, rows bottom-up (each 48 bytes, no
  // padding needed): a light warm grey with a slightly darker frame.
  constexpr unsigned kSide = 16;
  constexpr unsigned kPixels = kSide * kSide * 3;
  std::string bmp = "BM";
  // The file size is 54 header bytes plus 16 x 16 x 3 = 768 pixel bytes, 822 in all.
  put_le(bmp, 54 + kPixels, 4);
  put_le(bmp, 0, 4);
  put_le(bmp, 54, 4);  // where the pixels begin
  put_le(bmp, 40, 4);  // BITMAPINFOHEADER
  // Width, then height; a positive height makes the rows run bottom-up.
  put_le(bmp, kSide, 4);
  put_le(bmp, kSide, 4);
  put_le(bmp, 1, 2);   // planes
  put_le(bmp, 24, 2);  // bits a pixel
  put_le(bmp, 0, 4);   // no compression
  put_le(bmp, kPixels, 4);
  put_le(bmp, 2835, 4);  // 72 dpi
  put_le(bmp, 2835, 4);
  put_le(bmp, 0, 4);
  put_le(bmp, 0, 4);
  for (unsigned y = 0; y < kSide; ++y) {
    for (unsigned x = 0; x < kSide; ++x) {
      const bool frame = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
      // Blue, green, red.
      const unsigned char bgr[3] = {static_cast<unsigned char>(frame ? 0xB4 : 0xCC),
                                    static_cast<unsigned char>(frame ? 0xC2 : 0xD8),
                                    static_cast<unsigned char>(frame ? 0xC8 : 0xDD)};
      bmp.append(reinterpret_cast<const char*>(bgr), 3);
    }
  }
  // Every byte, printable or not, is percent-encoded, so the 822 bytes give an address of 15 + 3 x
  // 822 characters.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string address = "data:image/bmp,";
  for (const char c : bmp) {
    const auto b = static_cast<unsigned char>(c);
    address.push_back('%');
    address.push_back(kHex[b >> 4]);
    address.push_back(kHex[b & 0x0F]);
  }
  return address;
}

Text sample_page(std::string_view head, std::string_view loop_code, std::string_view tail,
                 const LocalTime& now) {
  const Text stamp = minute_stamp(now);
  const std::string picture = sample_picture_address();
  // The sample values hold no placeholder, so the order of the replacements
  // does not matter here.
  const auto frame = [&](std::string_view part) {
    return text_replace(text_replace(part, "[#更新时间#]", stamp), "[#关键词#]", kSampleKeyword);
  };
  // The head and tail get only the time and keyword, so product placeholders there stay as typed.
  Text page = frame(head);
  for (std::size_t i = 0; i < kSamples.size(); ++i) {
    const SampleProduct& p = kSamples[i];
    const std::pair<std::string_view, std::string_view> values[] = {
        {"[#更新时间#]", stamp},  {"[#关键词#]", kSampleKeyword}, {"[#商品图片地址#]", picture},
        {"[#商品网址#]", "#"},    {"[#商品标题#]", p.title},      {"[#商品销售量#]", p.sales},
        {"[#卖家昵称#]", p.shop}, {"[#商品价格#]", p.price},      {"[#推广链接#]", "#"},
    };
    Text block(loop_code);
    for (const auto& [placeholder, value] : values) block = text_replace(block, placeholder, value);
    // The ranking is filled after the table, with the position counted from 1, so the second
    // sample gets 2.
    page += text_replace(block, "[#商品排名#]", number_to_text(static_cast<int>(i) + 1));
  }
  return page + frame(tail);
}

}  // namespace pagloom
