/*
 * Walks a BIFF8 stream record by record and reads a record's data together with its CONTINUE
 * records as one byte run. Records::next and peek hand out each record's type and data as views
 * into the stream. run_with_continues gathers the CONTINUE records that follow into a Run and
 * moves the Records past them. Run reads little-endian integers and characters across record
 * boundaries, and read_string and shared_strings build on it to decode strings and the
 * shared-string table into UTF-8, returning false or nullopt instead of reading past the data.
 */
#include "xls_reader/biff_records.h"

#include <algorithm>

#include "xls_reader/little_endian.h"

namespace pagloom::xls_reader {
namespace {

// Encodes one code point as one to four bytes by its range; e.g. 0x4E2D is under 0x10000 and gives
// E4 B8 AD.
void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// UTF-16 as UTF-8; nullopt for a surrogate without its pair.
std::optional<std::string> utf8(const std::u16string& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t c = units[i];
    // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600, and both units are used up.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      append_utf8(out, 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      return std::nullopt;
    } else {
      append_utf8(out, c);
    }
  }
  return out;
}

}  // namespace

bool Records::next(std::uint16_t& type, std::string_view& data) {
  if (!peek(type)) return false;
  const std::uint16_t length = u16(stream_, at_ + 2);
  // peek has checked that four bytes remain, so the subtraction cannot wrap; a length over
  // kMaxRecordData is refused even when the stream holds that many bytes.
  if (length > kMaxRecordData || stream_.size() - at_ - 4 < length) return false;
  data = stream_.substr(at_ + 4, length);
  at_ += 4 + std::size_t{length};
  return true;
}

bool Records::peek(std::uint16_t& type) const {
  // at_ can start anywhere, such as an offset taken from the file, so a start past the end is
  // checked before subtracting.
  if (at_ > stream_.size() || stream_.size() - at_ < 4) return false;
  type = u16(stream_, at_);
  return true;
}

bool Run::byte(std::uint8_t& out) {
  // settle first moves to the next piece with bytes left, so plain bytes run straight from one
  // record into the next with no width byte.
  if (!settle()) return false;
  out = static_cast<std::uint8_t>(pieces_[piece_][at_++]);
  return true;
}

bool Run::u16le(std::uint16_t& out) {
  std::uint8_t lo = 0, hi = 0;
  if (!byte(lo) || !byte(hi)) return false;
  // Bytes 34 12 give 0x1234.
  out = static_cast<std::uint16_t>(lo | hi << 8);
  return true;
}

bool Run::u32le(std::uint32_t& out) {
  std::uint16_t lo = 0, hi = 0;
  if (!u16le(lo) || !u16le(hi)) return false;
  out = static_cast<std::uint32_t>(lo) | static_cast<std::uint32_t>(hi) << 16;
  return true;
}

bool Run::skip(std::uint64_t count) {
  while (count > 0) {
    if (!settle()) return false;
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, pieces_[piece_].size() - at_));
    at_ += n;
    count -= n;
  }
  return true;
}

bool Run::characters(std::size_t count, bool wide, std::u16string& out) {
  while (count > 0) {
    if (piece_ >= pieces_.size()) return false;
    if (at_ >= pieces_[piece_].size()) {
      // The characters go on in the next record, after its width byte.
      if (++piece_ >= pieces_.size() || pieces_[piece_].empty()) return false;
      // Only bit 0 of the next record's first byte is read, and it replaces the width, so one
      // string may start in 8-bit characters and go on in 16-bit ones.
      wide = (pieces_[piece_][0] & 0x01) != 0;
      at_ = 1;
      continue;
    }
    const std::string_view p = pieces_[piece_];
    const std::size_t unit = wide ? 2 : 1;
    // Whole characters that fit in the rest of this piece; a wide character with one byte left
    // gives 0.
    const std::size_t n = std::min(count, (p.size() - at_) / unit);
    if (n == 0) return false;  // a character cut by the record's end
    for (std::size_t i = 0; i < n; ++i, at_ += unit)
      out.push_back(wide ? u16(p, at_) : static_cast<unsigned char>(p[at_]));
    count -= n;
  }
  return true;
}

// Moves past ended records; false at the end of the run.
bool Run::settle() {
  // Empty pieces are passed over as well as finished ones.
  while (piece_ < pieces_.size() && at_ >= pieces_[piece_].size()) {
    ++piece_;
    at_ = 0;
  }
  return piece_ < pieces_.size();
}

Run run_with_continues(std::string_view data, Records& records) {
  std::vector<std::string_view> pieces{data};
  std::uint16_t type = 0;
  std::string_view more;
  while (records.peek(type) && type == kContinue && records.next(type, more)) pieces.push_back(more);
  return Run(std::move(pieces));
}

bool read_string(Run& run, bool rich, std::string& out) {
  std::uint16_t count = 0;
  std::uint8_t flags = 0;
  if (!run.u16le(count) || !run.byte(flags)) return false;
  std::uint16_t runs = 0;
  std::uint32_t phonetic = 0;
  // Flag 0x08 adds a 16-bit count of formatting runs and flag 0x04 a 32-bit size of phonetic data,
  // both before the characters and only in the rich form.
  if (rich && (flags & 0x08) != 0 && !run.u16le(runs)) return false;
  if (rich && (flags & 0x04) != 0 && !run.u32le(phonetic)) return false;
  std::u16string units;
  if (!run.characters(count, (flags & 0x01) != 0, units)) return false;
  // Each formatting run takes four bytes: 3 runs skip 12 bytes after the characters, then the
  // phonetic bytes; the product is 64-bit so it cannot overflow.
  if (!run.skip(std::uint64_t{runs} * 4) || !run.skip(phonetic)) return false;
  std::optional<std::string> text = utf8(units);
  if (!text) return false;
  out = std::move(*text);
  return true;
}

std::optional<std::vector<std::string>> shared_strings(Run run) {
  std::vector<std::string> strings;
  std::uint32_t total = 0, unique = 0;
  if (!run.u32le(total) || !run.u32le(unique)) return std::nullopt;
  std::string s;
  while (strings.size() < unique) {
    if (!read_string(run, true, s)) return std::nullopt;
    strings.push_back(std::move(s));
  }
  if (!run.at_end()) return std::nullopt;
  return strings;
}

}  // namespace pagloom::xls_reader
