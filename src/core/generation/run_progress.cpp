/*
 * Builds the status bar's progress label and its estimate of the run's time left. remaining_ms
 * prices the keyword under way by its stage and then adds one whole-keyword cost for each keyword
 * after it, charging the average request time from ctx.state for every request still to come.
 * duration_text turns those milliseconds into the clock text of the label. show_run_progress ties
 * these together and passes the result to the Controls port.
 */
#include "generation/run_progress.h"

#include <algorithm>

#include "conversion/affiliate_export.h"

namespace pagloom {
namespace {

long long exports_for(long long products) {
  // Rounds up, so a partly filled export request still counts as one request.
  return (products + kExportIdsPerRequest - 1) / kExportIdsPerRequest;
}

// The pauses and requests of a keyword's lookups and page, from its first
// lookup on, with `left` of its `products` still to look up.
long long lookups_ms(long long products, long long left, bool links, long long request_ms) {
  // Without links no export requests are made; with them, the exports are counted over all the
  // keyword's products, even when some are already looked up.
  const long long exports = links ? exports_for(products) : 0;
  // Example: 3 products left, no links, 500 ms per request: 3 * (400 + 500) + 0 + 100 = 2800 ms.
  return left * (kProductPausesMs + request_ms) + exports * request_ms + kEndPauseMs;
}

Text two_digits(long long v) { return text_concat(v < 10 ? "0" : "", number_to_text(static_cast<int>(v))); }

}  // namespace

long long remaining_ms(const RunProgress& p, long long request_ms) {
  // A negative average counts as 0, so the estimate never shrinks below the pauses.
  const long long per_request = std::max(request_ms, 0LL);
  const long long ahead = std::max(p.keywords - p.keywords_done, 0);
  // Also 0 when keywords_done has passed keywords.
  if (ahead == 0) return 0;
  const long long products = std::max(p.products, 0);
  long long ms = 0;
  switch (p.stage) {
    case KeywordStage::Searching:
      // Searching still owes the search request itself and both pause groups before any lookup.
      ms = per_request + kSearchPausesMs + kListedPausesMs +
           lookups_ms(products, products, p.links, per_request);
      break;
    case KeywordStage::Listed:
      ms = kListedPausesMs + lookups_ms(products, products, p.links, per_request);
      break;
    case KeywordStage::LookingUp:
      // Clamped so that products_done above products cannot make the lookups negative.
      ms = lookups_ms(products, std::max(products - p.products_done, 0LL), p.links, per_request);
      break;
  }
  const long long count = std::max(p.count, 0);
  // Later keywords have no list yet, so they are priced with the requested count.
  const long long whole_keyword =
      per_request + kSearchPausesMs + kListedPausesMs + lookups_ms(count, count, p.links, per_request);
  // `ahead` includes the keyword under way, already priced in `ms`, hence minus one.
  return ms + (ahead - 1) * whole_keyword;
}

Text duration_text(long long ms) {
  // Rounds up to whole seconds: 1 ms reads "00:01", 61000 ms reads "01:01", 3600000 ms reads
  // "1:00:00".
  const long long seconds = (std::max(ms, 0LL) + 999) / 1000;
  const long long hours = seconds / 3600;
  const Text minutes_seconds = text_concat(two_digits(seconds % 3600 / 60), ":", two_digits(seconds % 60));
  if (hours == 0) return minutes_seconds;
  return text_concat(number_to_text(static_cast<int>(hours)), ":", minutes_seconds);
}

long long average_request_ms(const RequestTimes& times) {
  // Integer division, so the average is truncated to whole milliseconds.
  return times.count > 0 ? times.total_ms / times.count : 0;
}

Text run_progress_label(const RunProgress& p, long long request_ms) {
  return text_concat("关键词 ", number_to_text(p.keywords_done), "/", number_to_text(p.keywords), " · 商品 ",
                     number_to_text(p.products_done), "/", number_to_text(p.products), " · 已生成 ",
                     number_to_text(p.pages), " 页 · 预计剩余 ", duration_text(remaining_ms(p, request_ms)));
}

void show_run_progress(Context& ctx, const RunProgress& progress) {
  // The bar's range is keywords, not products.
  ctx.controls.show_progress(progress.keywords_done, progress.keywords,
                             run_progress_label(progress, average_request_ms(ctx.state.request_times)));
}

}  // namespace pagloom
