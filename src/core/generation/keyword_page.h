// Reads each listed product's details from the marketplace search and writes
// the keyword's page into the template folder.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "ports/context.h"
#include "text/text.h"

namespace pagloom {

// The four details of one product as its marketplace listing shows them.
struct ProductDetails {
  Text picture_address;  // up to its "_210x210" size suffix
  Text page_address;
  Text price;
  Text sales;  // 30-day sales
};

// Cuts the listing of `item_id` (the one whose nid is exactly that id) out of
// a marketplace search page and the details out of that listing; nullopt when
// the page holds no such listing. A detail whose markers are missing is cut
// as extract_between does; nothing is copied but the details.
[[nodiscard]] std::optional<ProductDetails> cut_product_details(std::string_view page,
                                                                std::string_view item_id);

// The product count N of the count box 编辑框7, truncated toward zero; 0 for
// anything that is not a positive number.
[[nodiscard]] int product_count(const Context& ctx);

// What every page of a run is made from, read once when the run starts: the
// selected template's file as saved, split as the editor splits it, and the
// product count. Edits in the window meanwhile do not reach the run.
struct PageInputs {
  Text template_name;  // the template's folder, where the pages go
  Text head;
  Text loop_code;
  Text tail;
  int product_count = 0;  // N
};

// What build_keyword_page made of the keyword.
struct KeywordPageResult {
  int cards = 0;               // product blocks in the page
  bool stopped = false;        // a stop came while the page was made: products or links may be missing
  bool kept_existing = false;  // stopped, and the page that was there already was left alone
  bool written = false;        // the page file was written
  bool session_lost = false;   // the affiliate export met the login page; nothing was written
  bool timed_out = false;      // a verification page was not solved in time; nothing was written
  // Why no page was written although the keyword had products: a
  // marketplace search that failed ("淘宝搜索失败（HTTP 500）"), or none of
  // the products found there. Empty otherwise.
  Text failure;
};

// Builds and writes the page of ctx.state.current_keyword from the first
// min(N, rows) rows of the working product list and the run's template. A
// product the marketplace page does not list gets no block. The stop flag is
// checked before every marketplace request; a page cut short by a stop is
// written only where no page of that name exists, so that a stop never makes
// a page worse. When the loop code asks for affiliate links and the export
// shows that the session has ended, no page is written. A request that met a
// verification page waits for it (web/verification.h): a stop during that
// wait ends the products there, and a wait that runs out of time leaves the
// page unwritten. A marketplace search that fails (no answer, an error
// status, a broken transfer, a login form) ends the keyword at once without
// a page, as does a list none of whose products the marketplace shows.
// `on_product(done)`, when set, runs after each product's lookup with the
// number of products looked up so far.
KeywordPageResult build_keyword_page(Context& ctx, const PageInputs& inputs,
                                     const std::function<void(int done)>& on_product = {});

}  // namespace pagloom
