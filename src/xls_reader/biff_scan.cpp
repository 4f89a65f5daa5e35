/*
 * Finds one worksheet by name in an .xls file and reads its cells into a ScannedSheet. scan_sheet
 * takes the Workbook or Book stream from the compound file, and read_globals walks the globals
 * substream once for the sheet's offset, the shared strings, the formats by XF and the 1904 flag.
 * CellReader then takes each record of the sheet's substream, storing cells under row * 256 +
 * column and tracking their bounds, text size and count. A malformed cell record, a reached limit
 * or a substream without EOF makes the scan nullopt; an unknown record type only clears
 * known_records_only.
 */
#include "xls_reader/biff_scan.h"

#include <algorithm>
#include <vector>

#include "text/text.h"
#include "xls_reader/biff_records.h"
#include "xls_reader/compound_file.h"
#include "xls_reader/little_endian.h"
#include "xls_reader/xls_wire.h"

namespace pagloom::xls_reader {
namespace {

// The record types a BIFF8 worksheet substream holds. Another type there
// is damage (a flipped type would otherwise hide a cell).
bool known_sheet_record(std::uint16_t type) {
  // Must stay in ascending order: binary_search below relies on it, and a type added out of order
  // would not be found.
  static constexpr std::uint16_t kKnown[] = {
      0x0006, 0x000A, 0x000C, 0x000D, 0x000E, 0x000F, 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0019,
      0x001A, 0x001B, 0x001C, 0x001D, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x003C, 0x0041, 0x004D,
      0x0051, 0x0055, 0x005D, 0x005F, 0x0060, 0x0063, 0x007D, 0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0090,
      0x0094, 0x0099, 0x009B, 0x009D, 0x009E, 0x00A0, 0x00A1, 0x00AB, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B4,
      0x00B5, 0x00B6, 0x00BD, 0x00BE, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CD, 0x00CE,
      0x00D7, 0x00D8, 0x00DD, 0x00E5, 0x00E9, 0x00EC, 0x00ED, 0x00EF, 0x00F1, 0x00F2, 0x00FD, 0x0100, 0x0103,
      0x0106, 0x0122, 0x013D, 0x015F, 0x0160, 0x01AE, 0x01B0, 0x01B1, 0x01B2, 0x01B6, 0x01B8, 0x01BA, 0x01BE,
      0x0200, 0x0201, 0x0203, 0x0204, 0x0205, 0x0207, 0x0208, 0x020B, 0x0221, 0x0225, 0x0236, 0x023E, 0x027E,
      0x04BC, 0x0800, 0x0801, 0x0802, 0x0803, 0x0804, 0x0805, 0x0806, 0x0807, 0x0808, 0x0809, 0x080A, 0x080B,
      0x0810, 0x0850, 0x0851, 0x0852, 0x0853, 0x0854, 0x0855, 0x0856, 0x0857, 0x0858, 0x0859, 0x085A, 0x0862,
      0x0863, 0x0864, 0x0866, 0x0867, 0x0868, 0x0869, 0x086A, 0x086B, 0x086C, 0x086D, 0x0871, 0x0872, 0x0874,
      0x0875, 0x0876, 0x0877, 0x0878, 0x0879, 0x087A, 0x087B, 0x087C, 0x087D, 0x087E, 0x087F, 0x0880, 0x0881,
      0x0882, 0x0883, 0x0884, 0x0885, 0x0886, 0x0887, 0x0888, 0x0889, 0x088A, 0x088B, 0x088C, 0x088D, 0x088E,
      0x088F, 0x0890, 0x0891, 0x0892, 0x0893, 0x0894, 0x0895, 0x0896, 0x0897, 0x0898, 0x0899, 0x089A, 0x089B,
      0x089C, 0x089D, 0x089E, 0x089F, 0x08A0, 0x08A1, 0x08A2, 0x08A3, 0x08A4, 0x08A5, 0x08A6, 0x08A7, 0x08C8,
      0x08C9, 0x08CA, 0x08CB, 0x08CC, 0x08CD, 0x08CE, 0x08CF};
  return std::binary_search(std::begin(kKnown), std::end(kKnown), type);
}

// The sheet name of a BOUNDSHEET record as UTF-8; nullopt when malformed.
std::optional<std::string> sheet_name(std::string_view data) {
  // The 32-bit offset comes first; the character count is the byte at 6, the width flag the byte
  // at 7, the characters from 8.
  if (data.size() < 8) return std::nullopt;
  const std::size_t chars = static_cast<unsigned char>(data[6]);
  const bool wide = (data[7] & 0x01) != 0;
  // data.size() is at least 8 here, so the subtraction cannot wrap; e.g. 5 wide characters need 10
  // bytes after byte 8.
  if (data.size() - 8 < chars * (wide ? 2 : 1)) return std::nullopt;
  std::string name;
  for (std::size_t i = 0; i < chars; ++i) {
    const std::uint32_t c = wide ? u16(data, 8 + 2 * i) : static_cast<unsigned char>(data[8 + i]);
    // Only the ASCII letters matter to the match; others stand for themselves
    // as a byte that no ASCII name holds.
    name.push_back(c < 0x80 ? static_cast<char>(c) : '\x80');
  }
  return name;
}

// What the workbook globals hold for the sheet's cells.
struct Globals {
  // Where the named sheet's BOF stands in the workbook stream; empty when no BOUNDSHEET names it.
  std::optional<std::uint32_t> sheet_offset;
  std::vector<std::string> strings;
  std::unordered_map<std::uint16_t, NumberShape> formats;  // custom formats by id
  // XF records are pushed in stream order, so a cell's XF index is the position here.
  std::vector<std::uint16_t> xf_formats;                   // format id by XF index
  bool from_1904 = false;
};

std::optional<Globals> read_globals(std::string_view workbook, std::string_view sheet) {
  Records records(workbook, 0);
  std::uint16_t type = 0;
  std::string_view data;
  // The globals must open with a BOF whose first field is 0x0600; anything else is refused.
  if (!records.next(type, data) || type != kBof || data.size() < 2 || u16(data, 0) != 0x0600)
    return std::nullopt;
  Globals g;
  bool ended = false;
  while (records.next(type, data)) {
    if (type == kEof) {
      ended = true;
      break;
    }
    switch (type) {
      case kFilePass:  // encrypted: the records after it are not readable as they stand
        return std::nullopt;
      case kBoundSheet:
        // The first matching BOUNDSHEET wins; later ones of the same name are ignored.
        if (!g.sheet_offset && data.size() >= 4) {
          const std::optional<std::string> name = sheet_name(data);
          if (name && text_equals_ci(*name, sheet)) g.sheet_offset = u32(data, 0);
        }
        break;
      case kSst: {
        // run_with_continues consumes the table's CONTINUE records, so the loop resumes after
        // them; a malformed table fails the whole scan, since LABELSST cells index into it.
        std::optional<std::vector<std::string>> strings = shared_strings(run_with_continues(data, records));
        if (!strings) return std::nullopt;
        g.strings = std::move(*strings);
        break;
      }
      case kDateMode:
        // A later DATEMODE overrides an earlier one; only the value 1 sets the 1904 base.
        g.from_1904 = data.size() >= 2 && u16(data, 0) == 1;
        break;
      case kFormat: {
        if (data.size() < 2) break;
        // The format id is the first 16 bits and the code string follows; a code that does not
        // read leaves the id to shape_of_builtin.
        Run run = run_with_continues(data.substr(2), records);
        std::string code;
        if (read_string(run, false, code)) g.formats[u16(data, 0)] = shape_of_code(code);
        break;
      }
      case kXf:
        if (data.size() >= 4) g.xf_formats.push_back(u16(data, 2));
        break;
      default:
        break;
    }
  }
  // Running out of records before EOF means a cut stream or a record walk gone astray.
  if (!ended) return std::nullopt;
  return g;
}

NumberShape shape_of_xf(const Globals& g, std::uint16_t xf) {
  // An XF index past those read gives Plain; a custom format id wins over a built-in of the same
  // number, e.g. an XF whose id is in formats takes that shape, otherwise shape_of_builtin(id).
  if (xf >= g.xf_formats.size()) return NumberShape::Plain;
  const std::uint16_t id = g.xf_formats[xf];
  if (const auto found = g.formats.find(id); found != g.formats.end()) return found->second;
  return shape_of_builtin(id);
}

// Reads a sheet's cell records into `out`, within the cell and text limits.
class CellReader final {
 public:
  CellReader(const Globals& globals, ScannedSheet& out) : g_(globals), out_(out) {}

  // False for a malformed cell record or a limit reached.
  bool take(std::uint16_t type, std::string_view data, Records& records) {
    // The STRING record with a formula's text result comes next but for
    // the formula's shared or array parts.
    if (type != kString && type != kSharedFormula && type != kArray && type != kTable && type != kContinue)
      pending_text_.reset();
    switch (type) {
      case kDimensions:
        // First row and row limit are 32-bit at 0 and 4, first column and column limit 16-bit at 8
        // and 10; the limits are exclusive, as cells_within_dimensions compares them with <.
        if (data.size() < 14) return false;
        first_row_ = u32(data, 0);
        out_.rows = u32(data, 4);
        first_column_ = u16(data, 8);
        out_.columns = u16(data, 10);
        dimensions_ = true;
        return true;
      case kLabelSst: {
        if (data.size() < 10) return false;
        const std::uint32_t index = u32(data, 6);
        // An index past the shared strings is damage, not an empty cell.
        if (index >= g_.strings.size()) return false;
        return put_text(data, CellKind::Text, g_.strings[index]);
      }
      case kLabel: {
        if (data.size() < 6) return false;
        // The string follows row, column and XF (6 bytes) and may go on in CONTINUE records.
        Run run = run_with_continues(data.substr(6), records);
        std::string text;
        return read_string(run, false, text) && put_text(data, CellKind::Text, text);
      }
      case kNumber:
        return data.size() >= 14 && put_number(u16(data, 0), u16(data, 2), u16(data, 4), f64(data, 6));
      case kRk:
        return data.size() >= 10 &&
               put_number(u16(data, 0), u16(data, 2), u16(data, 4), rk_number(u32(data, 6)));
      case kMulRk:
        return mul_rk(data);
      case kBoolErr: {
        if (data.size() < 8) return false;
        // Byte 7 chooses error over boolean; an error keeps no text, a boolean gets TRUE or FALSE
        // from byte 6.
        const bool error = data[7] != 0;
        return put_text(data, error ? CellKind::Error : CellKind::Boolean,
                        error ? "" : (data[6] != 0 ? "TRUE" : "FALSE"));
      }
      case kBlank:
        // Blank cells are only checked for size and stored nowhere, so they neither widen the
        // bounds nor count toward the cell limit.
        return data.size() >= 6;
      case kMulBlank:
        return data.size() >= 6 && data.size() % 2 == 0;
      case kFormula:
        return formula(data);
      case kString:
        return formula_text(data, records);
      default:
        return true;
    }
  }

  [[nodiscard]] bool saw_dimensions() const { return dimensions_; }
  [[nodiscard]] bool cells_within_dimensions() const {
    if (beyond_format_) return false;
    // With no cell at all the check passes; with DIMENSIONS rows 0 to 10, a cell on row 10 fails
    // because 10 < 10 is false.
    return !any_cell_ || (first_row_ <= min_row_ && max_row_ < out_.rows && first_column_ <= min_column_ &&
                          max_column_ < out_.columns);
  }

 private:
  // MULRK: RK values of consecutive columns of one row.
  bool mul_rk(std::string_view data) {
    // Row and first column, then 6-byte entries of XF and RK value, then a 2-byte last column: 6 +
    // 6n bytes in all.
    if (data.size() < 6 || (data.size() - 6) % 6 != 0) return false;
    const std::size_t count = (data.size() - 6) / 6;
    const std::uint16_t first = u16(data, 2);
    // The last column must be first + count - 1: first 2 with 3 entries needs last column 4, as 4
    // + 1 equals 2 + 3.
    if (u16(data, data.size() - 2) + std::size_t{1} != first + count) return false;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = 4 + 6 * i;
      if (!put_number(u16(data, 0), first + i, u16(data, at), rk_number(u32(data, at + 2)))) return false;
    }
    return true;
  }

  // STRING: the text result of the formula before it, if one waits for it.
  bool formula_text(std::string_view data, Records& records) {
    // A STRING with no formula waiting is skipped, not an error.
    if (!pending_text_) return true;
    const std::uint32_t key = *pending_text_;
    // Cleared before reading so that a second STRING is never taken for the same formula.
    pending_text_.reset();
    Run run = run_with_continues(data, records);
    std::string text;
    if (!read_string(run, false, text)) return false;
    // key % 256 gives the column back; formula set the wait only for columns under 256.
    return put(key, ScannedCell{CellKind::Formula, false, NumberShape::Plain, 0, std::move(text)}, key % 256);
  }

  bool formula(std::string_view data) {
    if (data.size() < 20) return false;
    const std::uint32_t row = u16(data, 0);
    const std::uint32_t column = u16(data, 2);
    // When the 16 bits at 12 are not 0xFFFF, the 8 bytes at 6 are the formula's number, shaped by
    // its XF as a NUMBER cell is.
    if (u16(data, 12) != 0xFFFF) {
      ScannedCell cell{CellKind::Formula, true, shape_of_xf(g_, u16(data, 4)), f64(data, 6), {}};
      return put(row * 256 + column, std::move(cell), column);
    }
    switch (static_cast<unsigned char>(data[6])) {
      case 0:                                                     // text, in the STRING record that follows
        // Key 0 is never stored: put returns at its column check first.
        if (column >= 256) return put(0, ScannedCell{}, column);  // beyond the format
        pending_text_ = row * 256 + column;
        return true;
      case 1:
        return put(
            row * 256 + column,
            ScannedCell{CellKind::Formula, false, NumberShape::Plain, 0, data[8] != 0 ? "TRUE" : "FALSE"},
            column);
      default:  // an error value (2), the empty text (3)
        return put(row * 256 + column, ScannedCell{CellKind::Formula, false, NumberShape::Plain, 0, {}},
                   column);
    }
  }

  bool put_text(std::string_view data, CellKind kind, std::string text) {
    const std::uint32_t column = u16(data, 2);
    // Row 3, column 5 gives the key 3 * 256 + 5 = 773.
    return put(u16(data, 0) * std::uint32_t{256} + column,
               ScannedCell{kind, false, NumberShape::Plain, 0, std::move(text)}, column);
  }
  bool put_number(std::uint32_t row, std::size_t column, std::uint16_t xf, double value) {
    return put(row * 256 + static_cast<std::uint32_t>(column),
               ScannedCell{CellKind::Number, true, shape_of_xf(g_, xf), value, {}}, column);
  }
  // A cell beyond the format's 256 columns is no cell of the sheet: it
  // counts as one beyond the DIMENSIONS record.
  bool put(std::uint32_t key, ScannedCell cell, std::size_t column) {
    // The flag only fails cells_within_dimensions; returning true lets the scan go on.
    if (column >= xls_wire::kMaxColumns) {
      beyond_format_ = true;
      return true;
    }
    const std::uint32_t row = key / 256;
    // The first cell sets all four bounds; each later one can only widen them.
    min_row_ = any_cell_ ? std::min(min_row_, row) : row;
    max_row_ = any_cell_ ? std::max(max_row_, row) : row;
    min_column_ = any_cell_ ? std::min(min_column_, column) : column;
    max_column_ = any_cell_ ? std::max(max_column_, column) : column;
    any_cell_ = true;
    // Text bytes add up over every put, including one that replaces a cell at the same key; going
    // over kMaxStreamBytes stops the scan.
    text_bytes_ += cell.text.size();
    if (text_bytes_ > xls_wire::kMaxStreamBytes) return false;
    // A repeated key replaces the earlier cell without raising the count.
    out_.cells[key] = std::move(cell);
    // Checked after the insert, so the scan fails once the map holds kMaxCells + 1 cells.
    return out_.cells.size() <= xls_wire::kMaxCells;
  }

  const Globals& g_;
  ScannedSheet& out_;
  // The key of a text-result formula waiting for its STRING record; take clears it for any record
  // that may not stand between them.
  std::optional<std::uint32_t> pending_text_;
  std::size_t text_bytes_ = 0;
  bool dimensions_ = false;
  std::uint32_t first_row_ = 0;
  std::size_t first_column_ = 0;
  bool any_cell_ = false;
  bool beyond_format_ = false;
  std::uint32_t min_row_ = 0, max_row_ = 0;
  std::size_t min_column_ = 0, max_column_ = 0;
};

}  // namespace

std::optional<ScannedSheet> scan_sheet(std::string_view file, std::string_view sheet) {
  CompoundFile compound(file);
  std::string workbook;
  // Workbook is tried first, then Book.
  if (!compound.open() ||
      (!compound.read_stream("Workbook", workbook) && !compound.read_stream("Book", workbook)))
    return std::nullopt;
  const std::optional<Globals> globals = read_globals(workbook, sheet);
  if (!globals) return std::nullopt;

  ScannedSheet out;
  out.whole_sectors = compound.whole_sectors();
  // A workbook without the named sheet is no failure: the result keeps has_sheet false and no
  // cells.
  if (!globals->sheet_offset) return out;
  out.has_sheet = true;
  out.from_1904 = globals->from_1904;
  // The offset comes from the file; peek refuses a start past the stream before anything is read.
  Records records(workbook, *globals->sheet_offset);
  std::uint16_t type = 0;
  std::string_view data;
  if (!records.next(type, data) || type != kBof) return std::nullopt;
  CellReader reader(*globals, out);
  while (records.next(type, data)) {
    if (type == kEof) {
      // The substream ends here: what follows is the next one's BOF, the
      // stream's end or its zero padding, unless the walk went astray.
      std::string_view rest = std::string_view(workbook).substr(records.at());
      const bool next_bof = rest.size() >= 2 && u16(rest, 0) == kBof;
      // A walk thrown off by a wrong length can stop at an EOF with nonzero bytes after it that
      // are no BOF, and the scan fails.
      if (!next_bof && rest.find_first_not_of('\0') != std::string_view::npos) return std::nullopt;
      // Without DIMENSIONS there are no bounds to check the cells against, so the sheet is
      // refused.
      if (!reader.saw_dimensions()) return std::nullopt;
      out.cells_within_dimensions = reader.cells_within_dimensions();
      return out;
    }
    // take gets records so that LABEL and STRING can consume their CONTINUE records, which this
    // loop then never sees.
    if (!reader.take(type, data, records)) return std::nullopt;
    // take passes unknown types, so such a record does not stop the scan; it only marks the
    // result.
    if (!known_sheet_record(type)) out.known_records_only = false;
  }
  return std::nullopt;  // the sheet's records end without EOF
}

}  // namespace pagloom::xls_reader
