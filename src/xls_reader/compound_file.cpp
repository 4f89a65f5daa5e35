/*
 * Walks a compound file held in memory: open() checks the header, gathers the sector table and
 * reads the directory, and read_stream() then finds a stream's entry and follows its chain through
 * the regular or mini sector table. Every chain goes through read_chain, whose steps are bounded
 * by its table's size, and every lookup goes through sector(), which yields nothing for an id past
 * the file.
 */
#include "xls_reader/compound_file.h"

#include "text/text.h"
#include "xls_reader/little_endian.h"

namespace pagloom::xls_reader {
namespace {

// A chain ends at its first id above this value, so an end marker stops read_chain.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFF9;  // ids above are markers
constexpr std::string_view kSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// True when the directory entry's name is `name` (ASCII).
bool name_is(std::string_view entry, std::string_view name) {
  // The stored length is in bytes, counting a two-byte terminator, so an 8-letter name must store
  // 18.
  if (u16(entry, 64) != 2 * (name.size() + 1)) return false;
  std::string ascii;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const std::uint16_t c = u16(entry, 2 * i);
    if (c > 0x7F) return false;
    ascii.push_back(static_cast<char>(c));
  }
  return text_equals_ci(ascii, name);
}

}  // namespace

bool CompoundFile::open() {
  if (file_.size() < 512 || file_.substr(0, 8) != kSignature) return false;
  const std::uint16_t shift = u16(file_, 30);
  // Only 512- or 4096-byte sectors are accepted, and only the 64-byte mini sectors that read_mini
  // assumes.
  if ((shift != 9 && shift != 12) || u16(file_, 32) != 6) return false;
  sector_size_ = std::size_t{1} << shift;
  // The header takes the whole first sector (of 4096 bytes, 512 of header
  // and padding); sector 0 follows it.
  if (file_.size() < sector_size_) return false;
  const std::size_t after_header = file_.size() - sector_size_;
  // This rounds up, so a short last sector still counts: 1000 bytes after a 512-byte header give 2
  // sectors and whole_sectors_ false.
  sectors_ = (after_header + sector_size_ - 1) / sector_size_;
  whole_sectors_ = after_header % sector_size_ == 0;
  if (!read_fat()) return false;
  std::string directory;
  if (!read_chain(fat_, u32(file_, 48), directory, [this](std::uint32_t id) { return sector(id); }))
    return false;
  directory_ = std::move(directory);
  return directory_.size() >= 128;
}

bool CompoundFile::read_stream(std::string_view name, std::string& out) {
  for (std::size_t at = 0; at + 128 <= directory_.size(); at += 128) {
    const std::string_view entry = std::string_view(directory_).substr(at, 128);
    if (entry[66] != 2 || !name_is(entry, name)) continue;
    const std::uint32_t start = u32(entry, 116);
    const std::uint32_t size = u32(entry, 120);
    if (size > file_.size()) return false;
    // A stream at or above the header's cutoff lies in regular sectors; a smaller one lies in the
    // mini stream.
    if (size >= u32(file_, 56)) {
      if (!read_chain(fat_, start, out, [this](std::uint32_t id) { return sector(id); })) return false;
    } else if (!read_mini(start, out)) {
      return false;
    }
    if (out.size() < size) return false;
    // Chains come in whole sectors, so this trims the padding: a 700-byte stream is read as 1024
    // bytes, then cut to 700.
    out.resize(size);
    return true;
  }
  return false;
}

// The bytes of regular sector `id`; a short last sector is what the file holds.
std::string_view CompoundFile::sector(std::uint32_t id) const {
  if (id >= sectors_) return {};
  // The header fills the first sector, so with 512-byte sectors sector 0 starts at 512 and sector
  // 3 at 2048.
  const std::size_t at = (std::size_t{id} + 1) * sector_size_;
  return file_.substr(at, sector_size_);
}

bool CompoundFile::read_fat() {
  std::vector<std::uint32_t> fat_sectors;
  const std::uint32_t count = u32(file_, 44);
  if (count > sectors_) return false;
  for (std::size_t i = 0; i < 109 && fat_sectors.size() < count; ++i)
    fat_sectors.push_back(u32(file_, 76 + 4 * i));
  std::uint32_t difat = u32(file_, 68);
  for (std::size_t steps = 0; fat_sectors.size() < count; ++steps) {
    const std::string_view s = sector(difat);
    if (steps > sectors_ || s.size() < sector_size_) return false;
    // The last four bytes of each extension sector hold the next extension sector's id, not a
    // table entry.
    for (std::size_t i = 0; i + 4 < sector_size_ && fat_sectors.size() < count; i += 4)
      fat_sectors.push_back(u32(s, i));
    difat = u32(s, sector_size_ - 4);
  }
  for (const std::uint32_t id : fat_sectors) {
    const std::string_view s = sector(id);
    if (s.size() < sector_size_) return false;
    for (std::size_t i = 0; i < sector_size_; i += 4) fat_.push_back(u32(s, i));
  }
  return true;
}

// The sectors of the chain from `id` through `table`, appended to `out`.
template <class SectorOf>
bool CompoundFile::read_chain(const std::vector<std::uint32_t>& table, std::uint32_t id, std::string& out,
                              SectorOf sector_of) const {
  out.clear();
  for (std::size_t steps = 0; id <= kMaxRegularSector; ++steps) {
    // Each step takes a new sector, so a chain longer than its table must loop.
    if (steps >= table.size() || id >= table.size()) return false;
    const std::string_view s = sector_of(id);
    if (s.empty()) return false;
    out.append(s);
    id = table[id];
  }
  return true;
}

// A stream below the mini-stream cutoff: 64-byte sectors of the root
// entry's stream, chained through the mini sector table.
bool CompoundFile::read_mini(std::uint32_t start, std::string& out) {
  // An empty mini table means it is not loaded yet; it and the mini stream are built once and then
  // kept.
  if (mini_fat_.empty()) {
    std::string bytes;
    if (!read_chain(fat_, u32(file_, 60), bytes, [this](std::uint32_t id) { return sector(id); }))
      return false;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) mini_fat_.push_back(u32(bytes, i));
    const std::string_view root = std::string_view(directory_).substr(0, 128);
    if (root[66] != 5 ||
        !read_chain(fat_, u32(root, 116), mini_stream_, [this](std::uint32_t id) { return sector(id); }))
      return false;
  }
  return read_chain(mini_fat_, start, out, [this](std::uint32_t id) {
    // A mini sector id indexes a 64-byte slice of the root entry's stream; an id past that stream
    // yields nothing and fails the chain.
    const std::size_t at = std::size_t{id} * 64;
    return at < mini_stream_.size() ? std::string_view(mini_stream_).substr(at, 64) : std::string_view();
  });
}

}  // namespace pagloom::xls_reader
