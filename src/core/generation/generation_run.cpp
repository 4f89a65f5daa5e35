#include "generation/generation_run.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "generation/affiliate_links.h"
#include "generation/keyword_list.h"
#include "generation/keyword_page.h"
#include "generation/promotion_list.h"
#include "generation/run_progress.h"
#include "ports/controls.h"
#include "ports/window_data.h"
#include "shell/shell_commands.h"
#include "site/page_names.h"
#include "site/site_index.h"
#include "templates/template_check.h"
#include "templates/template_commands.h"
#include "templates/template_store.h"
#include "text/address.h"
#include "web/web.h"

namespace pagloom {
namespace {

// Sort keys of the entries of 组合框1, by index; the fourth, empty entry has none.
constexpr std::array<std::string_view, 3> kSortKeys = {"_totalnum", "_commrate", "_totalfee"};

constexpr std::string_view kSearchPath =
    "/union/spread/selfservice/"
    "merchandisePromotion.htm?cat=&discountId=&pidvid=&_fmu.a._0.t=1&_fmu.a._0.pe=40"
    "&_fmu.a._0.l=&_fmu.a._0.so=";
constexpr std::string_view kSearchQuery = "&c=&rewrite=&cat=&mid=&searchType=0&q=";
constexpr std::string_view kSearchTail =
    "&_fmu.a._0.u=&_fmu.a._0.s=&_fmu.a._0.sta=&_fmu.a._0.end=&_fmu.a._0.st=&_fmu.a._0.en=&_fmu.a._0.star=0&"
    "loc=";

constexpr std::string_view kNoSortOrder = "请选择排序方式\r\n";
constexpr std::string_view kStopped = "已停止生成。\r\n";

// While the session is lost: the pause between login probes, and how long
// the run waits for a new login.
constexpr int kLoginProbeIntervalMs = 3000;
constexpr long long kLoginWaitMs = 10 * 60 * 1000;
// How often one keyword is begun anew after a new login before the run
// stops: a session that keeps ending will not let it finish.
constexpr int kMaxRedone = 3;

// The product count typed into 编辑框7: ASCII digits only, 1 or more; nullopt
// for anything else (0, a sign, a fraction, text, more digits than an int holds).
std::optional<int> positive_count(std::string_view typed) {
  if (typed.empty() || typed.size() > 9) return std::nullopt;
  int n = 0;
  for (const char c : typed) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1) return std::nullopt;
  return n;
}

bool has_sort_key(int index) { return index >= 0 && index < static_cast<int>(kSortKeys.size()); }

// How a keyword pass ended, and with it the run: after Finished the run goes
// on with the next keyword.
enum class RunEnd { Finished, Stopped, TimedOut };

// What the passes leave for the closing line.
struct Tally {
  int pages = 0;
  int failed = 0;   // keywords that ended without a page because a request failed
  int skipped = 0;  // keywords refused before the first search
};

// What a run works from, read once at its start and used for its whole
// length: edits in the window during the run reach no page of it.
struct RunInputs {
  KeywordList keywords;
  int sort_order = 0;  // an index with a sort key
  PageInputs page;
};

bool stop_seen(const Context& ctx) { return ctx.state.stop_requested != 0; }

// Appends `line` at the start of a line of the log box, after the line break
// that the previous text may lack.
void append_own_line(Context& ctx, std::string_view line) {
  const Text log = ctx.controls.text(kLogBox);
  if (!log.empty() && !log.ends_with("\r\n")) ctx.controls.append(kLogBox, "\r\n");
  ctx.controls.append(kLogBox, Text(line));
}

// The session ended during the run: shows the login page and probes every
// few seconds, inside delays so that the window stays usable, until a new
// login, a stop or the time limit.
RunEnd wait_for_login(Context& ctx) {
  ctx.controls.append(kLogBox, "阿里妈妈登录已失效，请在登录页重新登录，登录后自动继续。\r\n");
  mark_logged_out(ctx);
  open_login_page(ctx);
  const long long since = ctx.clock.tick_ms();
  for (;;) {
    ctx.clock.delay(kLoginProbeIntervalMs);
    if (stop_seen(ctx)) return RunEnd::Stopped;
    if (confirm_login(ctx)) {
      show_log_page(ctx);
      ctx.controls.append(kLogBox, "已重新登录，继续生成。\r\n");
      return RunEnd::Finished;
    }
    if (ctx.clock.tick_ms() - since >= kLoginWaitMs) {
      ctx.controls.append(kLogBox, "等待登录超时，生成已停止。\r\n");
      return RunEnd::TimedOut;
    }
  }
}

// How a step of a keyword pass ended: on to the next step, the keyword begun
// anew after a new login (the session ended), or the pass over with `end`.
struct Step {
  enum Kind { Next, Again, Over } kind = Next;
  RunEnd end = RunEnd::Finished;
};
constexpr Step kNext{Step::Next};
constexpr Step kAgain{Step::Again};
constexpr Step over(RunEnd end) { return {Step::Over, end}; }

// The keyword ends without a page: the log says why.
Step keyword_failed(Context& ctx, Tally& tally, std::string_view why) {
  ctx.controls.append(kLogBox, text_concat(why, "，未生成页面\r\n"));
  ++tally.failed;
  return over(RunEnd::Finished);
}

// The promotion search of `keyword`, into the working product list. Next
// once it holds at least one product.
Step search_products(Context& ctx, const RunInputs& run, const Text& keyword, Tally& tally,
                     RunProgress& progress) {
  const int sort_order = run.sort_order;
  progress.stage = KeywordStage::Searching;
  progress.products = run.page.product_count;
  progress.products_done = 0;
  show_run_progress(ctx, progress);
  if (stop_seen(ctx)) return over(RunEnd::Stopped);
  const WebAnswer answer = fetch_answer(
      ctx,
      text_concat(ctx.endpoints.service_host, kSearchPath, kSortKeys[static_cast<std::size_t>(sort_order)],
                  kSearchQuery, percent_encode_query_value(keyword), kSearchTail),
      "POST");
  if (ctx.state.verification == VerificationEnd::TimedOut) return over(RunEnd::TimedOut);
  const Text page = bytes_to_text(answer.body);
  ctx.clock.delay(200);
  ctx.controls.append(
      kLogBox, text_concat("正在", ctx.controls.combo_item(kSortOrderBox, sort_order), "搜寻。。。\r\n"));
  if (stop_seen(ctx)) return over(RunEnd::Stopped);
  // A search that failed says nothing of the keyword's products.
  if (answer.failed())
    return keyword_failed(ctx, tally, text_concat("推广商品搜索失败（", answer.failure, "）"));

  collect_promotion_list(ctx, page);
  ctx.clock.delay(500);
  ctx.controls.append(kLogBox, "搜寻完毕\r\n");

  const int found = product_rows(ctx);
  if (found == 0) {
    // No product at all: the keyword has none, or the search met the
    // login page because the session has ended.
    if (stop_seen(ctx)) return over(RunEnd::Stopped);
    const LoginProbe login = check_login(ctx);
    if (login.state == LoginState::Unknown)
      return keyword_failed(ctx, tally, text_concat("无法确认阿里妈妈登录状态（", login.failure, "）"));
    if (login.state == LoginState::LoggedOut) return kAgain;
    // Logged in, yet a login form came back: the search is broken.
    if (looks_like_login_page(page)) return keyword_failed(ctx, tally, "推广商品搜索失败（返回了登录页面）");
    ctx.controls.append(kLogBox, text_concat("没有找到关键词\"", keyword, "\"的商品，未生成页面\r\n"));
    return over(RunEnd::Finished);
  }
  const int wanted = run.page.product_count;
  if (found < wanted) {
    ctx.controls.append(kLogBox, text_concat("只找到", number_to_text(found), "个商品，少于商品数量",
                                             number_to_text(wanted), "\r\n"));
  }
  progress.stage = KeywordStage::Listed;
  progress.products = std::min(found, wanted);
  show_run_progress(ctx, progress);
  return kNext;
}

// The page of `keyword` from the listed products, and its end line.
Step make_keyword_page(Context& ctx, const RunInputs& run, const Text& keyword, Tally& tally,
                       RunProgress& progress) {
  ctx.state.current_keyword = keyword;
  ctx.clock.delay(200);
  ctx.clock.delay(500);
  ctx.controls.append(kLogBox, "开始搜寻单个宝贝信息。。。。\r\n");
  ctx.clock.delay(200);
  if (stop_seen(ctx)) return over(RunEnd::Stopped);

  progress.stage = KeywordStage::LookingUp;
  show_run_progress(ctx, progress);
  const KeywordPageResult made = build_keyword_page(ctx, run.page, [&ctx, &progress](int done) {
    progress.products_done = done;
    show_run_progress(ctx, progress);
  });
  if (made.timed_out) return over(RunEnd::TimedOut);
  // The affiliate export met the login page: the same way back as a search
  // that did, and the keyword is made again.
  if (made.session_lost) return kAgain;
  if (!made.failure.empty()) return keyword_failed(ctx, tally, made.failure);
  if (made.written) {
    ++tally.pages;
    ++progress.pages;
  }
  const Text file = page_file_name(ctx.state.current_keyword, ctx.state.page_suffix);
  if (made.kept_existing) {
    ctx.controls.append(kLogBox, text_concat("关键词\"", file, "\"已停止，原有的页面没有替换\r\n"));
    return over(RunEnd::Stopped);
  }
  if (made.stopped) {
    ctx.controls.append(kLogBox, text_concat("关键词\"", file, "\"已停止，只生成了",
                                             number_to_text(made.cards), "个商品\r\n"));
    return over(RunEnd::Stopped);
  }
  ctx.clock.delay(100);
  ctx.controls.append(kLogBox, text_concat("生成关键词\"", file, "\"完毕\r\n"));
  return over(RunEnd::Finished);
}

// One keyword, from its promotion search to its end line. The stop flag is
// checked before every request. A search or an export that came back logged
// out writes nothing: once the user has logged in anew the keyword is made
// again, a few times at most.
RunEnd run_keyword(Context& ctx, const RunInputs& run, const Text& keyword, Tally& tally,
                   RunProgress& progress) {
  for (int redone = 0;; ++redone) {
    Step step = search_products(ctx, run, keyword, tally, progress);
    if (step.kind == Step::Next) step = make_keyword_page(ctx, run, keyword, tally, progress);
    if (step.kind == Step::Over) return step.end;
    if (redone == kMaxRedone) {
      ctx.controls.append(kLogBox,
                          text_concat("关键词\"", keyword, "\"重新登录后已重做", number_to_text(kMaxRedone),
                                      "次，登录仍然失效，生成已停止。\r\n"));
      return RunEnd::TimedOut;
    }
    const RunEnd waited = wait_for_login(ctx);
    if (waited != RunEnd::Finished) return waited;
  }
}

// Runs every keyword and closes the log with how the run ended.
void run_passes(Context& ctx, const RunInputs& run) {
  Tally tally;
  tally.skipped = static_cast<int>(run.keywords.refused.size());
  RunProgress progress;
  progress.keywords = static_cast<int>(run.keywords.keywords.size());
  progress.count = run.page.product_count;
  progress.links = uses_affiliate_links(run.page.loop_code);
  const ProgressShown shown(ctx);
  RunEnd end = RunEnd::Finished;
  for (const Text& keyword : run.keywords.keywords) {
    end = run_keyword(ctx, run, keyword, tally, progress);
    if (end != RunEnd::Finished) break;
    ++progress.keywords_done;
  }
  if (end == RunEnd::Finished) show_run_progress(ctx, progress);
  // The folder's index and sitemap list every page there, this run's too.
  if (tally.pages > 0) {
    append_own_line(ctx, {});
    write_site_files(ctx, run.page.template_name, ctx.state.page_suffix);
  }
  switch (end) {
    case RunEnd::Finished: {
      Text counts = text_concat("生成结束：共生成", number_to_text(tally.pages), "个页面");
      if (tally.failed > 0) counts += text_concat("，", number_to_text(tally.failed), "个关键词失败");
      if (tally.skipped > 0) counts += text_concat("，跳过", number_to_text(tally.skipped), "个关键词");
      append_own_line(ctx, text_concat(counts, "，保存在 ", ctx.run_directory, "/单页生成/模板/",
                                       run.page.template_name, "\r\n"));
      break;
    }
    case RunEnd::Stopped:
      append_own_line(ctx, kStopped);
      break;
    case RunEnd::TimedOut:
      break;  // its own line has said so
  }
}

// Where a run's keywords come from.
enum class KeywordSource { Typed, FolderPages };

// The keywords of a refresh: the pages of the selected template's folder;
// logs how many it will refresh.
KeywordList folder_keywords(Context& ctx, std::string_view suffix) {
  const Text name = selected_template_name(ctx);
  KeywordList list;
  if (name.empty() || !ctx.files.is_safe_name(name)) return list;
  const bool skip_today = ctx.controls.checked(kSkipTodayBox);
  const LocalTime now = ctx.clock.local_time();
  int skipped = 0;
  for (const SitePage& page : list_site_pages(ctx.files, template_folder_path(ctx, name), suffix)) {
    if (skip_today && same_day(page.made, now)) {
      ++skipped;
      continue;
    }
    list.keywords.push_back(page.keyword);
  }
  Text line = text_concat("将更新", number_to_text(static_cast<int>(list.keywords.size())), "个页面");
  if (skipped > 0) line += text_concat("，跳过今天已更新的", number_to_text(skipped), "个");
  ctx.controls.append(kLogBox, text_concat(line, "\r\n"));
  return list;
}

void start_run(Context& ctx, KeywordSource source) {
  if (ctx.state.job) return;
  // The run takes the template as saved: unsaved edits are saved first or
  // left out knowingly.
  if (!settle_unsaved_edits(ctx)) return;
  // A click during one of a job's delays would otherwise start a second job
  // nested inside the first.
  const JobScope job(ctx.state, JobKind::kGeneration);
  if (!job.began()) return;

  show_log_page(ctx);
  ctx.controls.set_text(kLogBox, {});
  clear_products(ctx);
  clear_results(ctx);
  ctx.controls.append(kLogBox, "正在努力采集.......\r\n");
  ctx.clock.delay(500);
  // Read once: the run goes through the keywords of its start.
  const std::string typed_keywords =
      source == KeywordSource::Typed ? ctx.controls.utf8_text(kKeywordBox) : std::string();
  if (source == KeywordSource::Typed && !holds_a_keyword(typed_keywords)) {
    ctx.controls.append(kLogBox, "请输入查询关键词\r\n");
    return;
  }
  // Read once: every page of the run gets the same suffix. Refused before
  // the first request.
  const std::optional<Text> suffix = page_suffix(ctx.controls.text(kPageSuffixBox));
  if (!suffix) {
    append_own_line(ctx, page_suffix_refusal());
    return;
  }
  ctx.state.page_suffix = *suffix;
  const KeywordList keywords = source == KeywordSource::Typed ? check_keywords(ctx, typed_keywords, *suffix)
                                                              : folder_keywords(ctx, *suffix);
  if (source == KeywordSource::FolderPages && keywords.keywords.empty()) {
    ctx.controls.append(kLogBox, text_concat("模板文件夹里没有需要更新的.", *suffix, "页面\r\n"));
    return;
  }
  if (stop_seen(ctx)) {
    append_own_line(ctx, kStopped);
    return;
  }
  const LoginProbe login = check_login(ctx);
  if (login.state == LoginState::Unknown) {
    ctx.controls.append(kLogBox,
                        text_concat("无法确认阿里妈妈登录状态（", login.failure, "），请稍后再试\r\n"));
    return;
  }
  if (login.state == LoginState::LoggedOut) {
    ctx.controls.append(kLogBox, "请登陆阿里妈妈\r\n");
    return;
  }
  const Text count = product_count_text(ctx);
  if (count.empty()) {
    ctx.controls.append(kLogBox, "请输入生成宝贝的数量\r\n");
    return;
  }
  // Zero, a negative count or text would write pages without products over
  // good ones.
  const std::optional<int> wanted = positive_count(count);
  if (!wanted) {
    ctx.controls.append(kLogBox, "商品数量必须是大于0的整数\r\n");
    return;
  }
  RunInputs run;
  run.sort_order = ctx.controls.combo_index(kSortOrderBox);
  if (!has_sort_key(run.sort_order)) {
    ctx.controls.append(kLogBox, Text(kNoSortOrder));
    return;
  }
  // Last of the checks: a broken template stops the run before any search.
  if (!check_selected_template(ctx)) return;
  for (const RefusedKeyword& refused : keywords.refused)
    ctx.controls.append(kLogBox, refused_keyword_line(refused));
  // The run's own copy of its inputs: the template as saved, not the editor.
  run.keywords = keywords;
  run.page.template_name = selected_template_name(ctx);
  TemplateParts parts =
      split_template(fetch_text(ctx, template_file_path(ctx, run.page.template_name), "POST"));
  run.page.head = std::move(parts.head);
  run.page.loop_code = std::move(parts.loop_code);
  run.page.tail = std::move(parts.tail);
  run.page.product_count = *wanted;
  run_passes(ctx, run);
}

}  // namespace

void start_generation(Context& ctx) { start_run(ctx, KeywordSource::Typed); }

void refresh_pages(Context& ctx) { start_run(ctx, KeywordSource::FolderPages); }

}  // namespace pagloom
