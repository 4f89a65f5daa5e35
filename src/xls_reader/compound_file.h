// A compound file (OLE2) held in memory: the container of an .xls workbook.
// Streams are read by following their sector chains; every sector id is
// checked against the file and every chain is no longer than the table it
// runs through, so a looping or forged chain ends in a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pagloom::xls_reader {

class CompoundFile final {
 public:
  // `file` must outlive the object.
  explicit CompoundFile(std::string_view file) : file_(file) {}

  // Reads the header, the sector table and the directory; false when the
  // bytes are not a compound file this reader can walk.
  bool open();

  // The file is whole sectors after its header (a file cut short is not).
  [[nodiscard]] bool whole_sectors() const { return whole_sectors_; }

  // The stream named `name` (ASCII, letter case ignored) in the directory,
  // into `out`; false when there is none or its chain is broken. Only after
  // open() succeeded.
  bool read_stream(std::string_view name, std::string& out);

 private:
  [[nodiscard]] std::string_view sector(std::uint32_t id) const;
  bool read_fat();
  template <class SectorOf>
  bool read_chain(const std::vector<std::uint32_t>& table, std::uint32_t id, std::string& out,
                  SectorOf sector_of) const;
  bool read_mini(std::uint32_t start, std::string& out);

  std::string_view file_;
  std::size_t sector_size_ = 512;
  std::size_t sectors_ = 0;
  bool whole_sectors_ = false;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::string directory_;
  std::string mini_stream_;
};

}  // namespace pagloom::xls_reader
