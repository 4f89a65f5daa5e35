#include "conversion/affiliate_export.h"

#include "ports/window_data.h"
#include "web/web.h"

namespace pagloom {
namespace {

constexpr std::string_view kExportPath = "/union/spread/selfservice/downloadAuctions.do?nid=";
constexpr std::string_view kSheet = "Page1";

// A write that fails may succeed a moment later (a scanner holding the file);
// one that fails three times will not.
constexpr int kMaxDownloadPasses = 3;

// True when the bytes start like a web page rather than a workbook: the
// service answers its login page when the session does not reach the export,
// and an error page when the export itself fails.
bool looks_like_web_page(const Bytes& body) {
  std::string_view s(body.data(), body.size());
  if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  s = trim_space(s);
  return !s.empty() && s.front() == '<';
}

ConvertOutcome unreadable_outcome(const Bytes& body) {
  if (body.empty()) return ConvertOutcome::NoResponse;
  if (looks_like_web_page(body)) return ConvertOutcome::NotLoggedIn;
  return ConvertOutcome::ExportUnreadable;
}

Text joined(const std::vector<Text>& ids) {
  Text out;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += ',';
    out += ids[i];
  }
  return out;
}

}  // namespace

Text export_field(const std::vector<Text>& record, std::size_t index) {
  return index < record.size() ? record[index] : Text();
}

ExportRecords export_records(Context& ctx, const std::vector<Text>& ids) {
  const Text path = text_concat(ctx.run_directory, "\\ce.xls");
  const Text address = text_concat(ctx.endpoints.service_host, kExportPath, joined(ids));

  // A file left by an earlier conversion must never pass for this one's export.
  ctx.files.remove(path);

  WebAnswer answer;
  bool written = false;
  for (int pass = 0; pass < kMaxDownloadPasses && !written; ++pass) {
    // The pause is for the holder of the file to let go, so it is spent
    // only before another try.
    if (pass > 0) ctx.clock.sleep(100);
    answer = download_answer(ctx, address);
    written = ctx.files.write(path, answer.body);
  }
  const Bytes& body = answer.body;

  ExportRecords result;
  result.download_failure = answer.failure;
  result.login_page = looks_like_login_page(bytes_to_text(body));
  result.outcome = ConvertOutcome::ExportNotWritable;
  if (written) {
    SheetRecords sheet = ctx.spreadsheet.read_sheet(path, std::string(kSheet));
    switch (sheet.status) {
      case SheetRecords::Status::Ok:
        result.outcome = sheet.records.empty() ? ConvertOutcome::NothingConverted : ConvertOutcome::Converted;
        result.records = std::move(sheet.records);
        result.lossy_cells = sheet.lossy_cells;
        break;
      case SheetRecords::Status::NoSuchSheet:
        result.outcome = ConvertOutcome::NoSheet;
        break;
      case SheetRecords::Status::CannotOpen:
      case SheetRecords::Status::Unreadable:
        result.outcome = unreadable_outcome(body);
        break;
    }
  }

  // Also after a failed write, which may have left a partial file.
  ctx.files.remove(path);
  return result;
}

Text export_item_id(const std::vector<Text>& record) {
  Text id(trim_space(export_field(record, kExportIdField)));
  const std::size_t dot = id.find('.');
  if (dot != Text::npos && dot > 0 && id.find_first_not_of('0', dot + 1) == Text::npos) id.resize(dot);
  return id;
}

ExportRecords export_records_in_batches(Context& ctx, const std::vector<Text>& ids,
                                        const std::function<void(int k, int n)>& on_progress) {
  const std::size_t per_request = kExportIdsPerRequest;
  const int requests = static_cast<int>((ids.size() + per_request - 1) / per_request);
  ExportRecords joined;
  joined.outcome = ConvertOutcome::NothingConverted;
  bool failed = false;
  for (int k = 0; k < requests; ++k) {
    if (ctx.state.stop_requested != 0) {
      joined.stopped = true;
      break;
    }
    if (on_progress) on_progress(k + 1, requests);
    const auto first = ids.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k) * per_request);
    const auto last = ids.size() - static_cast<std::size_t>(first - ids.begin()) <= per_request
                          ? ids.end()
                          : first + static_cast<std::ptrdiff_t>(per_request);
    ExportRecords part = export_records(ctx, std::vector<Text>(first, last));
    joined.lossy_cells += part.lossy_cells;
    for (auto& record : part.records) joined.records.push_back(std::move(record));
    if (part.outcome == ConvertOutcome::Converted || part.outcome == ConvertOutcome::NothingConverted)
      continue;
    if (!failed) joined.outcome = joined.first_failure = part.outcome;
    failed = true;
    if (part.outcome == ConvertOutcome::NotLoggedIn || part.outcome == ConvertOutcome::NoResponse ||
        part.outcome == ConvertOutcome::ExportNotWritable)
      break;
  }
  if (!joined.records.empty()) joined.outcome = ConvertOutcome::Converted;
  return joined;
}

void append_result_rows(Context& ctx, const std::vector<std::vector<Text>>& records) {
  for (const auto& record : records)
    append_result(ctx, {export_field(record, kExportTitleField), export_field(record, kExportLinkField),
                        export_field(record, kExportExtraField)});
}

}  // namespace pagloom
