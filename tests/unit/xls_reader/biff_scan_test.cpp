/*
 * Tests scan_sheet on BIFF8 workbook streams built byte by byte. The helpers here build cell
 * headers, DIMENSIONS, BOF and FORMULA records, and a whole stream of globals plus one sheet;
 * scan() wraps that stream in an in-memory compound file before scanning. One test checks each
 * cell record kind against its expected value, shape and text. The others cover finding the sheet
 * by name and stream, the flags the scan reports, and damaged streams for which no result comes
 * back.
 */
#include "xls_reader/biff_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "unit/xls_reader/xls_bytes.h"
#include "xls_reader/biff_records.h"

namespace pagloom::xls_reader {
namespace {

using namespace testing;  // NOLINT: the fixtures of xls_bytes.h

// Row, column and XF index, 16 bits each; MULRK keeps only the first four bytes, the row and its
// first column.
std::string cell(std::uint32_t row, std::uint32_t column, std::uint32_t xf = 0) {
  return le16(row) + le16(column) + le16(xf);
}
std::string dimensions(std::uint32_t rows, std::uint32_t columns) {
  // The row and column end values are one past the last used ones, so dimensions(1, 1) admits only
  // cell 0,0, and dimensions(3, 5) is reported as 3 rows and 5 columns.
  return record(kDimensions, le32(0) + le32(rows) + le16(0) + le16(columns) + le16(0));
}
std::string bof(std::uint32_t kind) {
  // Version 0x0600 is BIFF8, and a BOF with 0x0500 is refused below; workbook() passes kind 0x0005
  // for the globals and 0x0010 for the sheet.
  return record(kBof, le16(0x0600) + le16(kind) + std::string(12, '\0'));
}
// A formula's result field (with the 0xFFFF that marks a result that is no
// number) and the formula's remaining fields.
std::string formula(std::string row_column_xf, std::string result) {
  return record(kFormula, row_column_xf + result + le16(0) + le32(0) + le16(0));
}
std::string special_result(char kind, char value) {
  // Byte 0 picks the result's kind, byte 2 holds its value, and the closing 0xFFFF keeps the field
  // from being read as a double; kind 0 takes its text from the STRING record that follows, and
  // kind 1 with value 1 reads as TRUE.
  return std::string(1, kind) + '\0' + std::string(1, value) + std::string(3, '\0') + le16(0xFFFF);
}

// A workbook stream: the globals (with `globals` before their EOF) and one
// sheet named `name` holding `sheet` between its BOF and EOF.
std::string workbook(std::string_view name, const std::string& globals, const std::string& sheet) {
  const std::string bound_head = bof(0x0005);
  std::string g =
      bound_head +
      record(kBoundSheet, le32(0) + std::string(2, '\0') + std::string(1, static_cast<char>(name.size())) +
                              '\0' + std::string(name)) +
      globals + record(kEof, "");
  // The BOUNDSHEET data starts after the 20-byte globals BOF and its own 4-byte header, and its
  // first field is the stream offset of the sheet's BOF; the sheet is appended right after g, so
  // that offset is g.size().
  put32(g, bound_head.size() + 4, static_cast<std::uint32_t>(g.size()));
  return g + bof(0x0010) + sheet + record(kEof, "");
}

// The stream is the file's only one, named "Workbook" unless a test passes another name to see
// which names scan_sheet accepts.
std::optional<ScannedSheet> scan(const std::string& stream, std::string_view sheet = "Page1",
                                 const char* stream_name = "Workbook") {
  const BuiltCompound file = compound_file({{stream_name, stream}});
  return scan_sheet(file.bytes, sheet);
}

// Globals with two shared strings (the second over a CONTINUE record with
// a width change), a date format and XF 1 that uses it, and XF 2 with the
// built-in time format 20.
const std::string kGlobals =
    record(kFormat, le16(164) + short_string("yyyy-mm-dd")) + record(kXf, le16(0) + le16(0)) +
    record(kXf, le16(0) + le16(164)) + record(kXf, le16(0) + le16(20)) +
    record(kSst, le32(2) + le32(2) + short_string("id") + le16(3) + std::string(1, '\0') + "ab") +
    record(kContinue, "\x01" + utf16(u"\u4E2D"));

TEST(BiffScan, ReadsEveryKindOfCell) {
  // The RK 12345 << 2 | 3 sets the integer and times-100 flags, so it reads 123.45; the MULRK
  // gives columns 2 and 3 of row 1 the integers 7 and 8 and ends with its last column, 3; a
  // BOOLERR's second byte is 0 for a boolean and 1 for an error, and the first literal is given
  // with length 2 so its NUL byte is kept.
  const std::string sheet =
      dimensions(3, 5) + record(kLabelSst, cell(0, 0) + le32(0)) + record(kLabelSst, cell(0, 1) + le32(1)) +
      record(kNumber, cell(1, 0, 1) + le64(43831)) + record(kRk, cell(1, 1) + le32(12345 << 2 | 3)) +
      record(kMulRk,
             cell(1, 2).substr(0, 4) + le16(0) + le32(7 << 2 | 2) + le16(0) + le32(8 << 2 | 2) + le16(3)) +
      record(kBoolErr, cell(2, 0) + std::string("\x01\x00", 2)) + record(kBoolErr, cell(2, 1) + "\x07\x01") +
      formula(cell(2, 2, 2), le64(0.5)) + formula(cell(2, 3), special_result(0, 0)) +
      record(kString, short_string("sum")) + formula(cell(2, 4), special_result(1, 1));
  const std::optional<ScannedSheet> s = scan(workbook("Page1", kGlobals, sheet));
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->has_sheet);
  EXPECT_TRUE(s->whole_sectors);
  EXPECT_TRUE(s->cells_within_dimensions);
  EXPECT_TRUE(s->known_records_only);
  EXPECT_FALSE(s->from_1904);
  EXPECT_EQ(s->rows, 3u);
  EXPECT_EQ(s->columns, 5u);

  // XF 1 uses format 164, so the NUMBER at 1,0 is a Date; XF 2 uses built-in format 20, so the
  // formula at 2,2 is Time.
  const struct {
    std::uint32_t row, column;
    CellKind kind;
    bool is_number;
    NumberShape shape;
    double number;
    std::string text;
  } expected[] = {
      {0, 0, CellKind::Text, false, NumberShape::Plain, 0, "id"},
      {0, 1, CellKind::Text, false, NumberShape::Plain, 0, "ab\xE4\xB8\xAD"},
      {1, 0, CellKind::Number, true, NumberShape::Date, 43831, ""},
      {1, 1, CellKind::Number, true, NumberShape::Plain, 123.45, ""},
      {1, 2, CellKind::Number, true, NumberShape::Plain, 7, ""},
      {1, 3, CellKind::Number, true, NumberShape::Plain, 8, ""},
      {2, 0, CellKind::Boolean, false, NumberShape::Plain, 0, "TRUE"},
      {2, 1, CellKind::Error, false, NumberShape::Plain, 0, ""},
      {2, 2, CellKind::Formula, true, NumberShape::Time, 0.5, ""},
      {2, 3, CellKind::Formula, false, NumberShape::Plain, 0, "sum"},
      {2, 4, CellKind::Formula, false, NumberShape::Plain, 0, "TRUE"},
  };
  EXPECT_EQ(s->cells.size(), std::size(expected));
  for (const auto& e : expected) {
    // Cells are keyed row * 256 + column, so 2,4 is found under 516.
    const auto found = s->cells.find(e.row * 256 + e.column);
    ASSERT_NE(found, s->cells.end()) << e.row << "," << e.column;
    const ScannedCell& c = found->second;
    EXPECT_EQ(c.kind, e.kind) << e.row << "," << e.column;
    EXPECT_EQ(c.is_number, e.is_number) << e.row << "," << e.column;
    EXPECT_EQ(c.shape, e.shape) << e.row << "," << e.column;
    EXPECT_DOUBLE_EQ(c.number, e.number) << e.row << "," << e.column;
    EXPECT_EQ(c.text, e.text) << e.row << "," << e.column;
  }
}

// Names match without regard to case, and a stream named "Book" is read as well; an unknown sheet
// still gives a result with no cells, but a file holding neither stream gives none.
TEST(BiffScan, FindsTheSheetByNameInAnyCaseInEitherStream) {
  const std::string book = workbook("Page1", kGlobals, dimensions(0, 0));
  EXPECT_TRUE(scan(book, "PAGE1")->has_sheet);
  EXPECT_TRUE(scan(book, "page1", "Book")->has_sheet);
  const std::optional<ScannedSheet> other = scan(book, "Page2");
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->has_sheet);
  EXPECT_TRUE(other->cells.empty());
  EXPECT_FALSE(scan(book, "Page1", "Other"));
}

TEST(BiffScan, FlagsWhatTheProgramChecks) {
  const struct {
    const char* what;
    std::string globals;
    std::string sheet;
    // Column 256 is past the 256 columns of a BIFF8 sheet, and under row * 256 + column it would
    // share key 256 with cell 1,0; 0x0FFF is a record type the scan does not know.
    bool within, known, from_1904;
  } cases[] = {
      {"a cell beyond the DIMENSIONS record", "", dimensions(1, 1) + record(kNumber, cell(1, 0) + le64(1)),
       false, true, false},
      {"a cell beyond the format's columns", "", dimensions(1, 1) + record(kNumber, cell(0, 256) + le64(1)),
       false, true, false},
      {"a record no worksheet holds", "", dimensions(1, 1) + record(0x0FFF, ""), true, false, false},
      {"serial numbers from 1904", record(kDateMode, le16(1)), dimensions(0, 0), true, true, true},
  };
  for (const auto& c : cases) {
    const std::optional<ScannedSheet> s = scan(workbook("Page1", c.globals, c.sheet));
    ASSERT_TRUE(s) << c.what;
    EXPECT_EQ(s->cells_within_dimensions, c.within) << c.what;
    EXPECT_EQ(s->known_records_only, c.known) << c.what;
    EXPECT_EQ(s->from_1904, c.from_1904) << c.what;
  }
}

TEST(BiffScan, RefusesADamagedWorkbook) {
  const std::string ok_sheet = dimensions(1, 1);
  const std::string book = workbook("Page1", kGlobals, ok_sheet);
  // The sheet's EOF record is exactly four bytes, so dropping them leaves the sheet unterminated.
  std::string no_sheet_eof = book.substr(0, book.size() - 4);
  std::string junk_after = book + "junk";
  // In order: index 2 is past the table's two strings; the NUMBER carries 4 of its 8 value bytes;
  // the MULRK holds one value, so its last column should be 0, not 5; the SST promises two unique
  // strings and holds one.
  const struct {
    const char* what;
    std::string stream;
  } cases[] = {
      {"an encrypted workbook", workbook("Page1", record(kFilePass, le16(0)), ok_sheet)},
      {"no DIMENSIONS record", workbook("Page1", "", "")},
      {"a shared string the table lacks",
       workbook("Page1", kGlobals, ok_sheet + record(kLabelSst, cell(0, 0) + le32(2)))},
      {"a cell record cut short", workbook("Page1", "", ok_sheet + record(kNumber, cell(0, 0) + "1234"))},
      {"a MULRK whose last column does not match",
       workbook("Page1", "",
                ok_sheet + record(kMulRk, cell(0, 0).substr(0, 4) + le16(0) + le32(2) + le16(5)))},
      {"a shared-string table short of its count",
       workbook("Page1", record(kSst, le32(1) + le32(2) + short_string("a")), ok_sheet)},
      {"the sheet without its EOF", no_sheet_eof},
      {"bytes after the sheet's EOF", junk_after},
      {"globals that are not BIFF8", record(kBof, le16(0x0500) + std::string(14, '\0')) + record(kEof, "")},
      {"globals without their EOF", bof(0x0005)},
  };
  for (const auto& c : cases) EXPECT_FALSE(scan(c.stream)) << c.what;
  // Trailing zero bytes are accepted where the four bytes of junk are not.
  EXPECT_TRUE(scan(book + std::string(7, '\0'))) << "zero padding after the sheet";
  EXPECT_FALSE(scan_sheet("not a compound file", "Page1"));
}

}  // namespace
}  // namespace pagloom::xls_reader
