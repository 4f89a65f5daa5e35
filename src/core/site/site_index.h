// The keyword pages of a template folder as a site: the record each page
// carries for the index, the folder's list of pages, and the index page and
// sitemap made from that list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ports/context.h"
#include "ports/local_time.h"
#include "text/text.h"

namespace pagloom {

// What a keyword page records about itself at its very end, for the index.
struct PageRecord {
  int products = 0;
  LocalTime made;
};

// The record as the line appended to a page: an HTML comment, ASCII only.
[[nodiscard]] Text page_record_line(const PageRecord& record);

// The record of a page's text: the record line only when it ends the page
// (trailing white space allowed), so that text a product brought into the
// page is never read as one. nullopt for pages written without a record.
[[nodiscard]] std::optional<PageRecord> read_page_record(std::string_view page);

// One keyword page of the folder as the index and the sitemap list it.
struct SitePage {
  Text keyword;
  Text file_name;
  std::optional<int> products;  // nullopt: a page without a record
  LocalTime made;               // from the record, else the file's time
};

// Every keyword page of `folder`: the files named "<keyword>.<suffix>" (the
// suffix compared case-blind), leaving out the folder's own files and a file
// named by the suffix alone; sorted by keyword bytes.
[[nodiscard]] std::vector<SitePage> list_site_pages(const FileSystem& files, const Text& folder,
                                                    std::string_view suffix);

// A page's file name as a relative address inside a GBK page: ASCII bytes
// that mean something in an address (or in an HTML attribute) percent-
// encoded, GBK characters kept, which a browser sends as UTF-8.
[[nodiscard]] Text relative_page_address(std::string_view file_name);

// The index page (GBK) of `pages`, made at `now`: from `index_template` (the
// text of the folder's index template) when it holds the list markers in
// order, else from the built-in layout.
[[nodiscard]] Text index_page(const std::vector<SitePage>& pages, std::string_view index_template,
                              const LocalTime& now);

// True when `index_template` holds the list-start marker and, after it, the
// list-end marker.
[[nodiscard]] bool index_template_usable(std::string_view index_template);

// The sitemap (UTF-8, sitemaps.org 0.9) of `pages`: each page's location is
// `site_address_utf8` (a web address, or empty) joined with its percent-
// encoded UTF-8 file name, or the file name alone when the address is empty.
[[nodiscard]] std::string sitemap(const std::vector<SitePage>& pages, std::string_view site_address_utf8,
                                  const TextCodec& codec);

// The most locations one sitemap may hold.
inline constexpr std::size_t kMaxSitemapPages = 50000;

// Writes index.<suffix> and sitemap.xml into the template folder
// `template_name`, listing every keyword page there, and logs what was
// written; the site address comes from its box. Run after every run that
// wrote a page.
void write_site_files(Context& ctx, const Text& template_name, std::string_view suffix);

}  // namespace pagloom
