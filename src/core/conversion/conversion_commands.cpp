#include "conversion/conversion_commands.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "conversion/convert_ids.h"
#include "ports/controls.h"
#include "shell/shell_commands.h"
#include "web/web.h"

namespace pagloom {
namespace {

// What the status columns of the link and converted lists say of a link.
constexpr std::string_view kConverted = "已转换";
constexpr std::string_view kNoId = "找不到商品ID";
constexpr std::string_view kShortLinkFailed = "短链接解析失败";
constexpr std::string_view kNotConverted = "未转换";    // no record of the id (or no export)
constexpr std::string_view kNoUsableLink = "没有转换";  // a record without a usable link
constexpr std::string_view kStopped = "已停止";         // a stop came before its requests

// Why a link of a text was not converted, beyond the statuses above.
constexpr std::string_view kNotInExport = "导出的表格里没有这个商品";
constexpr std::string_view kNoLinkInRecord = "导出的推广链接是空的或不是网址";

// The batch message names at most this many of the links that failed.
constexpr int kNamedFailures = 5;

// The import names at most this many of the lines it skipped.
constexpr int kNamedLines = 10;

constexpr std::string_view kSaveFilters = "链接文件 (*.txt);;表格文件 (*.csv)";
constexpr std::string_view kNothingConverted = "没有转换出任何链接";

// Shared by both conversions: false (after telling the user) when the
// embedded browser is not logged into the affiliate service.
bool login_step(Context& ctx) {
  if (confirm_login(ctx)) return true;
  ctx.dialogs.message("请到单页生成菜单，登陆阿里妈妈。");
  return false;
}

// Why an export failed, after `lead` ("没有转换出任何链接" when nothing was
// converted, else the links that were not); empty for an export that did
// not fail. A web page instead of a workbook is a lost session only when the
// login probe says so, and only then does the login button change: an error
// page says nothing about the session.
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

// True for an affiliate link a conversion may hand out: an http or https
// address with a host and no white space. An empty cell, a "javascript:"
// address or a price in the link column converts nothing.
bool is_usable_link(std::string_view link) {
  if (!is_web_address(link)) return false;
  for (const char c : link)
    if (static_cast<unsigned char>(c) <= 0x20) return false;
  const std::size_t host = link.find("://") + 3;
  return host < link.size() && link[host] != '/';
}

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

Text lossy_message(int cells) {
  return text_concat("导出表格里有", number_to_text(cells),
                     "个单元格含有GBK无法显示的字符，这些字符显示为“?”。");
}

// Lines joined by "\r\n", empty ones left out.
Text joined_lines(const std::vector<Text>& lines) {
  Text out;
  for (const Text& line : lines) {
    if (line.empty()) continue;
    if (!out.empty()) out += "\r\n";
    out += line;
  }
  return out;
}

// The part of a path after its last "\\" or "/", walking whole GBK
// characters: a trail byte 0x5C is not a separator.
std::string_view file_name_of(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto b = static_cast<unsigned char>(path[i]);
    if (b >= 0x80) {
      ++i;
    } else if (b == '\\' || b == '/') {
      start = i + 1;
    }
  }
  return path.substr(start);
}

// One CSV field (RFC 4180): quoted when it holds a comma, a quote or a line
// break, quotes doubled. A field that a spreadsheet program would run as a
// formula (one starting with "=", "+", "-", "@", a tab or a carriage return)
// gets a leading apostrophe first, as OWASP advises against CSV injection:
// titles are written by sellers.
std::string csv_field(std::string_view field) {
  std::string cell;
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos)
    cell = "'";
  cell += field;
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string out = "\"";
  for (const char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The table that 按钮10 saves as CSV: 商品标题, 淘宝客链接, 商品链接, 状态,
// one row per row of the converted list, which is in step with the link list.
Bytes csv_bytes(const Context& ctx) {
  std::string out = "\xEF\xBB\xBF";
  out += ctx.codec.utf8_from_gbk("商品标题,淘宝客链接,商品链接,状态");
  out += "\r\n";
  const int rows = ctx.controls.row_count(kConvertedList);
  for (int r = 0; r < rows; ++r) {
    const Text cells[] = {ctx.controls.cell(kConvertedList, r, converted_list::kTitle),
                          ctx.controls.cell(kConvertedList, r, converted_list::kAffiliateLink),
                          ctx.controls.cell(kLinkList, r, link_list::kLink),
                          ctx.controls.cell(kConvertedList, r, converted_list::kStatus)};
    for (std::size_t c = 0; c < std::size(cells); ++c) {
      if (c > 0) out += ',';
      out += csv_field(ctx.codec.utf8_from_gbk(cells[c]));
    }
    out += "\r\n";
  }
  return Bytes(out.begin(), out.end());
}

// The text of a link file: GBK, or UTF-8 (with a byte-order mark, or valid
// UTF-8 with a multi-byte sequence) turned into GBK.
Text link_file_text(const Context& ctx, const Bytes& content, int& unmappable) {
  unmappable = 0;
  std::string_view bytes(content.data(), content.size());
  bytes = bytes.substr(0, bytes.find('\0'));
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  const bool marked = bytes.substr(0, kMark.size()) == kMark;
  if (marked) bytes.remove_prefix(kMark.size());
  if (marked || is_multibyte_utf8(bytes)) return ctx.codec.gbk_from_utf8(bytes, unmappable);
  return Text(bytes);
}

// "第3、7行没有链接，已跳过。", naming at most kNamedLines lines.
Text skipped_lines_message(const std::vector<int>& lines) {
  Text out = "第";
  for (std::size_t i = 0; i < lines.size() && i < kNamedLines; ++i) {
    if (i > 0) out += "、";
    out += number_to_text(lines[i]);
  }
  out += "行";
  if (lines.size() > kNamedLines)
    out += text_concat("等", number_to_text(static_cast<int>(lines.size())), "处");
  return out + "没有链接，已跳过。";
}

// "正在解析短链接 k/n" and the like.
Text progress_text(std::string_view what, std::size_t k, std::size_t n) {
  return text_concat(what, " ", number_to_text(static_cast<int>(k)), "/",
                     number_to_text(static_cast<int>(n)));
}

// The status bar of a batch: "链接 k/n", k the links whose outcome is
// settled.
class LinkProgress {
 public:
  LinkProgress(Context& ctx, int links) : ctx_(ctx), links_(links) {}
  void show(int settled) {
    ctx_.controls.show_progress(settled, links_,
                                text_concat("链接 ", number_to_text(settled), "/", number_to_text(links_)));
  }

 private:
  Context& ctx_;
  int links_;
};

// One link to convert, from the text of 编辑框6 or a row of the link list.
struct Pending {
  std::string_view link;  // a view into the text or the row's cell
  Text id;
  std::string_view status;  // empty while it may still be converted
  Text affiliate_link;
  Text export_title;
  Text failure;  // why a short link's request gave no id; empty when it gave one or none was asked
};

int settled_links(const std::vector<Pending>& links) {
  return static_cast<int>(
      std::count_if(links.begin(), links.end(), [](const Pending& p) { return !p.status.empty(); }));
}

// The ids of the links, from the links themselves or, for a web address
// they cannot be read from (a short link), from the address it leads to.
// A link without an id gets its status. Before each request the window runs
// what is pending, so that a stop reaches the job there. False when a stop
// was asked for: the short links not yet requested stay without an id.
bool find_ids(Context& ctx, std::vector<Pending>& links, LinkProgress* progress = nullptr) {
  std::vector<Pending*> short_links;
  for (Pending& p : links) {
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
ExportRecords export_links(Context& ctx, std::vector<Pending>& links, std::string_view running,
                           LinkProgress* progress = nullptr) {
  std::vector<Text> ids;
  std::unordered_map<std::string_view, std::size_t> position;  // of each id in `ids`
  for (const Pending& p : links)
    if (p.status.empty() && position.emplace(p.id, ids.size()).second) ids.push_back(p.id);
  ExportRecords result;
  result.outcome = ConvertOutcome::Converted;  // nothing to send: nothing failed
  if (ids.empty()) return result;
  // The positions of the links waiting for the export, sorted: those below
  // the ids answered so far are settled.
  std::vector<std::size_t> waiting;
  for (const Pending& p : links)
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
  ctx.controls.rows_clear(kResultList);
  append_result_rows(ctx, result.records);

  const auto index = records_by_id(result.records);
  for (Pending& p : links) {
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

// Why the export gave a link nothing, for the messages that name links.
std::string_view reason_of(std::string_view status) {
  if (status == kNotConverted) return kNotInExport;
  if (status == kNoUsableLink) return kNoLinkInRecord;
  return status;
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

// Converts the rows of the link list, all of them or (`failed_only`) those
// not converted yet, and puts each row's result into the same row of the
// converted list, which keeps one row per link.
void convert_rows(Context& ctx, bool failed_only) {
  const JobScope job(ctx.state, JobKind::kConversion);
  if (!job.began()) return;
  if (!login_step(ctx)) return;
  if (ctx.controls.cell(kLinkList, 0, link_list::kLink).empty()) {
    ctx.dialogs.message("请添加淘宝链接数据");
    return;
  }

  // A retry keeps the rows already converted; the converted list must then
  // be in step with the link list, else everything is converted again.
  const int count = ctx.controls.row_count(kLinkList);
  const bool retry = failed_only && ctx.controls.row_count(kConvertedList) == count;
  std::vector<int> rows;
  std::vector<Text> texts;
  rows.reserve(static_cast<std::size_t>(count));
  texts.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (retry && ctx.controls.cell(kConvertedList, i, converted_list::kStatus) == kConverted) continue;
    rows.push_back(i);
    texts.push_back(ctx.controls.cell(kLinkList, i, link_list::kLink));
  }
  if (rows.empty()) {
    ctx.dialogs.message("没有需要重试的链接：每个链接都已转换。");
    return;
  }

  std::vector<Pending> links(rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) links[k].link = link_in_text(texts[k]);
  // The status bar, with its stop button, while the links are converted.
  const ProgressShown shown(ctx);
  LinkProgress progress(ctx, static_cast<int>(links.size()));
  bool stopped = !find_ids(ctx, links, &progress);
  ExportRecords result;
  result.outcome = ConvertOutcome::Converted;  // no export made: none failed
  if (!stopped) {
    result = export_links(ctx, links, "正在转换中", &progress);
    stopped = result.stopped;
  }
  // What a stop left unasked is stopped, not failed: a retry asks again.
  for (Pending& p : links)
    if (p.status.empty()) p.status = stopped ? kStopped : kNotConverted;
  progress.show(static_cast<int>(links.size()));

  // One row of the converted list per row of the link list, in its order;
  // a row that failed shows its status and no link. The title the link came
  // with stays; the export's fills only a row that had none.
  if (!retry) {
    ctx.controls.rows_clear(kConvertedList);
    for (int i = 0; i < count; ++i) ctx.controls.insert_row(kConvertedList);
  }
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int row = rows[k];
    const Pending& p = links[k];
    Text title = ctx.controls.cell(kLinkList, row, link_list::kTitle);
    if (title.empty()) title = p.export_title;
    ctx.controls.set_cell(kConvertedList, row, converted_list::kAffiliateLink, p.affiliate_link);
    ctx.controls.set_cell(kConvertedList, row, converted_list::kTitle, title);
    ctx.controls.set_cell(kConvertedList, row, converted_list::kStatus, Text(p.status));
    ctx.controls.set_cell(kLinkList, row, link_list::kStatus, Text(p.status));
  }
  ctx.controls.set_text(kStatusLabel, stopped ? "转换已停止" : "转换完成");

  // The counts, and the links that failed.
  std::map<std::string_view, int> tally;
  std::vector<std::size_t> failed;
  for (std::size_t k = 0; k < links.size(); ++k) {
    ++tally[links[k].status];
    if (links[k].status != kConverted) failed.push_back(k);
  }
  Text summary = text_concat(retry ? "重试" : "共", number_to_text(static_cast<int>(links.size())),
                             "个链接，已转换", number_to_text(tally[kConverted]), "个");
  for (const std::string_view status : {kNoId, kShortLinkFailed, kNotConverted, kNoUsableLink, kStopped})
    if (tally[status] > 0) summary += text_concat("，", status, number_to_text(tally[status]), "个");
  summary += "。";
  if (!failed.empty()) {
    summary += "\r\n没有转换的链接：";
    for (std::size_t f = 0; f < failed.size() && f < kNamedFailures; ++f)
      summary += text_concat("\r\n", texts[failed[f]]);
    if (failed.size() > kNamedFailures) summary += "\r\n……";
  }
  // A request that failed after others gave records leaves its links
  // without a record; the message says why.
  const Text reason = result.outcome != ConvertOutcome::Converted
                          ? export_failure(ctx, result.outcome, kNothingConverted)
                          : export_failure(ctx, result.first_failure, "部分链接没有转换");
  ctx.dialogs.message(
      joined_lines({stopped ? Text("转换已停止，没有转换的链接可以重试。") : Text(), reason, summary,
                    result.lossy_cells > 0 ? lossy_message(result.lossy_cells) : Text()}));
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

  // A text that is one link, or holds no web address (an id, a token),
  // gives the affiliate link alone; any other text comes back whole with
  // each of its links replaced.
  std::vector<Pending> links;
  for (const std::string_view address : web_addresses_in(text))
    links.push_back({address, {}, {}, {}, {}, {}});
  const std::string_view trimmed = trim_space(text);
  const bool bare = links.empty() || (links.size() == 1 && links[0].link == trimmed);
  if (links.empty()) links.push_back({trimmed, {}, {}, {}, {}, {}});

  find_ids(ctx, links);
  ctx.controls.set_text(kStatusLabel, {});
  if (bare && !links[0].status.empty()) {
    ctx.controls.set_text(kSingleResultBox, {});
    ctx.dialogs.message(single_refusal(text, links[0].status, links[0].failure));
    return;
  }
  const ExportRecords result = export_links(ctx, links, "正在转换中。。。");
  ctx.controls.set_text(kStatusLabel, "转换完成");
  const Text lossy = result.lossy_cells > 0 ? lossy_message(result.lossy_cells) : Text();

  if (bare) {
    // Only the record of the id sent converts it: an export that names
    // another item first must not hand out that item's link.
    const Pending& p = links[0];
    Text failure;
    if (result.outcome != ConvertOutcome::Converted) {
      failure = export_failure(ctx, result.outcome, kNothingConverted);
    } else if (p.status == kNotConverted) {
      failure = "导出的表格里没有这个商品，无法转换";
    } else if (p.status == kNoUsableLink) {
      failure = "没有转换：导出的表格里这个商品的推广链接是空的或不是网址。";
    }
    ctx.controls.set_text(kSingleResultBox, p.affiliate_link);
    const Text report = joined_lines({failure, lossy});
    if (!report.empty()) ctx.dialogs.message(report);
    return;
  }

  // The text with every converted link replaced, every other byte kept.
  Text out;
  std::size_t copied = 0;
  int converted = 0;
  std::vector<Text> failed;
  for (const Pending& p : links) {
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
  const Text reason = result.outcome == ConvertOutcome::Converted
                          ? export_failure(ctx, result.first_failure, "部分链接没有转换")
                          : export_failure(ctx, result.outcome, kNothingConverted);
  const Text report = joined_lines({reason, list, lossy});
  if (!report.empty()) ctx.dialogs.message(report);
}

void convert_batch(Context& ctx) { convert_rows(ctx, false); }

void retry_failed_links(Context& ctx) { convert_rows(ctx, true); }

void import_link_file(Context& ctx) {
  const JobScope job(ctx.state, JobKind::kImport);
  if (!job.began()) return;
  const std::optional<Text> path = ctx.dialogs.choose_open_file(ctx.run_directory, "*.txt");
  if (!path) return;
  const std::optional<Bytes> content = ctx.files.read(*path);
  if (!content) {
    ctx.dialogs.message(text_concat("无法读取链接文件：", *path));
    return;
  }
  int unmappable = 0;
  const LinkFileRows file = parse_link_file(link_file_text(ctx, *content, unmappable));
  if (file.rows.empty()) {
    ctx.dialogs.message("链接文件里没有找到链接，链接列表没有改变。");
    return;
  }

  // The converted list goes with the links it was made from.
  ctx.controls.rows_clear(kConvertedList);
  ctx.controls.rows_clear(kLinkList);
  for (const LinkRow& link : file.rows) {
    const int row = ctx.controls.insert_row(kLinkList);
    ctx.controls.set_cell(kLinkList, row, link_list::kLink, link.link);
    ctx.controls.set_cell(kLinkList, row, link_list::kTitle, link.title);
  }
  const Text report =
      joined_lines({file.lines_without_link.empty() ? Text() : skipped_lines_message(file.lines_without_link),
                    unmappable > 0 ? text_concat("链接文件里有", number_to_text(unmappable),
                                                 "个字符GBK无法显示，已显示为“?”。")
                                   : Text()});
  if (!report.empty()) ctx.dialogs.message(report);
}

void save_converted_links(Context& ctx) {
  // The converted rows; the others are in the table only, with their status.
  std::vector<LinkRow> links;
  const int rows = ctx.controls.row_count(kConvertedList);
  for (int r = 0; r < rows; ++r) {
    Text link = ctx.controls.cell(kConvertedList, r, converted_list::kAffiliateLink);
    if (is_usable_link(link))
      links.push_back({std::move(link), ctx.controls.cell(kConvertedList, r, converted_list::kTitle)});
  }
  if (links.empty()) {
    ctx.dialogs.message("没有可以保存的淘宝客链接，请先转换。");
    return;
  }
  // The dialog adds the chosen format's extension to a bare name before it
  // asks about replacing a file, so the name it gives is written as it is.
  const std::optional<Text> chosen = ctx.dialogs.choose_save_file(ctx.run_directory, Text(kSaveFilters));
  if (!chosen || chosen->empty()) return;
  const Text& path = *chosen;

  Bytes bytes;
  int broken_cells = 0;
  if (text_ends_with_ci(file_name_of(path), ".csv")) {
    bytes = csv_bytes(ctx);
  } else {
    // The link-file format, so that 按钮9 reads the file back as these rows.
    bytes = text_to_bytes(write_link_file(links, broken_cells));
  }
  if (!ctx.files.write(path, bytes)) {
    ctx.dialogs.message(text_concat("保存失败，无法写入文件：", path));
    return;
  }
  Text report =
      text_concat("已保存", number_to_text(static_cast<int>(links.size())), "个淘宝客链接到文件：", path);
  if (broken_cells > 0)
    report += text_concat("\r\n其中", number_to_text(broken_cells),
                          "个单元格含有分隔符文字，链接文件装不下，保存时已把分隔符文字拆开。");
  ctx.dialogs.message(report);
}

}  // namespace pagloom
