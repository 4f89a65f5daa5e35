#include "conversion/conversion_commands.h"

#include <map>
#include <utility>
#include <vector>

#include "conversion/link_conversion.h"
#include "ports/controls.h"
#include "ports/window_data.h"
#include "shell/shell_commands.h"
#include "web/web.h"

namespace pagloom {
namespace {

using namespace link_status;

// The batch message names at most this many of the links that failed.
constexpr int kNamedFailures = 5;

// ---- single conversion (编辑框6 to 编辑框10) ----

// The links of a single conversion's text. A text that is one link, or
// holds no web address (an id, a token), is `bare`: it gives the affiliate
// link alone; any other text comes back whole with each of its links
// replaced.
struct SingleText {
  std::vector<PendingLink> links;
  bool bare = false;
};

SingleText links_of_text(std::string_view text) {
  SingleText single;
  for (const std::string_view address : web_addresses_in(text)) single.links.emplace_back().link = address;
  const std::string_view trimmed = trim_space(text);
  single.bare = single.links.empty() || (single.links.size() == 1 && single.links[0].link == trimmed);
  if (single.links.empty()) single.links.emplace_back().link = trimmed;
  return single;
}

// The message of a refused single link, as it names one link alone;
// `failure` says why its short link's request failed, if it did.
Text single_refusal(std::string_view text, std::string_view status, std::string_view failure) {
  if (status == kShortLinkFailed && !failure.empty())
    return text_concat("短链接解析失败（", failure,
                       "）：请稍后再试，或在浏览器里打开它，复制商品链接后再转换。");
  if (status == kShortLinkFailed)
    return "短链接解析失败：打开这个链接没有找到商品ID。请在浏览器里打开它，复制商品链接后再转换。";
  if (is_password_token(text)) return "这是淘口令，不是链接：请在手机淘宝里打开它，复制商品链接后再转换。";
  return "这个链接里找不到商品ID，无法转换。请输入带有“id=商品编号”的淘宝商品链接，或者直接输入商品编号。";
}

// Why the export gave a bare text's link no affiliate link; empty when it
// gave one.
Text bare_failure(std::string_view status) {
  if (status == kNotConverted) return "导出的表格里没有这个商品，无法转换";
  if (status == kNoUsableLink) return "没有转换：导出的表格里这个商品的推广链接是空的或不是网址。";
  return {};
}

// Shows the affiliate link of a bare text, and says why there is none.
// Only the record of the id sent converts it: an export that names another
// item first must not hand out that item's link.
void show_bare_result(Context& ctx, const PendingLink& p, const ExportRecords& result) {
  Text failure = export_report(ctx, result);
  if (failure.empty()) failure = bare_failure(p.status);
  ctx.controls.set_text(kSingleResultBox, p.affiliate_link);
  const Text report = joined_lines({failure, lossy_message(result)});
  if (!report.empty()) ctx.dialogs.message(report);
}

// Shows the text with every converted link replaced, every other byte kept,
// and names the links that were not converted.
void show_text_result(Context& ctx, const Text& text, const std::vector<PendingLink>& links,
                      const ExportRecords& result) {
  Text out;
  std::size_t copied = 0;
  int converted = 0;
  std::vector<Text> failed;
  for (const PendingLink& p : links) {
    const auto start = static_cast<std::size_t>(p.link.data() - text.data());
    out.append(text, copied, start - copied);
    copied = start + p.link.size();
    if (p.status == kConverted) {
      out += p.affiliate_link;
      ++converted;
    } else {
      out += p.link;
      failed.push_back(text_concat(p.link, "（", reason_of(p.status), "）"));
    }
  }
  out.append(text, copied);
  ctx.controls.set_text(kSingleResultBox, converted > 0 ? out : Text());

  Text list;
  if (!failed.empty()) {
    list = text_concat(converted > 0 ? Text("有") : Text("文字里的"),
                       number_to_text(static_cast<int>(failed.size())),
                       converted > 0 ? "个链接没有转换，保留原样：" : "个链接都没有转换：");
    for (const Text& line : failed) list += text_concat("\r\n", line);
  }
  const Text report = joined_lines({export_report(ctx, result), list, lossy_message(result)});
  if (!report.empty()) ctx.dialogs.message(report);
}

// ---- batch conversion (超级列表框2 to 超级列表框3) ----

// The rows of the link list a batch converts, and their links' texts.
struct BatchRows {
  int count = 0;       // rows of the link list
  bool retry = false;  // the rows converted already are left as they are
  std::vector<int> rows;
  std::vector<Text> texts;
};

// The rows to convert: all of them, or (`failed_only`) those not converted
// yet. A retry keeps the rows already converted only while the converted
// list is in step with the link list; else everything is converted again.
BatchRows rows_to_convert(const Context& ctx, bool failed_only) {
  BatchRows batch;
  batch.count = link_rows(ctx);
  batch.retry = failed_only && converted_rows(ctx) == batch.count;
  batch.rows.reserve(static_cast<std::size_t>(batch.count));
  batch.texts.reserve(static_cast<std::size_t>(batch.count));
  for (int i = 0; i < batch.count; ++i) {
    if (batch.retry && read_converted(ctx, i).status == kConverted) continue;
    batch.rows.push_back(i);
    batch.texts.push_back(read_link(ctx, i).link);
  }
  return batch;
}

// One row of the converted list per row of the link list, in its order; a
// row that failed shows its status and no link. The title the link came
// with stays; the export's fills only a row that had none.
void write_batch_rows(Context& ctx, const BatchRows& batch, const std::vector<PendingLink>& links) {
  if (!batch.retry) reset_converted(ctx, batch.count);
  for (std::size_t k = 0; k < batch.rows.size(); ++k) {
    const int row = batch.rows[k];
    const PendingLink& p = links[k];
    Text title = read_link(ctx, row).title;
    if (title.empty()) title = p.export_title;
    write_converted(ctx, row, {p.affiliate_link, std::move(title), Text(p.status)});
    set_link_status(ctx, row, p.status);
  }
}

// "共n个链接，已转换k个，…。" with the count of every status, and the first
// kNamedFailures links that were not converted.
Text batch_summary(const BatchRows& batch, const std::vector<PendingLink>& links) {
  std::map<std::string_view, int> tally;
  std::vector<std::size_t> failed;
  for (std::size_t k = 0; k < links.size(); ++k) {
    ++tally[links[k].status];
    if (links[k].status != kConverted) failed.push_back(k);
  }
  Text summary = text_concat(batch.retry ? "重试" : "共", number_to_text(static_cast<int>(links.size())),
                             "个链接，已转换", number_to_text(tally[kConverted]), "个");
  for (const std::string_view status : {kNoId, kShortLinkFailed, kNotConverted, kNoUsableLink, kStopped})
    if (tally[status] > 0) summary += text_concat("，", status, number_to_text(tally[status]), "个");
  summary += "。";
  if (!failed.empty()) {
    summary += "\r\n没有转换的链接：";
    for (std::size_t f = 0; f < failed.size() && f < kNamedFailures; ++f)
      summary += text_concat("\r\n", batch.texts[failed[f]]);
    if (failed.size() > kNamedFailures) summary += "\r\n……";
  }
  return summary;
}

// Converts the rows of the link list, all of them or (`failed_only`) those
// not converted yet, and puts each row's result into the same row of the
// converted list, which keeps one row per link.
void convert_rows(Context& ctx, bool failed_only) {
  const JobScope job(ctx.state, JobKind::kConversion);
  if (!job.began()) return;
  if (!login_step(ctx)) return;
  if (read_link(ctx, 0).link.empty()) {
    ctx.dialogs.message("请添加淘宝链接数据");
    return;
  }
  const BatchRows batch = rows_to_convert(ctx, failed_only);
  if (batch.rows.empty()) {
    ctx.dialogs.message("没有需要重试的链接：每个链接都已转换。");
    return;
  }

  std::vector<PendingLink> links(batch.rows.size());
  for (std::size_t k = 0; k < links.size(); ++k) links[k].link = link_in_text(batch.texts[k]);
  // The status bar, with its stop button, while the links are converted.
  const ProgressShown shown(ctx);
  LinkProgress progress(ctx, static_cast<int>(links.size()));
  const ExportRecords result = convert_links(ctx, links, "正在转换中", &progress);
  write_batch_rows(ctx, batch, links);
  ctx.controls.set_text(kStatusLabel, result.stopped ? "转换已停止" : "转换完成");
  ctx.dialogs.message(
      joined_lines({result.stopped ? Text("转换已停止，没有转换的链接可以重试。") : Text(),
                    export_report(ctx, result), batch_summary(batch, links), lossy_message(result)}));
}

}  // namespace

ShortLinkId resolve_short_link(Context& ctx, std::string_view address) {
  const FollowedPage page = fetch_following_redirects(ctx, address, kShortLinkRedirects);
  ShortLinkId found;
  // An address reached is the item's even when its page then failed.
  if (page.received) found.id = item_id_of(page.final_address);
  if (!found.id.empty()) return found;
  if (!page.failure.empty()) {
    found.failure = page.failure;
  } else if (looks_like_login_page(page.body)) {
    found.failure = "返回了登录页面";
  } else {
    found.id = item_id_in_page(page.body);
  }
  return found;
}

void convert_single(Context& ctx) {
  const JobScope job(ctx.state, JobKind::kConversion);
  if (!job.began()) return;
  if (!login_step(ctx)) return;
  const Text text = ctx.controls.text(kSingleLinkBox);
  if (text.empty()) {
    ctx.controls.set_text(kSingleResultBox, {});
    ctx.dialogs.message("请输入要转换的淘宝链接");
    return;
  }
  SingleText single = links_of_text(text);
  const ExportRecords result = convert_links(ctx, single.links, "正在转换中。。。", nullptr);
  const PendingLink& first = single.links[0];
  if (single.bare && (first.status == kNoId || first.status == kShortLinkFailed)) {
    ctx.controls.set_text(kStatusLabel, {});
    ctx.controls.set_text(kSingleResultBox, {});
    ctx.dialogs.message(single_refusal(text, first.status, first.failure));
    return;
  }
  ctx.controls.set_text(kStatusLabel, "转换完成");
  if (single.bare) {
    show_bare_result(ctx, first, result);
  } else {
    show_text_result(ctx, text, single.links, result);
  }
}

void convert_batch(Context& ctx) { convert_rows(ctx, false); }

void retry_failed_links(Context& ctx) { convert_rows(ctx, true); }

}  // namespace pagloom
