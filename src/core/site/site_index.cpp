/*
 * Turns a template folder's keyword pages into its index page and sitemap. list_site_pages reads
 * the record at the end of each page, which page_record_line writes and read_page_record parses,
 * and uses the file's time when a page has none. index_page and sitemap then render that one
 * sorted list. write_site_files runs the chain for one folder and logs a fallback to the built-in
 * index, a refused site address and a capped sitemap. It attempts both writes even when one of
 * them fails.
 */
#include "site/site_index.h"

#include <algorithm>
#include <charconv>

#include "ports/controls.h"
#include "site/page_names.h"
#include "templates/template_store.h"
#include "text/address.h"
#include "text/html.h"

namespace pagloom {
namespace {

// page_record_line writes these pieces in this order and read_page_record looks for the same
// order, so they must change together.
constexpr std::string_view kRecordOpen = "<!-- pagloom-page products=";
constexpr std::string_view kRecordMade = " made=";
constexpr std::string_view kRecordClose = " -->";

constexpr std::string_view kListStart = "[#页面列表开始#]";
constexpr std::string_view kListEnd = "[#页面列表结束#]";
constexpr std::string_view kIndexTemplateFile = "索引模板.htm";

constexpr char kHex[] = "0123456789ABCDEF";

// Writes one byte as %XY in uppercase hex: a space becomes "%20" and '#' becomes "%23".
void percent_encode(std::string& out, unsigned char b) {
  out.push_back('%');
  out.push_back(kHex[b >> 4]);
  out.push_back(kHex[b & 0x0F]);
}

bool is_unreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// The page's count as the index shows it: empty for a page without a record.
Text count_text(const SitePage& page) { return page.products ? number_to_text(*page.products) : Text(); }

// Used when no usable index template exists. Each page gets one list item that links its relative
// address, and the product count shows only for pages that have a record.
Text built_in_index(const std::vector<SitePage>& pages, const LocalTime& now) {
  Text out =
      "<!DOCTYPE html>\r\n<html lang=\"zh-CN\">\r\n<head>\r\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\r\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
      "<title>页面索引</title>\r\n<style>\r\n"
      "  body { margin: 0 auto; max-width: 860px; padding: 16px; color: #2b2b2b; font-family: sans-serif; "
      "}\r\n"
      "  li { margin: 6px 0; }\r\n  .meta { color: #8a8270; font-size: 12px; margin-left: 8px; }\r\n"
      "</style>\r\n</head>\r\n<body>\r\n<h1>页面索引</h1>\r\n";
  out += text_concat("<p class=\"meta\">共", number_to_text(static_cast<int>(pages.size())),
                     "个页面，更新时间：", minute_stamp(now), "</p>\r\n<ul>\r\n");
  for (const SitePage& page : pages) {
    out += text_concat("  <li><a href=\"", relative_page_address(page.file_name), "\">",
                       html_escape(page.keyword), "</a><span class=\"meta\">");
    if (page.products) out += text_concat(number_to_text(*page.products), "个商品，");
    out += text_concat("更新于", minute_stamp(page.made), "</span></li>\r\n");
  }
  out += "</ul>\r\n</body>\r\n</html>\r\n";
  return out;
}

// XML knows the same five escapes as HTML; "&#39;" is as valid there as
// "&apos;".
Text xml_escape(std::string_view t) { return html_escape(t); }

}  // namespace

Text page_record_line(const PageRecord& record) {
  return text_concat("\r\n", kRecordOpen, number_to_text(record.products), kRecordMade,
                     minute_stamp(record.made), kRecordClose, "\r\n");
}

std::optional<PageRecord> read_page_record(std::string_view page) {
  const std::string_view body = trim_space(page);
  if (!body.ends_with(kRecordClose)) return std::nullopt;
  // rfind takes the last opening, so a look-alike earlier in the page is skipped.
  const std::size_t open = body.rfind(kRecordOpen);
  if (open == std::string_view::npos) return std::nullopt;
  // fields is the text between the opening and the close, for example "12 made=<stamp>".
  const std::string_view fields =
      body.substr(open + kRecordOpen.size(), body.size() - kRecordClose.size() - open - kRecordOpen.size());
  const std::size_t made = fields.find(kRecordMade);
  if (made == std::string_view::npos) return std::nullopt;
  const std::string_view count = fields.substr(0, made);
  PageRecord record;
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), record.products);
  // The count must fill all the text before " made=" and be a non-negative int. "12" passes, while
  // "", "12x", "-3" and an int overflow all fail.
  if (error != std::errc() || end != count.data() + count.size() || count.empty() || record.products < 0)
    return std::nullopt;
  const std::optional<LocalTime> time = parse_minute_stamp(fields.substr(made + kRecordMade.size()));
  if (!time) return std::nullopt;
  record.made = *time;
  return record;
}

std::vector<SitePage> list_site_pages(const FileSystem& files, const Text& folder, std::string_view suffix) {
  const Text ending = text_concat(".", suffix);
  std::vector<SitePage> pages;
  for (const Text& name : files.list(text_concat(folder, "\\*.*"), EntryKind::Files)) {
    // A name no longer than ".<suffix>", such as ".htm", is skipped. "shoes.HTM" with the suffix
    // htm matches case-blind and gives the keyword "shoes".
    if (name.size() <= ending.size() || !text_ends_with_ci(name, ending)) continue;
    Text keyword = name.substr(0, name.size() - ending.size());
    if (is_reserved_keyword(keyword)) continue;
    const Text path = text_concat(folder, "\\", name);
    SitePage page{std::move(keyword), name, std::nullopt, {}};
    const std::optional<Bytes> bytes = files.read(path);
    const std::optional<PageRecord> record =
        bytes ? read_page_record(std::string_view(bytes->data(), bytes->size())) : std::nullopt;
    if (record) {
      page.products = record->products;
      page.made = record->made;
    } else if (const std::optional<LocalTime> time = files.modified_time(path)) {
      // Without a record the count stays nullopt and the file's time is used. When that time is
      // unavailable, the default time stays.
      page.made = *time;
    }
    pages.push_back(std::move(page));
  }
  std::sort(pages.begin(), pages.end(),
            [](const SitePage& a, const SitePage& b) { return text_compare(a.keyword, b.keyword) < 0; });
  return pages;
}

Text relative_page_address(std::string_view file_name) {
  Text out;
  for (std::size_t i = 0; i < file_name.size(); ++i) {
    const auto b = static_cast<unsigned char>(file_name[i]);
    // A byte from 0x81 to 0xFE followed by another byte starts a two-byte GBK character, and both
    // bytes are copied whole. Such a byte at the very end falls through to encoding.
    if (b >= 0x81 && b != 0xFF && i + 1 < file_name.size()) {
      out.append(file_name.substr(i, 2));  // a GBK character, whatever its trail byte
      ++i;
    } else if (is_unreserved(file_name[i]) ||
               std::string_view("!$()*+,;=@").find(file_name[i]) != std::string_view::npos) {
      out.push_back(file_name[i]);
    } else {
      // Everything else is encoded, such as a space, '#', '%', '&', quotes and '<', so "a b.htm"
      // becomes "a%20b.htm".
      percent_encode(out, b);
    }
  }
  return out;
}

bool index_template_usable(std::string_view index_template) {
  // The end marker is searched only after the start marker, so an end marker that stands only
  // before the start makes the template unusable.
  const int start = text_find(index_template, kListStart);
  return start != -1 &&
         text_find(index_template, kListEnd, start + static_cast<int>(kListStart.size())) != -1;
}

Text index_page(const std::vector<SitePage>& pages, std::string_view index_template, const LocalTime& now) {
  if (!index_template_usable(index_template)) return built_in_index(pages, now);
  const int start = text_find(index_template, kListStart);
  const int entry_at = start + static_cast<int>(kListStart.size());
  const int end = text_find(index_template, kListEnd, entry_at);
  // Positions from text_find are used as counting from 1: the head is the start-1 bytes before the
  // start marker, and the entry begins at byte entry_at-1.
  const std::string_view head = index_template.substr(0, static_cast<std::size_t>(start - 1));
  const std::string_view entry =
      index_template.substr(static_cast<std::size_t>(entry_at - 1), static_cast<std::size_t>(end - entry_at));
  const std::string_view tail = index_template.substr(static_cast<std::size_t>(end - 1) + kListEnd.size());
  const Text stamp = minute_stamp(now);
  // The head and tail take the run time, while each entry below takes its own page's time.
  Text out = text_replace(head, "[#更新时间#]", stamp);
  for (const SitePage& page : pages) {
    // The keyword goes in last: its text is the only value that could hold
    // a placeholder's.
    Text filled = text_replace(entry, "[#页面地址#]", relative_page_address(page.file_name));
    filled = text_replace(filled, "[#商品数量#]", count_text(page));
    filled = text_replace(filled, "[#更新时间#]", minute_stamp(page.made));
    out += text_replace(filled, "[#关键词#]", html_escape(page.keyword));
  }
  out += text_replace(tail, "[#更新时间#]", stamp);
  return out;
}

std::string sitemap(const std::vector<SitePage>& pages, std::string_view site_address_utf8,
                    const TextCodec& codec) {
  // A non-empty base gets one trailing slash, so an address typed with or without it joins the
  // same way. An empty base leaves bare file names.
  std::string base = wire_address(site_address_utf8);
  if (!base.empty() && !base.ends_with('/')) base.push_back('/');
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
  // Pages past the cap are left out, and write_site_files logs the cut.
  const std::size_t n = std::min(pages.size(), kMaxSitemapPages);
  for (std::size_t i = 0; i < n; ++i) {
    // The GBK name is converted to UTF-8, percent-encoded and joined to the base, and then the
    // whole location is XML-escaped.
    const std::string location = base + percent_encode_query_value(codec.utf8_from_gbk(pages[i].file_name));
    out += "  <url>\n    <loc>" + xml_escape(location) + "</loc>\n    <lastmod>" + date_stamp(pages[i].made) +
           "</lastmod>\n  </url>\n";
  }
  out += "</urlset>\n";
  return out;
}

void write_site_files(Context& ctx, const Text& template_name, std::string_view suffix) {
  const Text folder = template_folder_path(ctx, template_name);
  const std::vector<SitePage> pages = list_site_pages(ctx.files, folder, suffix);
  const LocalTime now = ctx.clock.local_time();

  // A missing index template reads as empty and quietly gives the built-in index. Only a template
  // that exists but lacks the markers is logged.
  const Text index_template =
      bytes_to_text(ctx.files.read(text_concat(folder, "\\", kIndexTemplateFile)).value_or(Bytes()));
  if (!index_template.empty() && !index_template_usable(index_template)) {
    ctx.controls.append(kLogBox, text_concat(kIndexTemplateFile, "缺少", kListStart, "或", kListEnd,
                                             "，索引页用了内置样式\r\n"));
  }
  const Text index_name = page_file_name("index", suffix);
  const bool index_written = ctx.files.write(text_concat(folder, "\\", index_name),
                                             text_to_bytes(index_page(pages, index_template, now)));

  // A refused address is logged and left empty, so the sitemap lists bare file names.
  const Text typed_address(trim_space(ctx.controls.text(kSiteAddressBox)));
  std::string address;
  if (!typed_address.empty()) {
    if (is_web_address(typed_address)) {
      address = ctx.codec.utf8_from_gbk(typed_address);
    } else {
      ctx.controls.append(kLogBox, "网站地址要以http://或https://开头，网站地图里只写了页面的文件名\r\n");
    }
  }
  if (pages.size() > kMaxSitemapPages) {
    ctx.controls.append(kLogBox,
                        text_concat("网站地图最多列出", number_to_text(static_cast<int>(kMaxSitemapPages)),
                                    "个页面，其余的没有列出\r\n"));
  }
  const std::string map = sitemap(pages, address, ctx.codec);
  const bool sitemap_written =
      ctx.files.write(text_concat(folder, "\\sitemap.xml"), Bytes(map.begin(), map.end()));

  const Text count = number_to_text(static_cast<int>(pages.size()));
  // Success gets one summary line. Otherwise each failed file gets its own line, since both writes
  // were attempted.
  if (index_written && sitemap_written) {
    ctx.controls.append(
        kLogBox, text_concat("已更新索引页", index_name, "和网站地图sitemap.xml，共", count, "个页面\r\n"));
    return;
  }
  if (!index_written) ctx.controls.append(kLogBox, text_concat("索引页", index_name, "写入失败\r\n"));
  if (!sitemap_written) ctx.controls.append(kLogBox, "网站地图sitemap.xml写入失败\r\n");
}

}  // namespace pagloom
