// Small byte fixtures for the workbook reader's tests: little-endian
// numbers, BIFF records, and compound files assembled in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pagloom::xls_reader::testing {

inline std::string le16(std::uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}
inline std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
inline std::string le64(double d) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  return le32(static_cast<std::uint32_t>(bits)) + le32(static_cast<std::uint32_t>(bits >> 32));
}
inline void put32(std::string& s, std::size_t at, std::uint32_t v) { s.replace(at, 4, le32(v)); }

// A BIFF record: type, length, data.
inline std::string record(std::uint16_t type, std::string_view data) {
  return le16(type) + le16(static_cast<std::uint32_t>(data.size())) + std::string(data);
}

// UTF-16LE of an ASCII or BMP text given as char16_t.
inline std::string utf16(std::u16string_view s) {
  std::string out;
  for (const char16_t c : s) out += le16(c);
  return out;
}

// An XLUnicodeString of 8-bit characters.
inline std::string short_string(std::string_view s) {
  return le16(static_cast<std::uint32_t>(s.size())) + std::string(1, '\0') + std::string(s);
}

// Sector ids with a meaning of their own.
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
inline constexpr std::uint32_t kFatSectorMark = 0xFFFFFFFD;

// Where the compound files of compound_file() with 512-byte sectors keep
// their tables: sector 0 holds the sector table (FAT), sector 1 the
// directory, sector 2 the mini sector table; the mini streams' container
// and the regular streams follow.
inline constexpr std::size_t kFatAt = 512;
inline constexpr std::size_t kDirectoryAt = 1024;
inline constexpr std::size_t kMiniFatAt = 1536;
inline constexpr std::size_t fat_entry(std::uint32_t sector) { return kFatAt + 4 * std::size_t{sector}; }
inline constexpr std::size_t mini_fat_entry(std::uint32_t sector) {
  return kMiniFatAt + 4 * std::size_t{sector};
}
// Directory entry `i` (0 is the root) and its start and size fields.
inline constexpr std::size_t entry_at(std::size_t i) { return kDirectoryAt + 128 * i; }
inline constexpr std::size_t entry_start(std::size_t i) { return entry_at(i) + 116; }
inline constexpr std::size_t entry_size(std::size_t i) { return entry_at(i) + 120; }

struct NamedStream {
  std::string name;  // ASCII
  std::string bytes;
};

struct BuiltCompound {
  std::string bytes;
  // The first sector of each stream: a mini sector for one under 4096
  // bytes, else a regular one.
  std::vector<std::uint32_t> starts;
  // The first regular sector of the mini streams' container.
  std::uint32_t container_start = kEndOfChain;
};

// A compound file (sectors of 1 << `shift` bytes, 512 or 4096, the header
// taking the first; one FAT sector) holding `streams` (at most three, 60 KB
// in all with 512-byte sectors) as directory entries 1, 2, 3.
inline BuiltCompound compound_file(const std::vector<NamedStream>& streams, std::uint16_t shift = 9) {
  if (streams.size() > 3) throw std::invalid_argument("three streams at most");
  const std::size_t size = std::size_t{1} << shift;
  std::vector<std::uint32_t> fat(size / 4, kFreeSector), mini_fat(size / 4, kFreeSector);
  fat[0] = kFatSectorMark;
  fat[1] = kEndOfChain;
  fat[2] = kEndOfChain;
  const auto chain = [](std::vector<std::uint32_t>& table, std::uint32_t first, std::size_t count) {
    if (first + count > table.size()) throw std::invalid_argument("fixture too large");
    for (std::size_t i = 0; i < count; ++i)
      table[first + i] = i + 1 < count ? static_cast<std::uint32_t>(first + i + 1) : kEndOfChain;
  };
  const auto padded = [](std::string s, std::size_t unit) {
    s.resize((s.size() + unit - 1) / unit * unit, '\0');
    return s;
  };

  BuiltCompound out;
  out.starts.assign(streams.size(), kEndOfChain);
  std::string mini;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::string& b = streams[i].bytes;
    if (b.empty() || b.size() >= 4096) continue;
    out.starts[i] = static_cast<std::uint32_t>(mini.size() / 64);
    chain(mini_fat, out.starts[i], (b.size() + 63) / 64);
    mini += padded(b, 64);
  }
  std::string data = padded(mini, size);
  if (!mini.empty()) {
    out.container_start = 3;
    chain(fat, 3, data.size() / size);
  }
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::string& b = streams[i].bytes;
    if (b.size() < 4096) continue;
    out.starts[i] = static_cast<std::uint32_t>(3 + data.size() / size);
    chain(fat, out.starts[i], (b.size() + size - 1) / size);
    data += padded(b, size);
  }

  std::string header(512, '\0');
  header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  header.replace(24, 10, le16(0x3E) + le16(shift == 9 ? 3 : 4) + le16(0xFFFE) + le16(shift) + le16(6));
  put32(header, 44, 1);            // FAT sectors
  put32(header, 48, 1);            // directory start
  put32(header, 56, 4096);         // mini stream cutoff
  put32(header, 60, 2);            // mini FAT start
  put32(header, 64, 1);            // mini FAT sectors
  put32(header, 68, kEndOfChain);  // no DIFAT sector
  put32(header, 76, 0);            // the FAT is sector 0
  for (std::size_t i = 1; i < 109; ++i) put32(header, 76 + 4 * i, kFreeSector);

  const auto entry = [](std::string_view name, char type, std::uint32_t start, std::uint32_t size) {
    std::string e(128, '\0');
    std::string n;
    for (const char c : name) n += le16(static_cast<unsigned char>(c));
    e.replace(0, n.size(), n);
    e.replace(64, 2, le16(static_cast<std::uint32_t>(2 * (name.size() + 1))));
    e[66] = type;
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
  };
  std::string directory =
      entry("Root Entry", 5, out.container_start, static_cast<std::uint32_t>(mini.size()));
  for (std::size_t i = 0; i < streams.size(); ++i)
    directory +=
        entry(streams[i].name, 2, out.starts[i], static_cast<std::uint32_t>(streams[i].bytes.size()));
  directory = padded(directory, size);

  std::string tables;
  for (const std::uint32_t v : fat) tables += le32(v);
  tables += directory;
  for (const std::uint32_t v : mini_fat) tables += le32(v);
  header.resize(size, '\0');
  out.bytes = header + tables + data;
  return out;
}

}  // namespace pagloom::xls_reader::testing
