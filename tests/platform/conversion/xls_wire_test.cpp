// The program's check of the reader's stream: only a complete, well-formed
// stream within its limits is a sheet.
#include <gtest/gtest.h>

#include <string>

#include "xls_reader/xls_wire.h"

namespace pagloom::xls_wire {
namespace {

// Encodes a 16-bit value as two bytes, low byte first; for example 0x0102 becomes the bytes 0x02
// then 0x01.
std::string u16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// Encodes a 32-bit value as four bytes, lowest byte first, in the same order as u16.
std::string u32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}
// Every stream opens with the magic and one version byte; the WrongMagic and OtherVersion cases
// change one of these two.
std::string header() { return std::string(kMagic) + static_cast<char>(kVersion); }
// An end frame is tag 'E', a length of 5 that covers the status byte and the four-byte record
// count, then those fields. end(0, 0) is 10 bytes, so EndCutShort's substr(0, 7) stops inside the
// count.
std::string end(std::uint8_t status, std::uint32_t records) {
  return "E" + u32(5) + static_cast<char>(status) + u32(records);
}
std::string record(const std::string& payload) {
  return "R" + u32(static_cast<std::uint32_t>(payload.size())) + payload;
}
// A payload of one cell: a cell count of 1, the text's length, then the text; one_cell("x") is 2 +
// 4 + 1 = 7 bytes.
std::string one_cell(const std::string& text) {
  return u16(1) + u32(static_cast<std::uint32_t>(text.size())) + text;
}

// Only trailing empty cells are dropped: {"a", "", "b", "", ""} comes back as three cells, the
// inner empty cell stays, and an empty record stays empty.
TEST(XlsWire, EncoderOutputDecodesToTheSameSheetWithTrailingEmptyCellsLeftOut) {
  Encoder encoder;
  encoder.record({"a", "", "b", "", ""});
  encoder.record({});
  encoder.record({"", "c"});
  encoder.end(Status::Ok);
  const auto sheet = decode_sheet_stream(encoder.take());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->status, Status::Ok);
  const std::vector<std::vector<std::string>> expected = {{"a", "", "b"}, {}, {"", "c"}};
  EXPECT_EQ(sheet->records, expected);
}

// Status byte 3 decodes as Unreadable, and the one record is dropped even though the end's count
// of 1 matches it.
TEST(XlsWire, FailureStatusCarriesNoRecords) {
  const auto sheet = decode_sheet_stream(header() + record(one_cell("x")) + end(3, 1));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->status, Status::Unreadable);
  EXPECT_TRUE(sheet->records.empty());
}

struct BadStream {
  const char* name;
  std::string bytes;
};

class RefusesStream : public ::testing::TestWithParam<BadStream> {};

// Each parameter's bytes must decode to an empty result, that is, no sheet at all.
TEST_P(RefusesStream, AsNoSheet) { EXPECT_FALSE(decode_sheet_stream(GetParam().bytes)); }

INSTANTIATE_TEST_SUITE_P(
    Streams, RefusesStream,
    ::testing::Values(
        BadStream{"Empty", ""}, BadStream{"HeaderOnly", header()},
        BadStream{"WrongMagic", "PGLMXLZ" + std::string(1, kVersion) + end(0, 0)},
        BadStream{"OtherVersion", std::string(kMagic) + '\x02' + end(0, 0)},
        BadStream{"EndCutShort", header() + end(0, 0).substr(0, 7)},
        BadStream{"BytesAfterEnd", header() + end(0, 0) + "x"},
        BadStream{"UnknownStatus", header() + end(4, 0)},
        BadStream{"EndLongerThanItsFields", header() + "E" + u32(6) + '\0' + u32(0) + "x"},
        BadStream{"RecordCountDisagrees", header() + record(one_cell("x")) + end(0, 2)},
        BadStream{"UnknownTag", header() + "Q" + u32(0) + end(0, 0)},
        BadStream{"FrameLengthBeyondStream", header() + "R" + u32(0xFFFFFFFF) + end(0, 0)},
        BadStream{"CellRunsPastItsRecord", header() + record(u16(1) + u32(5) + "ab") + end(0, 1)},
        BadStream{"RecordLongerThanItsCells", header() + record(one_cell("x") + "y") + end(0, 1)},
        BadStream{"CellCountBeyondPayload", header() + record(u16(200) + u32(0)) + end(0, 1)},
        BadStream{"MoreCellsThanColumns",
                  header() + record(u16(257) + std::string(257 * 4, '\0')) + end(0, 1)},
        BadStream{"CellBeyondTextLimit",
                  header() + record(one_cell(std::string(kMaxCellBytes + 1, 'x'))) + end(0, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

// The loop runs i from 0 through kMaxRecords, so it writes kMaxRecords + 1 records with no cells.
// The end's count matches, so only the limit refuses the stream.
TEST(XlsWire, RefusesMoreRecordsThanASheetHolds) {
  std::string stream = header();
  for (std::uint32_t i = 0; i <= kMaxRecords; ++i) stream += record(u16(0));
  EXPECT_FALSE(decode_sheet_stream(stream + end(0, kMaxRecords + 1)));
}

}  // namespace
}  // namespace pagloom::xls_wire
