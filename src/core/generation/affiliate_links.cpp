#include "generation/affiliate_links.h"

#include <set>

#include "conversion/affiliate_export.h"
#include "ports/controls.h"
#include "text/html.h"
#include "web/web.h"

namespace pagloom {
namespace {

constexpr std::string_view kPlaceholder = "[#推广链接#]";

// The distinct non-empty ids in first-seen order, cut into export-sized
// groups. An empty id has no listing on the service and would only add a
// stray comma to the address.
std::vector<std::vector<Text>> export_groups(const std::vector<Text>& item_ids) {
  std::vector<std::vector<Text>> groups;
  std::set<Text, std::less<>> seen;
  for (const Text& id : item_ids) {
    if (id.empty() || !seen.insert(id).second) continue;
    if (groups.empty() || groups.back().size() == static_cast<std::size_t>(kExportIdsPerRequest))
      groups.emplace_back();
    groups.back().push_back(id);
  }
  return groups;
}

// A broken export is tried again this many times, after a pause.
constexpr int kExportRetries = 2;
constexpr int kExportRetryPauseMs = 1000;

// Why an export gave no sheet to read, in the log's words; empty when it did.
Text export_failure(const ExportRecords& result) {
  switch (result.outcome) {
    case ConvertOutcome::Converted:
    case ConvertOutcome::NothingConverted:
      return {};
    default:
      break;
  }
  if (!result.download_failure.empty()) return result.download_failure;
  if (result.login_page) return "返回了登录页面";
  switch (result.outcome) {
    case ConvertOutcome::NotLoggedIn:
      return "返回了网页而不是表格";
    case ConvertOutcome::ExportUnreadable:
      return "表格无法读取";
    case ConvertOutcome::NoSheet:
      return "表格里没有Page1工作表";
    case ConvertOutcome::ExportNotWritable:
      return "无法写入导出文件";
    default:
      return "没有响应";
  }
}

}  // namespace

bool uses_affiliate_links(std::string_view loop_code) { return text_find(loop_code, kPlaceholder) != -1; }

AffiliateLinks affiliate_links_for_page(Context& ctx, std::string_view loop_code,
                                        const std::vector<Text>& item_ids) {
  AffiliateLinks links;
  links.wanted = uses_affiliate_links(loop_code);
  if (!links.wanted || item_ids.empty()) return links;

  bool requested = false;
  for (const std::vector<Text>& group : export_groups(item_ids)) {
    if (ctx.state.stop_requested != 0) {
      links.stopped = true;
      break;
    }
    requested = true;
    const std::set<std::string_view> asked(group.begin(), group.end());
    ExportRecords result;
    Text failure;
    for (int attempt = 0;; ++attempt) {
      result = export_records(ctx, group);
      // A wait at a verification page that ended without an answer ends
      // the conversion as a stop does: the export did not fail.
      if (ctx.state.verification != VerificationEnd::None) break;
      failure = export_failure(result);
      if (failure.empty()) break;
      // A web page in place of the workbook is the login page only when the
      // probe finds the session over; otherwise the export is broken.
      if (result.outcome == ConvertOutcome::NotLoggedIn && result.download_failure.empty() &&
          probe_login_state(ctx, kLoginViewer).state == LoginState::LoggedOut) {
        links.session_lost = true;
        return links;
      }
      if (attempt == kExportRetries || ctx.state.stop_requested != 0) break;
      ctx.clock.delay(kExportRetryPauseMs);
    }
    if (ctx.state.verification != VerificationEnd::None) {
      links.stopped = true;
      return links;
    }
    if (!failure.empty()) {
      ctx.controls.append(kLogBox, text_concat("推广链接导出失败（", failure, "），已用商品网址代替\r\n"));
      continue;
    }
    for (const auto& record : result.records) {
      const Text id = export_item_id(record);
      const Text link = export_field(record, kExportLinkField);
      // Only ids this request asked for, and only a web address: a sheet of
      // another layout must not put a price or a title into an href.
      if (asked.count(id) == 0 || !is_web_address(link)) continue;
      links.by_id.emplace(id, link);
    }
  }

  int converted = 0;
  for (const Text& id : item_ids)
    if (links.by_id.count(id) != 0) ++converted;
  const int missing = static_cast<int>(item_ids.size()) - converted;
  // The count of links first, then the products that fell back; both stand
  // before the keyword's end line.
  if (requested)
    ctx.controls.append(kLogBox, text_concat("已取得", number_to_text(converted), "个推广链接\r\n"));
  if (missing > 0)
    ctx.controls.append(
        kLogBox, text_concat("有", number_to_text(missing), "个商品没有取得推广链接，已用商品网址代替\r\n"));
  return links;
}

Text fill_affiliate_link(std::string_view block, const AffiliateLinks& links, std::string_view item_id,
                         std::string_view page_address) {
  if (!links.wanted) return Text(block);
  const auto it = links.by_id.find(item_id);
  // Every link kept is a web address; in the page it is escaped as HTML.
  const std::optional<Text> link =
      it != links.by_id.end() ? html_web_address(it->second) : std::optional<Text>();
  return text_replace(block, kPlaceholder, link ? std::string_view(*link) : page_address);
}

}  // namespace pagloom
