// convert_ids over the fakes: the export address, the export file's life and
// the outcome of every way a conversion can fail.
#include "conversion/convert_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fakes/fake_context.h"

namespace pagloom {
namespace {

using testing::FakeHttp;
using testing::FakeWorld;
using Rows = std::vector<std::vector<Text>>;
using Status = SheetRecords::Status;

// Every export request is expected at this prefix followed by the comma-joined ids; the Batches
// handler also cuts the URL at this length to recover the ids a request carried.
constexpr std::string_view kExportPrefix =
    "http://service.test/union/spread/selfservice/downloadAuctions.do?nid=";

// Each test starts from a count of "1", a single id row "123" and an export that answers "XLS",
// and overrides only what it checks.
class ConvertIdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The count field and the first column of this list decide which ids go into the request, as
    // the IdList cases show.
    w.ui.texts["编辑框7"] = "1";
    w.ui.list_views["超级列表框1"].rows = {{"123"}};
    answer_export("XLS");
  }

  // The export request answers `body`; the reader sees what the export file
  // holds when it is read.
  void answer_export(std::string_view body) {
    // The body is copied into the lambda so it outlives the caller's view, and every request made
    // afterwards gets the same answer.
    w.http.handler = [body = std::string(body)](const HttpRequest&) { return FakeHttp::ok(body); };
  }
  void answer_sheet(Status status, Rows records = {}) {
    // The reader copies the export file's content at the moment it is read, so a test can tell
    // whether it saw the fresh download, a leftover or nothing; its status and records stay fixed
    // for every read.
    w.spreadsheet.handler = [this, status, records](const Text& path, const std::string&) {
      read_content = w.files.content(path);
      SheetRecords r;
      r.status = status;
      r.records = records;
      return r;
    };
  }

  FakeWorld w;
  // This marker tells "never read" apart from reading an empty file.
  std::string read_content = "<not read>";
};

// count is the text typed into the count field, rows are the id list rows, and ids is the
// comma-joined text expected after the prefix.
struct IdListCase {
  const char* name;
  Text count;
  Rows rows;
  Text ids;
};

class IdList : public ConvertIdsTest, public ::testing::WithParamInterface<IdListCase> {};

TEST_P(IdList, OneRequestWithTheIdsJoinedByCommas) {
  w.ui.texts["编辑框7"] = GetParam().count;
  w.ui.list_views["超级列表框1"].rows = GetParam().rows;
  answer_sheet(Status::Ok);
  convert_ids(w.ctx);
  ASSERT_EQ(w.http.requests.size(), 1u);
  EXPECT_EQ(w.http.requests[0].url, text_concat(kExportPrefix, GetParam().ids));
  EXPECT_EQ(w.http.requests[0].method, "GET");
}

// Worked cases: "2.9" keeps 2 ids ("a,b"); a full-width "２" also counts as 2; zero, empty,
// non-numeric and negative counts fall back to one id; a count of 4 over two rows yields "a,b,,"
// with empty ids for the missing rows; no rows give an empty list.
INSTANTIATE_TEST_SUITE_P(
    Counts, IdList,
    ::testing::Values(IdListCase{"One", "1", {{"123"}}, "123"},
                      IdListCase{"Three", "3", {{"1"}, {"2"}, {"3"}}, "1,2,3"},
                      IdListCase{"Zero", "0", {{"a"}, {"b"}}, "a"},
                      IdListCase{"Empty", "", {{"a"}, {"b"}}, "a"},
                      IdListCase{"NotANumber", "abc", {{"a"}, {"b"}}, "a"},
                      IdListCase{"Negative", "-2", {{"a"}, {"b"}}, "a"},
                      IdListCase{"FractionTruncated", "2.9", {{"a"}, {"b"}, {"c"}}, "a,b"},
                      IdListCase{"FullWidthDigits", "２", {{"a"}, {"b"}, {"c"}}, "a,b"},
                      IdListCase{"MoreThanRows", "4", {{"a"}, {"b"}}, "a,b,,"},
                      IdListCase{"EmptyIdInTheMiddle", "3", {{"a"}, {""}, {"c"}}, "a,,c"},
                      IdListCase{"NoRows", "1", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A count that overflows is clamped to kMaxExportIds, and a list of n ids holds n - 1 commas.
TEST_F(ConvertIdsTest, HugeCountIsCapped) {
  w.ui.texts["编辑框7"] = "99999999999999999999";
  EXPECT_EQ(std::ranges::count(export_id_list(w.ctx), ','), kMaxExportIds - 1);
}

TEST_F(ConvertIdsTest, AppendsOneNumberedRowPerRecordAndDeletesTheExport) {
  w.ui.list_views["超级列表框转换链接"].rows = {{"1", "earlier"}};
  answer_sheet(Status::Ok, {{"0", "1", "标题一", "3", "http://s.test/1", "5", "六"}, {"0", "1", "标题二"}});

  EXPECT_EQ(convert_ids(w.ctx), ConvertOutcome::Converted);

  EXPECT_EQ(read_content, "XLS");
  // The reader is given the export path with a backslash before the file name.
  EXPECT_EQ(w.spreadsheet.opened, std::vector<Text>{"/run\\ce.xls"});
  EXPECT_EQ(
      w.ui.rows("超级列表框转换链接", 4),
      (Rows{{"1", "earlier", "", ""}, {"2", "标题一", "http://s.test/1", "六"}, {"3", "标题二", "", ""}}));
  EXPECT_TRUE(w.ui.sleeps.empty());  // no pause after a write that worked
  EXPECT_FALSE(w.files.has_file("/run/ce.xls"));
}

// export_records sends exactly the ids it is handed, returns the records instead of filling the
// result list, and still removes the export file.
TEST_F(ConvertIdsTest, ExportRecordsSendsTheGivenIdsAndTouchesNoControl) {
  answer_sheet(Status::Ok, {{"7", "", "t", "", "l"}});
  const ExportRecords result = export_records(w.ctx, {"7", "8"});
  EXPECT_EQ(result.outcome, ConvertOutcome::Converted);
  EXPECT_EQ(result.records, (Rows{{"7", "", "t", "", "l"}}));
  ASSERT_EQ(w.http.requests.size(), 1u);
  EXPECT_EQ(w.http.requests[0].url, text_concat(kExportPrefix, "7,8"));
  EXPECT_EQ(w.ui.row_count("超级列表框转换链接"), 0);
  EXPECT_FALSE(w.files.has_file("/run/ce.xls"));
}

// The "OLD" file is gone before the download is written, so the reader sees "NEW" and only one
// request is made.
TEST_F(ConvertIdsTest, LeftoverExportIsRemovedBeforeTheDownload) {
  w.files.add_file("/run/ce.xls", "OLD");
  answer_export("NEW");
  answer_sheet(Status::Ok, {{"", "", "t", "", "l"}});
  EXPECT_EQ(convert_ids(w.ctx), ConvertOutcome::Converted);
  EXPECT_EQ(w.http.requests.size(), 1u);
  EXPECT_EQ(read_content, "NEW");
}

// An empty download must not leave "OLD" behind for the reader: it reads "", the outcome is
// NoResponse and the file is removed.
TEST_F(ConvertIdsTest, LeftoverExportIsNotReadWhenTheDownloadFails) {
  w.files.add_file("/run/ce.xls", "OLD");
  answer_export("");
  answer_sheet(Status::CannotOpen);
  EXPECT_EQ(convert_ids(w.ctx), ConvertOutcome::NoResponse);
  EXPECT_EQ(read_content, "");
  EXPECT_FALSE(w.files.has_file("/run/ce.xls"));
}

// A read-only export file makes every pass fail before reading: three requests with two 100 ms
// pauses between them, the reader never opened and no row added.
TEST_F(ConvertIdsTest, UnwritableExportEndsAfterThreePasses) {
  w.files.read_only.insert("/run/ce.xls");
  answer_sheet(Status::Ok, {{"", "", "t", "", "l"}});
  EXPECT_EQ(convert_ids(w.ctx), ConvertOutcome::ExportNotWritable);
  EXPECT_EQ(w.http.requests.size(), 3u);
  EXPECT_EQ(w.ui.sleeps, (std::vector<int>{100, 100}));  // before each try again
  EXPECT_TRUE(w.spreadsheet.opened.empty());
  EXPECT_EQ(w.ui.row_count("超级列表框转换链接"), 0);
}

// ---- batches ----

class Batches : public ConvertIdsTest {
 protected:
  // Each request answers one record per id it carried; `answers` (by
  // request, 0-based) overrides a request's sheet status.
  void SetUp() override {
    // The base setup runs first so the default inputs exist, then this handler replaces any
    // answer_sheet reader.
    ConvertIdsTest::SetUp();
    w.spreadsheet.handler = [this](const Text&, const std::string&) {
      // The reader runs after its own request was recorded, so the request count minus one is that
      // request's 0-based index into statuses.
      const std::size_t request = w.http.requests.size() - 1;
      SheetRecords r;
      r.status = request < statuses.size() ? statuses[request] : Status::Ok;
      if (r.status == Status::Ok) {
        // Each Ok request echoes its own ids as one-field records and reports one lossy cell, so
        // lossy_cells in the result counts the Ok requests.
        for (const Text& id :
             text_split(std::string_view(w.http.requests.back().url).substr(kExportPrefix.size())))
          r.records.push_back({id});
        r.lossy_cells = 1;
      }
      return r;
    };
  }
  // Ids are the texts "100" up to "99 + n", so request URLs can be checked by exact text.
  static std::vector<Text> ids(int n) {
    std::vector<Text> out;
    for (int i = 0; i < n; ++i) out.push_back(number_to_text(100 + i));
    return out;
  }
  std::vector<Status> statuses;
  std::vector<std::pair<int, int>> progress;
  // Each progress call is stored as (batch number, batch count).
  std::function<void(int, int)> record_progress = [this](int k, int n) { progress.emplace_back(k, n); };
};

TEST_F(Batches, SendsAtMostThirtyIdsPerRequestAndJoinsTheRecords) {
  // 65 ids split into 30, 30 and 5, which gives three requests, with the last one carrying 160
  // through 164.
  const ExportRecords result = export_records_in_batches(w.ctx, ids(65), record_progress);
  ASSERT_EQ(w.http.requests.size(), 3u);
  EXPECT_EQ(w.http.requests[0].url, text_concat(kExportPrefix,
                                                "100,101,102,103,104,105,106,107,108,109,110,111,112,"
                                                "113,114,115,116,117,118,119,120,121,122,123,124,125,"
                                                "126,127,128,129"));
  EXPECT_EQ(w.http.requests[2].url, text_concat(kExportPrefix, "160,161,162,163,164"));
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(result.outcome, ConvertOutcome::Converted);
  ASSERT_EQ(result.records.size(), 65u);
  EXPECT_EQ(result.records[64], std::vector<Text>{"164"});
  EXPECT_EQ(result.lossy_cells, 3);
  EXPECT_EQ(w.ui.row_count("超级列表框转换链接"), 0);
}

TEST_F(Batches, ExactlyThirtyIsOneRequestAndNoIdsNone) {
  // Thirty ids still fit in one request, while an empty list sends nothing at all and reports
  // NothingConverted.
  EXPECT_EQ(export_records_in_batches(w.ctx, ids(30), record_progress).records.size(), 30u);
  EXPECT_EQ(w.http.requests.size(), 1u);
  const ExportRecords none = export_records_in_batches(w.ctx, {}, record_progress);
  EXPECT_EQ(none.outcome, ConvertOutcome::NothingConverted);
  EXPECT_EQ(w.http.requests.size(), 1u);
}

TEST_F(Batches, AFailedRequestKeepsTheOthersRecords) {
  statuses = {Status::Ok, Status::NoSuchSheet, Status::Ok};
  // The middle batch failing drops its 30 records and keeps 30 + 5 = 35; a null progress callback
  // is accepted.
  const ExportRecords result = export_records_in_batches(w.ctx, ids(65), nullptr);
  EXPECT_EQ(w.http.requests.size(), 3u);
  EXPECT_EQ(result.outcome, ConvertOutcome::Converted);
  EXPECT_EQ(result.records.size(), 35u);
}

TEST_F(Batches, StopsWhenTheSessionIsGone) {
  // The login page on the first request ends the run: no further batches are sent and no records
  // are returned.
  answer_export("<html>登录</html>");
  statuses = {Status::CannotOpen, Status::CannotOpen, Status::CannotOpen};
  const ExportRecords result = export_records_in_batches(w.ctx, ids(65), nullptr);
  EXPECT_EQ(w.http.requests.size(), 1u);
  EXPECT_EQ(result.outcome, ConvertOutcome::NotLoggedIn);
  EXPECT_TRUE(result.records.empty());
}

TEST(ExportItemId, DropsAZeroFractionOnly) {
  // Only an all-zero fraction is dropped after trimming: "12.5" stays, ".000" with no whole part
  // stays, and empty stays empty.
  const std::vector<std::pair<Text, Text>> cases = {
      {"520813250866", "520813250866"},
      {"520813250866.00000000", "520813250866"},
      {" 12.0 ", "12"},
      {"12.5", "12.5"},
      {".000", ".000"},
      {"", ""},
  };
  // Each field is passed as a one-field record, and the field is streamed so a failure names its
  // case.
  for (const auto& [field, id] : cases) EXPECT_EQ(export_item_id({field}), id) << field;
}

struct FailureCase {
  const char* name;
  std::string body;
  Status status;
  ConvertOutcome outcome;
};

class Failure : public ConvertIdsTest, public ::testing::WithParamInterface<FailureCase> {};

// Whatever the failure, exactly one request is made, no row is added and the export file is
// removed.
TEST_P(Failure, AddsNoRowAndLeavesNoExportFile) {
  answer_export(GetParam().body);
  answer_sheet(GetParam().status);
  EXPECT_EQ(convert_ids(w.ctx), GetParam().outcome);
  EXPECT_EQ(w.http.requests.size(), 1u);
  EXPECT_EQ(w.ui.row_count("超级列表框转换链接"), 0);
  EXPECT_FALSE(w.files.has_file("/run/ce.xls"));
}

// Empty body gives NoResponse; HTML after leading whitespace or a byte-order mark gives
// NotLoggedIn; a body the reader cannot open or cannot decode gives ExportUnreadable; a missing
// sheet gives NoSheet; an Ok sheet without records gives NothingConverted.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, Failure,
    ::testing::Values(FailureCase{"NoResponse", "", Status::CannotOpen, ConvertOutcome::NoResponse},
                      FailureCase{"LoginPage", "\r\n  <!DOCTYPE html><html>登录</html>", Status::CannotOpen,
                                  ConvertOutcome::NotLoggedIn},
                      FailureCase{"LoginPageWithBom", "\xEF\xBB\xBF<html>", Status::CannotOpen,
                                  ConvertOutcome::NotLoggedIn},
                      FailureCase{"NotAWorkbook", std::string("PK\x03\x04", 4), Status::CannotOpen,
                                  ConvertOutcome::ExportUnreadable},
                      FailureCase{"UndecodableCells", "XLS", Status::Unreadable,
                                  ConvertOutcome::ExportUnreadable},
                      FailureCase{"NoPage1", "XLS", Status::NoSuchSheet, ConvertOutcome::NoSheet},
                      FailureCase{"NoRecords", "XLS", Status::Ok, ConvertOutcome::NothingConverted}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pagloom
