// The affiliate export over the fakes: the export address, the export file's
// life, the result list and the outcome of every way an export can fail.
#include "conversion/affiliate_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fakes/fake_context.h"

namespace pagloom {
namespace {

using testing::FakeHttp;
using testing::FakeWorld;
using testing::kExportPrefix;
using Rows = std::vector<std::vector<Text>>;
using Status = SheetRecords::Status;

class ExportTest : public ::testing::Test {
 protected:
  // Every test starts with a download body of "XLS", so the reader has a file to open. A test that
  // needs another body calls answer_export again, and that replaces this handler.
  void SetUp() override { answer_export("XLS"); }

  // One export of `ids` whose records go to the result list, as a
  // conversion makes it.
  ConvertOutcome export_into_result_list(const std::vector<Text>& ids = {"123"}) {
    // The export and the append are two separate calls. Only the outcome comes back; the test
    // reads the rows from the result list itself.
    const ExportRecords result = export_records(w.ctx, ids);
    append_result_rows(w.ctx, result.records);
    return result.outcome;
  }

  // The export request answers `body`; the reader sees what the export file
  // holds when it is read.
  void answer_export(std::string_view body) {
    // The body is copied into a std::string because the handler runs later, during the export,
    // after the string_view argument may be gone.
    w.http.handler = [body = std::string(body)](const HttpRequest&) { return FakeHttp::ok(body); };
  }
  void answer_sheet(Status status, Rows records = {}) {
    // status and records are captured by value, so the reader answers the same way on every call.
    // It also stores what the fake file system holds at `path` at that moment, so tests can tell
    // which download, old or new, was actually read.
    w.spreadsheet.handler = [this, status, records](const Text& path, const std::string&) {
      read_content = w.files.content(path);
      SheetRecords r;
      r.status = status;
      r.records = records;
      return r;
    };
  }

  FakeWorld w;
  // This marker tells "the reader was never called" apart from "the reader saw an empty file".
  std::string read_content = "<not read>";
};

// `list` is the text expected after kExportPrefix in the request URL. `name` becomes the instance
// name through the lambda in INSTANTIATE_TEST_SUITE_P.
struct IdListCase {
  const char* name;
  std::vector<Text> ids;
  Text list;
};

class IdList : public ExportTest, public ::testing::WithParamInterface<IdListCase> {};

// Each case makes exactly one GET. Empty ids keep their place, so {"a","","c"} gives "a,,c". An
// empty id list still sends one request, with nothing after the prefix.
TEST_P(IdList, OneRequestWithTheIdsJoinedByCommas) {
  answer_sheet(Status::Ok);
  (void)export_records(w.ctx, GetParam().ids);
  ASSERT_EQ(w.http.requests.size(), 1u);
  EXPECT_EQ(w.http.requests[0].url, text_concat(kExportPrefix, GetParam().list));
  EXPECT_EQ(w.http.requests[0].method, "GET");
}

INSTANTIATE_TEST_SUITE_P(Ids, IdList,
                         ::testing::Values(IdListCase{"One", {"123"}, "123"},
                                           IdListCase{"Three", {"1", "2", "3"}, "1,2,3"},
                                           IdListCase{"EmptyIdInTheMiddle", {"a", "", "c"}, "a,,c"},
                                           IdListCase{"None", {}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, AppendsOneNumberedRowPerRecordAndDeletesTheExport) {
  // The earlier row makes numbering continue from the rows already there, so the two new records
  // become rows 2 and 3, not 1 and 2.
  w.ui.list_views[kResultList].rows = {{"1", "earlier"}};
  // Each record's fields 2, 4 and 6 become the row's title, link and last column. The three-field
  // record has no fields 4 or 6, so those cells come out empty.
  answer_sheet(Status::Ok, {{"0", "1", "标题一", "3", "http://s.test/1", "5", "六"}, {"0", "1", "标题二"}});

  EXPECT_EQ(export_into_result_list(), ConvertOutcome::Converted);

  EXPECT_EQ(read_content, "XLS");
  // The reader is opened exactly once, with this path. The file checks in this test use the slash
  // form.
  EXPECT_EQ(w.spreadsheet.opened, std::vector<Text>{"/run\\ce.xls"});
  EXPECT_EQ(
      w.ui.rows(kResultList, 4),
      (Rows{{"1", "earlier", "", ""}, {"2", "标题一", "http://s.test/1", "六"}, {"3", "标题二", "", ""}}));
  EXPECT_TRUE(w.ui.sleeps.empty());  // no pause after a write that worked
  EXPECT_FALSE(w.files.has_file("/run/ce.xls"));
}

// export_records on its own returns the records unchanged and in order, and writes no row. It
// still deletes the export file after reading it.
TEST_F(ExportTest, ExportRecordsSendsTheGivenIdsAndTouchesNoControl) {
  answer_sheet(Status::Ok, {{"7", "", "t", "", "l"}});
  const ExportRecords result = export_records(w.ctx, {"7", "8"});
  EXPECT_EQ(result.outcome, ConvertOutcome::Converted);
  EXPECT_EQ(result.records, (Rows{{"7", "", "t", "", "l"}}));
  ASSERT_EQ(w.http.requests.size(), 1u);
  EXPECT_EQ(w.http.requests[0].url, text_concat(kExportPrefix, "7,8"));
  EXPECT_EQ(w.ui.row_count(kResultList), 0);
  EXPECT_FALSE(w.files.has_file("/run/ce.xls"));
}

TEST_F(ExportTest, LeftoverExportIsRemovedBeforeTheDownload) {
  // A file left over from an earlier run sits where the download goes. The reader seeing "NEW"
  // after a single request shows it was replaced, not read.
  w.files.add_file("/run/ce.xls", "OLD");
  answer_export("NEW");
  answer_sheet(Status::Ok, {{"", "", "t", "", "l"}});
  EXPECT_EQ(export_into_result_list(), ConvertOutcome::Converted);
  EXPECT_EQ(w.http.requests.size(), 1u);
  EXPECT_EQ(read_content, "NEW");
}

TEST_F(ExportTest, LeftoverExportIsNotReadWhenTheDownloadFails) {
  // The download is empty and the reader cannot open the file. read_content is empty rather than
  // "OLD", so the leftover was gone before the reader looked. An empty answer therefore can never
  // pass off the old export as new.
  w.files.add_file("/run/ce.xls", "OLD");
  answer_export("");
  answer_sheet(Status::CannotOpen);
  EXPECT_EQ(export_into_result_list(), ConvertOutcome::NoResponse);
  EXPECT_EQ(read_content, "");
  EXPECT_FALSE(w.files.has_file("/run/ce.xls"));
}

TEST_F(ExportTest, UnwritableExportEndsAfterThreePasses) {
  // Every write of the export file fails. The test expects three requests in all, a pause of 100
  // between them and none after the last, and the reader never opened.
  w.files.read_only.insert("/run/ce.xls");
  answer_sheet(Status::Ok, {{"", "", "t", "", "l"}});
  EXPECT_EQ(export_into_result_list(), ConvertOutcome::ExportNotWritable);
  EXPECT_EQ(w.http.requests.size(), 3u);
  EXPECT_EQ(w.ui.sleeps, (std::vector<int>{100, 100}));  // before each try again
  EXPECT_TRUE(w.spreadsheet.opened.empty());
  EXPECT_EQ(w.ui.row_count(kResultList), 0);
}

// ---- batches ----

class Batches : public ExportTest {
 protected:
  // Each request answers one record per id it carried; `answers` (by
  // request, 0-based) overrides a request's sheet status.
  void SetUp() override {
    // The base SetUp runs first so the download body is "XLS". The reader handler is then
    // replaced.
    ExportTest::SetUp();
    w.spreadsheet.handler = [this](const Text&, const std::string&) {
      // The reader runs after its request has been recorded, so the newest request's index is size
      // minus one. The first batch is therefore request 0.
      const std::size_t request = w.http.requests.size() - 1;
      SheetRecords r;
      // Requests beyond the end of `statuses` read as Ok. An empty `statuses` makes every batch
      // succeed.
      r.status = request < statuses.size() ? statuses[request] : Status::Ok;
      if (r.status == Status::Ok) {
        for (const Text& id :
             text_split(std::string_view(w.http.requests.back().url).substr(kExportPrefix.size())))
          r.records.push_back({id});
        // Each Ok batch adds one lossy cell, so the joined lossy_cells count equals the number of
        // Ok batches: 3 for 65 ids.
        r.lossy_cells = 1;
      }
      return r;
    };
  }
  static std::vector<Text> ids(int n) {
    std::vector<Text> out;
    // The ids run "100", "101", and so on, so batch boundaries show in the URLs as 129/130 and
    // 159/160.
    for (int i = 0; i < n; ++i) out.push_back(number_to_text(100 + i));
    return out;
  }
  std::vector<Status> statuses;
  std::vector<std::pair<int, int>> progress;
  // The callback receives (batch number, batch count), with batch numbers starting at 1.
  std::function<void(int, int)> record_progress = [this](int k, int n) { progress.emplace_back(k, n); };
};

// 65 ids split as 30 + 30 + 5. The first URL carries 100 to 129 and the third carries 160 to 164.
// Records from all batches are joined in order, so record 64 is "164".
TEST_F(Batches, SendsAtMostThirtyIdsPerRequestAndJoinsTheRecords) {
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
  // Batched export fills no list either. Writing rows is left to the caller.
  EXPECT_EQ(w.ui.row_count(kResultList), 0);
}

TEST_F(Batches, ExactlyThirtyIsOneRequestAndNoIdsNone) {
  // 30 ids fit in one request, so the request count is 1.
  EXPECT_EQ(export_records_in_batches(w.ctx, ids(30), record_progress).records.size(), 30u);
  EXPECT_EQ(w.http.requests.size(), 1u);
  // With no ids, no request is made (the count stays at 1) and the outcome is NothingConverted.
  const ExportRecords none = export_records_in_batches(w.ctx, {}, record_progress);
  EXPECT_EQ(none.outcome, ConvertOutcome::NothingConverted);
  EXPECT_EQ(w.http.requests.size(), 1u);
}

TEST_F(Batches, AFailedRequestKeepsTheOthersRecords) {
  // The middle batch's sheet is missing, so its 30 records are lost. The other batches give 30 + 5
  // = 35 records, and the outcome stays Converted.
  statuses = {Status::Ok, Status::NoSuchSheet, Status::Ok};
  // A null progress callback is accepted.
  const ExportRecords result = export_records_in_batches(w.ctx, ids(65), nullptr);
  EXPECT_EQ(w.http.requests.size(), 3u);
  EXPECT_EQ(result.outcome, ConvertOutcome::Converted);
  EXPECT_EQ(result.records.size(), 35u);
}

TEST_F(Batches, StopsWhenTheSessionIsGone) {
  // The first batch gets a login page. That outcome ends the loop, so the two later batches are
  // never requested and no records come back.
  answer_export("<html>登录</html>");
  statuses = {Status::CannotOpen, Status::CannotOpen, Status::CannotOpen};
  const ExportRecords result = export_records_in_batches(w.ctx, ids(65), nullptr);
  EXPECT_EQ(w.http.requests.size(), 1u);
  EXPECT_EQ(result.outcome, ConvertOutcome::NotLoggedIn);
  EXPECT_TRUE(result.records.empty());
}

// Surrounding spaces are trimmed, and a fraction made only of zeros is dropped when digits come
// before it: "12.0" gives "12", but "12.5" and ".000" stay as they are. The id is read from the
// record's first field.
TEST(ExportItemId, DropsAZeroFractionOnly) {
  const std::vector<std::pair<Text, Text>> cases = {
      {"520813250866", "520813250866"},
      {"520813250866.00000000", "520813250866"},
      {" 12.0 ", "12"},
      {"12.5", "12.5"},
      {".000", ".000"},
      {"", ""},
  };
  // Streaming the field names the failing case in the output.
  for (const auto& [field, id] : cases) EXPECT_EQ(export_item_id({field}), id) << field;
}

struct FailureCase {
  const char* name;
  std::string body;
  Status status;
  ConvertOutcome outcome;
};

class Failure : public ExportTest, public ::testing::WithParamInterface<FailureCase> {};

// Every failing outcome makes one request with no retry, writes no row, and removes the export
// file.
TEST_P(Failure, AddsNoRowAndLeavesNoExportFile) {
  answer_export(GetParam().body);
  answer_sheet(GetParam().status);
  EXPECT_EQ(export_into_result_list(), GetParam().outcome);
  EXPECT_EQ(w.http.requests.size(), 1u);
  EXPECT_EQ(w.ui.row_count(kResultList), 0);
  EXPECT_FALSE(w.files.has_file("/run/ce.xls"));
}

// The first four cases share the reader status CannotOpen, so their outcomes differ only by the
// downloaded body: empty, page markup with leading whitespace, page markup after leading bytes, or
// a non-workbook body. The last three share the body "XLS" and differ only by the reader status.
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
