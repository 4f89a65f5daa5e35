// The progress of a generation run as the status bar shows it: keywords and
// products done, pages written, and an estimate of the time still ahead from
// the run's fixed pauses and the requests it has still to make.
#pragma once

#include "ports/context.h"
#include "text/text.h"

namespace pagloom {

// Where the keyword under way stands.
enum class KeywordStage {
  Searching,  // before its promotion search
  Listed,     // its product list is read, the lookups have not begun
  LookingUp,  // products_done of its products are looked up
};

struct RunProgress {
  int keywords = 0;       // of the run
  int keywords_done = 0;  // finished, whether they made a page or not
  int count = 0;          // products asked for per keyword
  int products = 0;       // of the keyword under way: `count` until its list is read
  int products_done = 0;  // of the keyword under way
  int pages = 0;          // written so far
  bool links = false;     // each page also asks the affiliate export for its links
  KeywordStage stage = KeywordStage::Searching;
};

// The pauses of a keyword pass, in ms: from its promotion search until its
// list is read, from then to its first lookup, around each product's lookup,
// and after its page. The run's unit tests keep them in step with the run.
inline constexpr int kSearchPausesMs = 200 + 200 + 500;
inline constexpr int kListedPausesMs = 200 + 500 + 200;
inline constexpr int kProductPausesMs = 200 + 200;
inline constexpr int kEndPauseMs = 100;

// The time the run still needs in ms: the pauses still ahead plus
// `request_ms` (the average request time so far) for each request still
// ahead. A keyword not yet listed counts with the full product count.
[[nodiscard]] long long remaining_ms(const RunProgress& progress, long long request_ms);

// "mm:ss", from an hour on "h:mm:ss"; whole seconds rounded up, so that an
// estimate reads 00:00 only when nothing is left.
[[nodiscard]] Text duration_text(long long ms);

// The average time of the requests measured so far; 0 before the first.
[[nodiscard]] long long average_request_ms(const RequestTimes& times);

// "关键词 k/n · 商品 i/m · 已生成 p 页 · 预计剩余 mm:ss".
[[nodiscard]] Text run_progress_label(const RunProgress& progress, long long request_ms);

// Shows the run's progress in the status bar: the bar counts keywords, the
// estimate uses the request times of ctx.state.
void show_run_progress(Context& ctx, const RunProgress& progress);

}  // namespace pagloom
