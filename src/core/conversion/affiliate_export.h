// The affiliate service's export spreadsheet: the affiliate links of item ids,
// one request at a time or in batches, and the fields of its records.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "ports/context.h"

namespace pagloom {

// What happened, for the commands that report to the user. Every outcome but
// Converted leaves the conversion result list without new rows.
enum class ConvertOutcome {
  Converted,         // at least one row appended
  NothingConverted,  // the sheet was read and held no record
  NoResponse,        // the export request gave no bytes
  // The service answered a web page instead of a workbook: its login page
  // or an error page. Only the login probe tells which.
  NotLoggedIn,
  ExportUnreadable,   // the response is not a workbook the reader can open
  NoSheet,            // the workbook has no sheet named Page1
  ExportNotWritable,  // the export file could not be written in the run directory
};

// Fields of an export record, by 0-based column of the sheet "Page1". The
// layout is the affiliate service's.
inline constexpr std::size_t kExportIdField = 0;     // the item id
inline constexpr std::size_t kExportTitleField = 2;  // the product title
inline constexpr std::size_t kExportLinkField = 4;   // the affiliate link
inline constexpr std::size_t kExportExtraField = 6;  // shown by no command

// What one export request gave: its outcome and, when the sheet was read,
// its records in sheet order.
struct ExportRecords {
  ConvertOutcome outcome = ConvertOutcome::NoResponse;
  std::vector<std::vector<Text>> records;
  int lossy_cells = 0;  // cells in which characters GBK cannot hold read as "?"
  // Of several requests, the outcome of the first one that failed (neither
  // Converted nor NothingConverted); Converted when none failed.
  ConvertOutcome first_failure = ConvertOutcome::Converted;
  bool stopped = false;  // a stop was asked for before the last request was made
  // Why the download was no whole answer, in the log's words ("HTTP 500",
  // a broken-off transfer, an empty body); empty when it was one.
  Text download_failure;
  bool login_page = false;  // the service answered a login form
};

// One export request for `ids` (joined by ","): downloads the export into the
// run directory's "ce.xls", reads its sheet "Page1" and deletes the file.
// Touches no control. Outcome Converted when it gave at least one record.
[[nodiscard]] ExportRecords export_records(Context& ctx, const std::vector<Text>& ids);

// The field `index` of an export record; the empty text when it is missing.
[[nodiscard]] Text export_field(const std::vector<Text>& record, std::size_t index);

// The item id of an export record, as the conversions send it: a number
// cell of the id column reads "%.8f" ("520813250866.00000000"), so a fraction
// of zeros is dropped.
[[nodiscard]] Text export_item_id(const std::vector<Text>& record);

// The most ids the affiliate service answers in one export request.
inline constexpr int kExportIdsPerRequest = 30;

// The export of `ids` in consecutive requests of at most kExportIdsPerRequest
// ids each (export_records for each), the records joined in request order.
// `on_progress(k, n)`, when set, runs before request k (1-based) of n.
// Outcome Converted when any request gave records; otherwise that of the
// first request that failed, or NothingConverted. After a request that
// showed no session, no network or no writable export file, the remaining
// ones are not made: they would fail the same way. Once
// ctx.state.stop_requested is set (a click on the stop button runs during a
// job's requests) no further request is made (`stopped` then says so).
[[nodiscard]] ExportRecords export_records_in_batches(Context& ctx, const std::vector<Text>& ids,
                                                      const std::function<void(int k, int n)>& on_progress);

// Appends one row per record to the result list 超级列表框转换链接: the
// title, the affiliate link and the extra field, numbered after the rows
// already there.
void append_result_rows(Context& ctx, const std::vector<std::vector<Text>>& records);

}  // namespace pagloom
