#include "conversion/link_conversion.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "conversion/conversion_commands.h"
#include "conversion/item_links.h"
#include "ports/controls.h"
#include "ports/window_data.h"
#include "shell/shell_commands.h"
#include "web/web.h"

namespace pagloom {

namespace link_status {
const std::string_view kConverted = "已转换";
const std::string_view kNoId = "找不到商品ID";
const std::string_view kShortLinkFailed = "短链接解析失败";
const std::string_view kNotConverted = "未转换";
const std::string_view kNoUsableLink = "没有转换";
const std::string_view kStopped = "已停止";
}  // namespace link_status

namespace {

using namespace link_status;

constexpr std::string_view kNothingConverted = "没有转换出任何链接";

// The export's record of each item id it names: the first one with a usable
// link, else the first one.
std::unordered_map<Text, std::size_t> records_by_id(const std::vector<std::vector<Text>>& records) {
  std::unordered_map<Text, std::size_t> index;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const auto [at, added] = index.emplace(export_item_id(records[r]), r);
    if (!added && !is_usable_link(export_field(records[at->second], kExportLinkField)) &&
        is_usable_link(export_field(records[r], kExportLinkField)))
      at->second = r;
  }
  return index;
}

// What the export made of one id: the record's link and title when it has a
// usable link; otherwise the status that says why not.
struct Found {
  std::string_view status;
  Text link;
  Text title;
};

Found find_record(const std::vector<std::vector<Text>>& records,
                  const std::unordered_map<Text, std::size_t>& index, const Text& id) {
  const auto at = index.find(id);
  if (at == index.end()) return {kNotConverted, {}, {}};
  const std::vector<Text>& record = records[at->second];
  Text link = export_field(record, kExportLinkField);
  if (!is_usable_link(link)) return {kNoUsableLink, {}, {}};
  return {kConverted, std::move(link), export_field(record, kExportTitleField)};
}

// "正在解析短链接 k/n" and the like.
Text progress_text(std::string_view what, std::size_t k, std::size_t n) {
  return text_concat(what, " ", number_to_text(static_cast<int>(k)), "/",
                     number_to_text(static_cast<int>(n)));
}

int settled_links(const std::vector<PendingLink>& links) {
  return static_cast<int>(
      std::count_if(links.begin(), links.end(), [](const PendingLink& p) { return !p.status.empty(); }));
}

// The ids of the links, from the links themselves or, for a web address
// they cannot be read from (a short link), from the address it leads to.
// A link without an id gets its status. False when a stop was asked for
// (a click on the stop button runs during a job's requests): the short
// links not yet requested stay without an id.
bool find_ids(Context& ctx, std::vector<PendingLink>& links, LinkProgress* progress) {
  std::vector<PendingLink*> short_links;
  for (PendingLink& p : links) {
    p.id = item_id_of(p.link);
    if (!p.id.empty()) continue;
    if (is_web_address(p.link)) {
      short_links.push_back(&p);
    } else {
      p.status = kNoId;
    }
  }
  if (progress) progress->show(settled_links(links));
  for (std::size_t k = 0; k < short_links.size(); ++k) {
    if (ctx.state.stop_requested != 0) return false;
    ctx.controls.set_text(kStatusLabel, progress_text("正在解析短链接", k + 1, short_links.size()));
    ShortLinkId found = resolve_short_link(ctx, short_links[k]->link);
    short_links[k]->id = std::move(found.id);
    if (short_links[k]->id.empty()) {
      // A stop during the request's wait at a verification page: not resolved.
      if (ctx.state.verification == VerificationEnd::Stopped) return false;
      short_links[k]->status = kShortLinkFailed;
      short_links[k]->failure = std::move(found.failure);
      if (progress) progress->show(settled_links(links));
    }
  }
  return true;
}

// One export of every distinct id of the links (in requests of
// kExportIdsPerRequest), each link then given the record of its own id.
// Outcome Converted, without records, when no link has an id to send. After
// a stop (`stopped`, or a stop during a verification wait) the links whose
// ids were never answered get kStopped.
ExportRecords export_links(Context& ctx, std::vector<PendingLink>& links, std::string_view running,
                           LinkProgress* progress) {
  std::vector<Text> ids;
  std::unordered_map<std::string_view, std::size_t> position;  // of each id in `ids`
  for (const PendingLink& p : links)
    if (p.status.empty() && position.emplace(p.id, ids.size()).second) ids.push_back(p.id);
  ExportRecords result;
  result.outcome = ConvertOutcome::Converted;  // nothing to send: nothing failed
  if (ids.empty()) return result;
  // The positions of the links waiting for the export, sorted: those below
  // the ids answered so far are settled.
  std::vector<std::size_t> waiting;
  for (const PendingLink& p : links)
    if (p.status.empty()) waiting.push_back(position.at(p.id));
  std::sort(waiting.begin(), waiting.end());
  const int settled_before = settled_links(links);
  std::size_t asked = 0;     // ids sent, the request under way included
  std::size_t answered = 0;  // ids of the requests before it
  ctx.controls.set_text(kStatusLabel, Text(running));
  result = export_records_in_batches(ctx, ids, [&](int k, int n) {
    answered = asked;
    asked = std::min(ids.size(), static_cast<std::size_t>(k) * kExportIdsPerRequest);
    if (n > 1)
      ctx.controls.set_text(kStatusLabel,
                            progress_text(running, static_cast<std::size_t>(k), static_cast<std::size_t>(n)));
    if (progress) {
      const auto done = std::lower_bound(waiting.begin(), waiting.end(), answered) - waiting.begin();
      progress->show(settled_before + static_cast<int>(done));
    }
  });
  // A stop while the last request waited at a verification page: its ids
  // were not answered either.
  if (ctx.state.verification != VerificationEnd::Stopped) answered = asked;
  const bool stopped = result.stopped || ctx.state.verification == VerificationEnd::Stopped;
  result.stopped = stopped;
  // The export's rows, for display in the hidden result list.
  clear_results(ctx);
  append_result_rows(ctx, result.records);

  const auto index = records_by_id(result.records);
  for (PendingLink& p : links) {
    if (!p.status.empty()) continue;
    if (stopped && position.at(p.id) >= answered) {
      p.status = kStopped;
      continue;
    }
    Found found = find_record(result.records, index, p.id);
    p.status = found.status;
    p.affiliate_link = std::move(found.link);
    p.export_title = std::move(found.title);
  }
  return result;
}

// Why an export failed, after `lead` (kNothingConverted when nothing was
// converted, else the links that were not); empty for an export that did
// not fail.
Text export_failure(Context& ctx, ConvertOutcome outcome, std::string_view lead) {
  Text why;
  switch (outcome) {
    case ConvertOutcome::Converted:
      return {};
    case ConvertOutcome::NothingConverted:
      why = "阿里妈妈导出的表格里没有商品，这些商品可能没有参加淘宝客推广。";
      break;
    case ConvertOutcome::NoResponse:
      why = "没有收到阿里妈妈的导出文件，请检查网络后再试。";
      break;
    case ConvertOutcome::NotLoggedIn:
      // A failed probe says nothing of the session either.
      if (probe_login_state(ctx, kLoginViewer).state == LoginState::LoggedOut) {
        mark_logged_out(ctx);
        why = "阿里妈妈的登陆已经失效，请到单页生成菜单重新登陆阿里妈妈。";
      } else {
        why = "阿里妈妈的导出失败，返回的是网页而不是导出表格，请稍后再试。";
      }
      break;
    case ConvertOutcome::ExportUnreadable:
      why = "阿里妈妈的导出失败，导出文件不完整或无法读取，请稍后再试。";
      break;
    case ConvertOutcome::NoSheet:
      why = "阿里妈妈的导出文件里没有Page1工作表。";
      break;
    case ConvertOutcome::ExportNotWritable:
      why = text_concat("无法在 ", ctx.run_directory, " 下写入导出文件ce.xls，请检查 ", ctx.run_directory,
                        " 是否可以写入。");
      break;
  }
  return text_concat(lead, "：", why);
}

}  // namespace

void LinkProgress::show(int settled) {
  ctx_.controls.show_progress(settled, links_,
                              text_concat("链接 ", number_to_text(settled), "/", number_to_text(links_)));
}

ExportRecords convert_links(Context& ctx, std::vector<PendingLink>& links, std::string_view running,
                            LinkProgress* progress) {
  ExportRecords result;
  result.outcome = ConvertOutcome::Converted;  // no export made: none failed
  result.stopped = !find_ids(ctx, links, progress);
  if (!result.stopped) result = export_links(ctx, links, running, progress);
  // What a stop left unasked is stopped, not failed: a retry asks again.
  for (PendingLink& p : links)
    if (p.status.empty()) p.status = result.stopped ? kStopped : kNotConverted;
  if (progress) progress->show(static_cast<int>(links.size()));
  return result;
}

bool login_step(Context& ctx) {
  if (confirm_login(ctx)) return true;
  ctx.dialogs.message("请到单页生成菜单，登陆阿里妈妈。");
  return false;
}

Text export_report(Context& ctx, const ExportRecords& result) {
  // A request that failed after others gave records leaves its links
  // without a record; the message says why.
  if (result.outcome != ConvertOutcome::Converted)
    return export_failure(ctx, result.outcome, kNothingConverted);
  return export_failure(ctx, result.first_failure, "部分链接没有转换");
}

Text lossy_message(const ExportRecords& result) {
  if (result.lossy_cells <= 0) return {};
  return text_concat("导出表格里有", number_to_text(result.lossy_cells),
                     "个单元格含有GBK无法显示的字符，这些字符显示为“?”。");
}

bool is_usable_link(std::string_view link) {
  if (!is_web_address(link)) return false;
  for (const char c : link)
    if (static_cast<unsigned char>(c) <= 0x20) return false;
  const std::size_t host = link.find("://") + 3;
  return host < link.size() && link[host] != '/';
}

std::string_view reason_of(std::string_view status) {
  if (status == kNotConverted) return "导出的表格里没有这个商品";
  if (status == kNoUsableLink) return "导出的推广链接是空的或不是网址";
  return status;
}

Text joined_lines(const std::vector<Text>& lines) {
  Text out;
  for (const Text& line : lines) {
    if (line.empty()) continue;
    if (!out.empty()) out += "\r\n";
    out += line;
  }
  return out;
}

}  // namespace pagloom
