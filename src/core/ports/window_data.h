// The data the commands hand each other through the window (see controls.h
// for who writes and who reads each list), as records instead of cells: a
// command reads and writes whole rows here and never names a column. A row
// or a field that the list does not have reads as the empty text.
#pragma once

#include <string_view>

#include "ports/context.h"
#include "text/text.h"

namespace pagloom {

// ---- the working product list 超级列表框1 ----

// One product of the working list, as the promotion search found it.
struct ProductRow {
  Text item_id;
  Text title;
  Text merchant;
  friend bool operator==(const ProductRow&, const ProductRow&) = default;
};

[[nodiscard]] int product_rows(const Context& ctx);
[[nodiscard]] ProductRow read_product(const Context& ctx, int row);
void append_product(Context& ctx, const ProductRow& product);
void clear_products(Context& ctx);

// The text of the product count box 编辑框7, as typed.
[[nodiscard]] Text product_count_text(const Context& ctx);

// ---- the export result list 超级列表框转换链接 ----

// One record of an export; the list numbers its rows itself.
struct ResultRow {
  Text title;
  Text affiliate_link;
  Text extra;
};

// Appends `result` numbered one past the rows already there ("1" for the
// first row).
void append_result(Context& ctx, const ResultRow& result);
void clear_results(Context& ctx);

// ---- the link list 超级列表框2 ----

// One link to convert: the link (or the text holding it), its title, and
// the status of its last conversion.
struct LinkListRow {
  Text link;
  Text title;
  Text status;
  friend bool operator==(const LinkListRow&, const LinkListRow&) = default;
};

[[nodiscard]] int link_rows(const Context& ctx);
[[nodiscard]] LinkListRow read_link(const Context& ctx, int row);
// Appends a link without a status.
void append_link(Context& ctx, const Text& link, const Text& title);
void set_link_status(Context& ctx, int row, std::string_view status);
void clear_links(Context& ctx);

// ---- the converted list 超级列表框3 ----

// What the conversion made of the link in the same row of the link list.
struct ConvertedRow {
  Text affiliate_link;  // empty when the link was not converted
  Text title;
  Text status;
  friend bool operator==(const ConvertedRow&, const ConvertedRow&) = default;
};

[[nodiscard]] int converted_rows(const Context& ctx);
[[nodiscard]] ConvertedRow read_converted(const Context& ctx, int row);
// Empties the list and gives it `rows` empty rows, to be written in place.
void reset_converted(Context& ctx, int rows);
// Writes an existing row; a row the list does not have is left alone.
void write_converted(Context& ctx, int row, const ConvertedRow& converted);
void clear_converted(Context& ctx);

}  // namespace pagloom
