// BIFF8 records of a workbook stream, and the runs of data that a record
// and its CONTINUE records make together. Every length is checked against
// the stream before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagloom::xls_reader {

// No BIFF8 record holds more data than this; a longer one is damage.
inline constexpr std::uint16_t kMaxRecordData = 8224;

inline constexpr std::uint16_t kBof = 0x0809;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kBoundSheet = 0x0085;
inline constexpr std::uint16_t kContinue = 0x003C;
inline constexpr std::uint16_t kDateMode = 0x0022;
inline constexpr std::uint16_t kFilePass = 0x002F;
inline constexpr std::uint16_t kFormat = 0x041E;
inline constexpr std::uint16_t kXf = 0x00E0;
inline constexpr std::uint16_t kSst = 0x00FC;
inline constexpr std::uint16_t kDimensions = 0x0200;
inline constexpr std::uint16_t kBlank = 0x0201;
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kBoolErr = 0x0205;
inline constexpr std::uint16_t kString = 0x0207;
inline constexpr std::uint16_t kRk = 0x027E;
inline constexpr std::uint16_t kMulRk = 0x00BD;
inline constexpr std::uint16_t kMulBlank = 0x00BE;
inline constexpr std::uint16_t kLabelSst = 0x00FD;
inline constexpr std::uint16_t kFormula = 0x0006;
// Records that may stand between a FORMULA and its STRING.
inline constexpr std::uint16_t kSharedFormula = 0x04BC;
inline constexpr std::uint16_t kArray = 0x0221;
inline constexpr std::uint16_t kTable = 0x0236;

// BIFF records of a stream from `at`: type, then the record's data.
class Records final {
 public:
  // `stream` must outlive the object.
  Records(std::string_view stream, std::size_t at) : stream_(stream), at_(at) {}
  // The next record; false at the stream's end or for a record that runs
  // past it or is longer than kMaxRecordData.
  bool next(std::uint16_t& type, std::string_view& data);
  // Where the next record starts.
  [[nodiscard]] std::size_t at() const { return at_; }
  // The type of the next record, which stays next.
  bool peek(std::uint16_t& type) const;

 private:
  std::string_view stream_;
  std::size_t at_;
};

// The data of a record and of the CONTINUE records after it, read as one
// run. Character data split over a record boundary restarts in the next
// record with a byte giving its width; everything else runs straight on.
// Every read fails, rather than reads on, past the run's end.
class Run final {
 public:
  explicit Run(std::vector<std::string_view> pieces) : pieces_(std::move(pieces)) {}

  bool byte(std::uint8_t& out);
  bool u16le(std::uint16_t& out);
  bool u32le(std::uint32_t& out);
  // Skips `count` bytes (a count from the file: fails past the end).
  bool skip(std::uint64_t count);
  // True when no byte of the run is left.
  bool at_end() { return !settle(); }
  // `count` characters, one byte each (the first eight bits of UTF-16) or
  // UTF-16LE when `wide`, appended to `out` as UTF-16 units.
  bool characters(std::size_t count, bool wide, std::u16string& out);

 private:
  bool settle();

  std::vector<std::string_view> pieces_;
  std::size_t piece_ = 0;
  std::size_t at_ = 0;
};

// A record's data with the CONTINUE records that follow it in `records`,
// which moves past them.
[[nodiscard]] Run run_with_continues(std::string_view data, Records& records);

// A string with a 16-bit character count (XLUnicodeRichExtendedString when
// `rich`, as in the shared-string table; else XLUnicodeString) as UTF-8:
// formatting runs and phonetic data are skipped. Invalid UTF-16 fails, as
// it fails FreeXL's conversion.
bool read_string(Run& run, bool rich, std::string& out);

// The shared strings; nullopt unless the table holds exactly as many as it
// claims and ends with the last (a shifted length shows as either). The
// count bounds nothing here: each string takes bytes of the file.
[[nodiscard]] std::optional<std::vector<std::string>> shared_strings(Run run);

}  // namespace pagloom::xls_reader
