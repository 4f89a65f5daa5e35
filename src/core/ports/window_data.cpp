/*
 * Maps the window's list records onto cells. Each function names its list control and takes column
 * indexes from the local enums, then reads, appends or clears through ctx.controls. Appending
 * inserts a row and fills its cells one at a time. The converted list works differently:
 * reset_converted sizes it first and write_converted then fills it in place, so its rows line up
 * with those of the link list.
 */
#include "ports/window_data.h"

#include "ports/controls.h"

namespace pagloom {
namespace {

// Columns of the lists, 0-based.
namespace working_list {
enum Column : int { kItemId, kTitle, kMerchant };
}
namespace result_list {
enum Column : int { kNumber, kTitle, kAffiliateLink, kExtra };
}
namespace link_list {
enum Column : int { kLink, kTitle, kStatus };
}
namespace converted_list {
enum Column : int { kAffiliateLink, kTitle, kStatus };
}

}  // namespace

int product_rows(const Context& ctx) { return ctx.controls.row_count(kWorkingList); }

ProductRow read_product(const Context& ctx, int row) {
  // A row past the end gives three empty fields, because a missing cell reads as the empty text.
  return {ctx.controls.cell(kWorkingList, row, working_list::kItemId),
          ctx.controls.cell(kWorkingList, row, working_list::kTitle),
          ctx.controls.cell(kWorkingList, row, working_list::kMerchant)};
}

void append_product(Context& ctx, const ProductRow& product) {
  // insert_row returns the index of the new last row, which the cells below then fill.
  const int row = ctx.controls.insert_row(kWorkingList);
  ctx.controls.set_cell(kWorkingList, row, working_list::kItemId, product.item_id);
  ctx.controls.set_cell(kWorkingList, row, working_list::kTitle, product.title);
  ctx.controls.set_cell(kWorkingList, row, working_list::kMerchant, product.merchant);
}

void clear_products(Context& ctx) { ctx.controls.rows_clear(kWorkingList); }

Text product_count_text(const Context& ctx) { return ctx.controls.text(kProductCountBox); }

void append_result(Context& ctx, const ResultRow& result) {
  const int row = ctx.controls.insert_row(kResultList);
  // The number is the row index plus one: the third row inserted has index 2 and reads "3".
  ctx.controls.set_cell(kResultList, row, result_list::kNumber, number_to_text(row + 1));
  ctx.controls.set_cell(kResultList, row, result_list::kTitle, result.title);
  ctx.controls.set_cell(kResultList, row, result_list::kAffiliateLink, result.affiliate_link);
  ctx.controls.set_cell(kResultList, row, result_list::kExtra, result.extra);
}

void clear_results(Context& ctx) { ctx.controls.rows_clear(kResultList); }

int link_rows(const Context& ctx) { return ctx.controls.row_count(kLinkList); }

LinkListRow read_link(const Context& ctx, int row) {
  return {ctx.controls.cell(kLinkList, row, link_list::kLink),
          ctx.controls.cell(kLinkList, row, link_list::kTitle),
          ctx.controls.cell(kLinkList, row, link_list::kStatus)};
}

void append_link(Context& ctx, const Text& link, const Text& title) {
  const int row = ctx.controls.insert_row(kLinkList);
  ctx.controls.set_cell(kLinkList, row, link_list::kLink, link);
  // The status column stays empty until set_link_status writes the outcome of a conversion.
  ctx.controls.set_cell(kLinkList, row, link_list::kTitle, title);
}

void set_link_status(Context& ctx, int row, std::string_view status) {
  // The status view is copied into a Text because set_cell takes one.
  ctx.controls.set_cell(kLinkList, row, link_list::kStatus, Text(status));
}

void clear_links(Context& ctx) { ctx.controls.rows_clear(kLinkList); }

int converted_rows(const Context& ctx) { return ctx.controls.row_count(kConvertedList); }

ConvertedRow read_converted(const Context& ctx, int row) {
  return {ctx.controls.cell(kConvertedList, row, converted_list::kAffiliateLink),
          ctx.controls.cell(kConvertedList, row, converted_list::kTitle),
          ctx.controls.cell(kConvertedList, row, converted_list::kStatus)};
}

void reset_converted(Context& ctx, int rows) {
  ctx.controls.rows_clear(kConvertedList);
  // The inserted rows start empty; write_converted fills them later and ignores any row index past
  // `rows`.
  for (int i = 0; i < rows; ++i) ctx.controls.insert_row(kConvertedList);
}

void write_converted(Context& ctx, int row, const ConvertedRow& converted) {
  ctx.controls.set_cell(kConvertedList, row, converted_list::kAffiliateLink, converted.affiliate_link);
  ctx.controls.set_cell(kConvertedList, row, converted_list::kTitle, converted.title);
  ctx.controls.set_cell(kConvertedList, row, converted_list::kStatus, converted.status);
}

void clear_converted(Context& ctx) { ctx.controls.rows_clear(kConvertedList); }

}  // namespace pagloom
