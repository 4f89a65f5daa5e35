/*
 * Tests the BIFF record layer of the xls reader. Records walks four-byte type-and-length headers
 * from an offset and stops at the first record that does not fit. run_with_continues joins one
 * record's data with the CONTINUE records after it into a Run, and read_string and shared_strings
 * decode strings from that Run. Streams are built byte by byte with the xls_bytes.h helpers, and
 * RunOf ties the stream, its Records and the Run together.
 */
#include "xls_reader/biff_records.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "unit/xls_reader/xls_bytes.h"

namespace pagloom::xls_reader {
namespace {

using namespace testing;  // NOLINT: the fixtures of xls_bytes.h

using RecordList = std::vector<std::pair<std::uint16_t, std::string>>;

// Copies each record's data out until next returns false, because the views point into stream.
RecordList walk(std::string_view stream, std::size_t from) {
  Records records(stream, from);
  RecordList out;
  std::uint16_t type = 0;
  std::string_view data;
  while (records.next(type, data)) out.emplace_back(type, std::string(data));
  return out;
}

// A record with kMaxRecordData bytes of data still fits, and one more byte drops that record and
// all after it. A length running past the stream's end, or a header shorter than four bytes, ends
// the walk but keeps the records before it. A start at or past the end gives none.
TEST(BiffRecords, WalkStopsAtAnyRecordThatDoesNotFit) {
  const std::string a = record(0x0809, "ab");
  const std::string longest = record(0x00FC, std::string(kMaxRecordData, 'x'));
  std::string too_long = record(0x00FC, std::string(kMaxRecordData + 1, 'x'));
  const struct {
    const char* what;
    std::string stream;
    std::size_t from;
    RecordList records;
  } cases[] = {
      {"two whole records", a + record(0x000A, ""), 0, {{0x0809, "ab"}, {0x000A, ""}}},
      {"the longest record", longest, 0, {{0x00FC, std::string(kMaxRecordData, 'x')}}},
      {"a record longer than any", too_long, 0, {}},
      {"a length past the stream's end", a + le16(0x0204) + le16(10) + "short", 0, {{0x0809, "ab"}}},
      {"a header cut short", a + "\x04\x02\x01", 0, {{0x0809, "ab"}}},
      {"a start in the middle", a + a, a.size(), {{0x0809, "ab"}}},
      {"a start at the end", a, a.size(), {}},
      {"a start past the end", a, a.size() + 9, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(walk(c.stream, c.from), c.records) << c.what;
}

// peek gives the type without moving on, so next returns that same record; at() is then 6, the
// four-byte header plus two data bytes.
TEST(BiffRecords, PeekLeavesTheRecordNext) {
  const std::string stream = record(0x0809, "ab") + record(0x000A, "");
  Records records(stream, 0);
  std::uint16_t type = 0;
  ASSERT_TRUE(records.peek(type));
  EXPECT_EQ(type, 0x0809);
  std::string_view data;
  ASSERT_TRUE(records.next(type, data));
  EXPECT_EQ(data, "ab");
  EXPECT_EQ(records.at(), 6u);
}

// The run of the first record of `pieces` and CONTINUE records with the
// others, followed by an EOF record that is not part of it.
struct RunOf {
  // Declared before records, which are built over it; members start in declaration order, so this
  // order matters.
  std::string stream;
  Records records;
  // Starts empty and is replaced in the constructor once the first record has been read.
  Run run;
  explicit RunOf(const std::vector<std::string>& pieces)
      : stream(build(pieces)), records(stream, 0), run(std::vector<std::string_view>{}) {
    std::uint16_t type = 0;
    std::string_view data;
    records.next(type, data);
    run = run_with_continues(data, records);
  }
  // Piece 0 becomes a 0x0204 record and the rest CONTINUE records; an EOF record closes the stream
  // outside the run.
  static std::string build(const std::vector<std::string>& pieces) {
    std::string s = record(0x0204, pieces.at(0));
    for (std::size_t i = 1; i < pieces.size(); ++i) s += record(kContinue, pieces[i]);
    return s + record(kEof, "");
  }
};

// u32le reads bytes 61 62 63 64 from two records as one little-endian value, 0x64636261. The empty
// third CONTINUE adds nothing, so the run ends there and byte fails, while peek still shows EOF
// next.
TEST(BiffRecords, RunEndsBeforeTheFirstRecordThatIsNoContinue) {
  RunOf r({"ab", "cd", ""});
  std::uint16_t type = 0;
  ASSERT_TRUE(r.records.peek(type));
  EXPECT_EQ(type, kEof);
  std::uint32_t all = 0;
  ASSERT_TRUE(r.run.u32le(all));
  EXPECT_EQ(all, 0x64636261u);  // "abcd" across the record boundary
  EXPECT_TRUE(r.run.at_end());
  std::uint8_t b = 0;
  EXPECT_FALSE(r.run.byte(b));
}

// The header of a string: character count and flags (bit 0: 16-bit).
std::string head(std::uint32_t count, char flags) { return le16(count) + std::string(1, flags); }

// The header counts characters, not bytes. Where a record ends amid them, the next CONTINUE starts
// with a flags byte whose bit 0 sets the width, so the count 7 is 2 8-bit, 2 16-bit and 3 8-bit
// characters. 8-bit bytes are Latin-1, so 0xE9 becomes C3 A9. With rich, flag 0x08 adds a 16-bit
// run count (4 bytes a run) and 0x04 a 32-bit phonetic size, skipped across records without a
// flags byte: 2 runs and 3 bytes take "r1r1r2r2" and "pho".
TEST(BiffRecords, StringsOverContinueRecords) {
  const struct {
    const char* what;
    std::vector<std::string> pieces;
    bool rich;
    std::optional<std::string> text;  // nullopt: the string fails
    bool ends;                        // nothing of the run is left after it
  } cases[] = {
      {"one record", {head(3, 0) + "abc"}, false, "abc", true},
      {"none", {head(0, 0)}, false, "", true},
      {"8-bit characters are Latin-1", {head(2, 0) + "\xE9z"}, false, "\xC3\xA9z", true},
      {"8-bit, then 16-bit, then 8-bit again",
       {head(7, 0) + "ab", "\x01" + utf16(u"\u4E2D\u6587"), std::string(1, '\0') + "cde"},
       false,
       "ab\xE4\xB8\xAD\xE6\x96\x87"
       "cde",
       true},
      {"16-bit, then 8-bit",
       {head(3, 1) + utf16(u"\u00E9"), std::string(1, '\0') + "\xE9z"},
       false,
       "\xC3\xA9\xC3\xA9z",
       true},
      {"characters all in the next record, whose width rules",
       {head(2, 0), "\x01" + utf16(u"\u4E2D\u6587")},
       false,
       "\xE4\xB8\xAD\xE6\x96\x87",
       true},
      {"a 16-bit character cut by the record's end",
       {head(2, 1) + utf16(u"a") + "b", "\x01" + utf16(u"c")},
       false,
       std::nullopt,
       false},
      {"characters past the last record",
       {head(5, 0) + "ab", std::string(1, '\0') + "c"},
       false,
       std::nullopt,
       false},
      {"an empty CONTINUE amid the characters", {head(3, 0) + "ab", ""}, false, std::nullopt, false},
      {"bytes after the string", {head(2, 0) + "abXY"}, false, "ab", false},
      {"surrogate pair", {head(2, 1) + utf16(u"\U0001F600")}, false, "\xF0\x9F\x98\x80", true},
      {"lone surrogate", {head(1, 1) + utf16(u"\xD800")}, false, std::nullopt, true},
      {"surrogates the wrong way round", {head(2, 1) + utf16(u"\xDE00\xD83D")}, false, std::nullopt, true},
      {"rich: runs and phonetic data skipped across records",
       {head(2, 0x0C) + le16(2) + le32(3) + "hi" + "r1r1", "r2r2" + std::string("ph"), "o"},
       true,
       "hi",
       true},
      {"rich flags mean nothing to a plain string", {head(2, 0x0C) + "hi"}, false, "hi", true},
      {"rich: runs past the end", {head(2, 0x08) + le16(3) + "hi" + "r1r1r2r2"}, true, std::nullopt, true},
      {"header cut short", {le16(2)}, false, std::nullopt, true},
  };
  // ends is checked only after a successful read.
  for (const auto& c : cases) {
    RunOf r(c.pieces);
    std::string text;
    const bool ok = read_string(r.run, c.rich, text);
    EXPECT_EQ(ok ? std::optional<std::string>(text) : std::nullopt, c.text) << c.what;
    if (ok) {
      EXPECT_EQ(r.run.at_end(), c.ends) << c.what;
    }
  }
}

// The second 32-bit count must equal the strings the run holds, neither more nor fewer, while the
// first, 5 beside 2 strings, is not held to them. In the second case the first string's run bytes
// carry into the CONTINUE without a flags byte.
TEST(BiffRecords, SharedStringsHoldExactlyTheirCount) {
  using Strings = std::vector<std::string>;
  const std::string counts2 = le32(5) + le32(2);
  const struct {
    const char* what;
    std::vector<std::string> pieces;
    std::optional<Strings> strings;
  } cases[] = {
      {"two strings, the second over a CONTINUE with a width change",
       {counts2 + head(1, 0) + "a" + head(3, 0) + "bc", "\x01" + utf16(u"\u4E2D")},
       Strings{"a", "bc\xE4\xB8\xAD"}},
      {"formatting runs of the first in the CONTINUE, then the second",
       {counts2 + head(1, 0x08) + le16(1) + "a" + "rr", "rr" + head(1, 0) + "b"},
       Strings{"a", "b"}},
      {"none", {le32(0) + le32(0)}, Strings{}},
      {"claims more than it holds", {le32(5) + le32(3) + head(1, 0) + "a" + head(1, 0) + "b"}, std::nullopt},
      {"holds more than it claims", {le32(5) + le32(1) + head(1, 0) + "a" + head(1, 0) + "b"}, std::nullopt},
      {"counts cut short", {le32(5) + le16(1)}, std::nullopt},
      {"a string that fails", {le32(1) + le32(1) + head(1, 1) + utf16(u"\xDC00")}, std::nullopt},
  };
  for (const auto& c : cases) {
    RunOf r(c.pieces);
    // shared_strings takes the Run by value, so it is moved out of r.
    EXPECT_EQ(shared_strings(std::move(r.run)), c.strings) << c.what;
  }
}

}  // namespace
}  // namespace pagloom::xls_reader
