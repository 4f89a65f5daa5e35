// The path both conversions take for their links: each link's item id (a
// short link resolved through one request), one export of all the ids, and
// a status for every link; and what they tell the user of it.
#pragma once

#include <string_view>
#include <vector>

#include "conversion/affiliate_export.h"
#include "ports/context.h"

namespace pagloom {

// What the status columns of the link and converted lists say of a link.
namespace link_status {
extern const std::string_view kConverted;
extern const std::string_view kNoId;
extern const std::string_view kShortLinkFailed;
extern const std::string_view kNotConverted;  // no record of the id (or no export)
extern const std::string_view kNoUsableLink;  // a record without a usable link
extern const std::string_view kStopped;       // a stop came before its requests
}  // namespace link_status

// One link to convert, from the text of 编辑框6 or a row of the link list.
struct PendingLink {
  std::string_view link;  // a view into the text or the row's cell
  Text id;
  std::string_view status;  // empty while it may still be converted
  Text affiliate_link;
  Text export_title;
  Text failure;  // why a short link's request gave no id; empty when it gave one or none was asked
};

// The status bar of a batch: "链接 k/n", k the links whose outcome is
// settled.
class LinkProgress {
 public:
  LinkProgress(Context& ctx, int links) : ctx_(ctx), links_(links) {}
  void show(int settled);

 private:
  Context& ctx_;
  int links_;
};

// Converts `links`: finds their ids, then (unless a stop came first) makes
// one export of every distinct id, showing `running` in the status label,
// and puts the export's rows into the result list. Every link ends with a
// status: what a stop left unasked is kStopped, anything else the export
// did not answer kNotConverted. `progress`, when given, follows the links
// as they settle. The result's outcome is Converted when no export was made.
[[nodiscard]] ExportRecords convert_links(Context& ctx, std::vector<PendingLink>& links,
                                          std::string_view running, LinkProgress* progress);

// Shared by both conversions: false (after telling the user) when the
// embedded browser is not logged into the affiliate service.
[[nodiscard]] bool login_step(Context& ctx);

// Why the export failed, for the conversion's message: why nothing was
// converted, or else why a request after others failed; empty when none
// failed. A web page instead of a workbook is a lost session only when the
// login probe says so, and only then does the login button change: an error
// page says nothing about the session.
[[nodiscard]] Text export_report(Context& ctx, const ExportRecords& result);

// The message that some cells of the export lost characters; empty when
// none did.
[[nodiscard]] Text lossy_message(const ExportRecords& result);

// True for an affiliate link a conversion may hand out: an http or https
// address with a host and no white space. An empty cell, a "javascript:"
// address or a price in the link column converts nothing.
[[nodiscard]] bool is_usable_link(std::string_view link);

// Why the export gave a link nothing, for the messages that name links.
[[nodiscard]] std::string_view reason_of(std::string_view status);

// Lines joined by "\r\n", empty ones left out.
[[nodiscard]] Text joined_lines(const std::vector<Text>& lines);

}  // namespace pagloom
