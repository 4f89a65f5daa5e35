/*
 * Tests CompoundFile against files built in memory by compound_file(). open() reads the header and
 * tables, read_stream() finds a stream by name without regard to case and fills out with its
 * bytes, and whole_sectors() turns false once the file is cut inside its last sector. The sample
 * holds one stream in regular sectors and one in the mini stream, both filled with a
 * position-dependent pattern so misplaced bytes show up as mismatches. A parameterised suite
 * applies each entry of a damage table to a fresh sample and expects open(), or else the read of
 * the named stream, to fail.
 */
#include "xls_reader/compound_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "unit/xls_reader/xls_bytes.h"

namespace pagloom::xls_reader {
namespace {

using namespace testing;  // NOLINT: the fixtures of xls_bytes.h

// Byte i is (i * seed + 3) % 251; with seed 7, byte 1 is 10. A sector read from the wrong place
// therefore differs.
std::string pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * seed + 3) % 251);
  return s;
}

// A regular stream of ten sectors, the last one part full, and a mini
// stream of four mini sectors.
const std::string kBig = pattern(5000, 7);
// At 5000 bytes, kBig is past the 4096-byte cutoff and goes in regular sectors, with 392 bytes in
// its tenth; kSmall's 200 bytes stay in the mini stream.
const std::string kSmall = pattern(200, 13);

// Sectors 0 to 2 hold the tables and sector 3 the one-sector mini container, so Workbook starts at
// sector 4 and ends the file, while Small starts at mini sector 0.
BuiltCompound sample() { return compound_file({{"Workbook", kBig}, {"Small", kSmall}}); }

TEST(CompoundFile, ReadsRegularAndMiniStreamsByNameInAnyCase) {
  const BuiltCompound built = sample();
  CompoundFile file(built.bytes);
  ASSERT_TRUE(file.open());
  EXPECT_TRUE(file.whole_sectors());
  std::string out;
  ASSERT_TRUE(file.read_stream("WORKBOOK", out));
  EXPECT_EQ(out, kBig);
  ASSERT_TRUE(file.read_stream("small", out));
  EXPECT_EQ(out, kSmall);
  // Only whole names match: "Book" and the prefix "Smal" find nothing.
  EXPECT_FALSE(file.read_stream("Book", out));
  EXPECT_FALSE(file.read_stream("Smal", out));
}

TEST(CompoundFile, ReadsAStreamWhoseLastSectorTheFileCutsAfterItsEnd) {
  BuiltCompound built = sample();
  // The big stream is the file's last: its last sector holds 5000 - 9 * 512 bytes.
  built.bytes.resize(built.bytes.size() - (10 * 512 - 5000));
  CompoundFile file(built.bytes);
  ASSERT_TRUE(file.open());
  // The stream still reads because its size ends inside what is left of the cut sector.
  EXPECT_FALSE(file.whole_sectors());
  std::string out;
  ASSERT_TRUE(file.read_stream("Workbook", out));
  EXPECT_EQ(out, kBig);
}

TEST(CompoundFile, ReadsFilesOf4096ByteSectors) {
  // The header takes the whole first sector.
  const BuiltCompound built = compound_file({{"Workbook", kBig}, {"Small", kSmall}}, 12);
  CompoundFile file(built.bytes);
  ASSERT_TRUE(file.open());
  EXPECT_TRUE(file.whole_sectors());
  std::string out;
  ASSERT_TRUE(file.read_stream("Workbook", out));
  EXPECT_EQ(out, kBig);
  ASSERT_TRUE(file.read_stream("Small", out));
  EXPECT_EQ(out, kSmall);
  // One byte short of the 4096-byte header sector, the file cannot be opened.
  EXPECT_FALSE(CompoundFile(std::string_view(built.bytes).substr(0, 4095)).open());
}

struct Damage {
  const char* what;
  // Edits the sample's bytes in place; the BuiltCompound gives the sector numbers to aim at.
  std::function<void(std::string&, const BuiltCompound&)> damage;
  bool opens;          // open() still succeeds
  const char* stream;  // which then fails to read
};

// Every damage ends in a failure, and soon: a looping chain must not hang.
const Damage kDamages[] = {
    {"regular chain loops on one sector",
     [](std::string& f, const BuiltCompound& b) { put32(f, fat_entry(b.starts[0] + 4), b.starts[0] + 4); },
     true, "Workbook"},
    {"regular chain loops back to its start",
     [](std::string& f, const BuiltCompound& b) { put32(f, fat_entry(b.starts[0] + 9), b.starts[0]); }, true,
     "Workbook"},
    {"regular chain names a sector past the file",
     [](std::string& f, const BuiltCompound& b) { put32(f, fat_entry(b.starts[0] + 2), 100); }, true,
     "Workbook"},
    {"regular chain names a sector past its table",
     [](std::string& f, const BuiltCompound& b) { put32(f, fat_entry(b.starts[0] + 2), 0xFFFFFFF0); }, true,
     "Workbook"},
    {"regular chain ends early",
     [](std::string& f, const BuiltCompound& b) { put32(f, fat_entry(b.starts[0] + 8), kEndOfChain); }, true,
     "Workbook"},
    {"stream starts past the file",
     [](std::string& f, const BuiltCompound&) { put32(f, entry_start(1), 1000); }, true, "Workbook"},
    {"stream longer than its chain",
     [](std::string& f, const BuiltCompound&) { put32(f, entry_size(1), 5121); }, true, "Workbook"},
    {"stream longer than the file",
     [](std::string& f, const BuiltCompound&) { put32(f, entry_size(1), 0x7FFFFFFF); }, true, "Workbook"},
    {"file cut inside the stream", [](std::string& f, const BuiltCompound&) { f.resize(4000); }, true,
     "Workbook"},
    {"mini chain loops on one sector",
     [](std::string& f, const BuiltCompound& b) {
       // Small spans mini sectors 0 to 3, so a self-pointing entry loops inside its chain; the
       // container's one 512-byte sector holds 8 mini sectors, so 100 is past it, and the
       // 128-entry mini table has no entry 5000.
       put32(f, mini_fat_entry(b.starts[1] + 1), b.starts[1] + 1);
     },
     true, "Small"},
    {"mini chain names a sector past the container",
     [](std::string& f, const BuiltCompound& b) { put32(f, mini_fat_entry(b.starts[1] + 1), 100); }, true,
     "Small"},
    {"mini chain names a sector past its table",
     [](std::string& f, const BuiltCompound& b) { put32(f, mini_fat_entry(b.starts[1] + 1), 5000); }, true,
     "Small"},
    {"mini table's chain loops", [](std::string& f, const BuiltCompound&) { put32(f, fat_entry(2), 2); },
     true, "Small"},
    {"container's chain loops",
     [](std::string& f, const BuiltCompound& b) {
       // Sector 3 is the container's only sector, so pointing it at itself replaces the chain's
       // end with a loop.
       put32(f, fat_entry(b.container_start), b.container_start);
     },
     true, "Small"},
    {"root entry is no root", [](std::string& f, const BuiltCompound&) { f[entry_at(0) + 66] = 1; }, true,
     "Small"},
    {"directory chain loops", [](std::string& f, const BuiltCompound&) { put32(f, fat_entry(1), 1); }, false,
     ""},
    {"directory starts past the file", [](std::string& f, const BuiltCompound&) { put32(f, 48, 500); }, false,
     ""},
    {"FAT sector past the file", [](std::string& f, const BuiltCompound&) { put32(f, 76, 90); }, false, ""},
    {"FAT sector is a marker", [](std::string& f, const BuiltCompound&) { put32(f, 76, kEndOfChain); }, false,
     ""},
    {"more FAT sectors than the file holds", [](std::string& f, const BuiltCompound&) { put32(f, 44, 1000); },
     false, ""},
    {"FAT sectors beyond the header's list but no DIFAT",
     [](std::string& f, const BuiltCompound&) {
       // The appended zero sectors make room for 110 FAT sectors, one more than the 109 header
       // slots from offset 76, while offset 68 still says there is no DIFAT sector.
       f.append(110 * 512, '\0');
       put32(f, 44, 110);
     },
     false, ""},
    {"file shorter than its header", [](std::string& f, const BuiltCompound&) { f.resize(511); }, false, ""},
    {"signature", [](std::string& f, const BuiltCompound&) { f[7] = 0; }, false, ""},
    {"sector shift", [](std::string& f, const BuiltCompound&) { f[30] = 10; }, false, ""},
    {"mini sector shift", [](std::string& f, const BuiltCompound&) { f[32] = 7; }, false, ""},
};

// Lets gtest print a failing parameter by its description.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

class CompoundFileDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(CompoundFileDamage, Fails) {
  BuiltCompound built = sample();
  GetParam().damage(built.bytes, built);
  CompoundFile file(built.bytes);
  ASSERT_EQ(file.open(), GetParam().opens);
  // When open() fails as expected there is nothing to read.
  if (!GetParam().opens) return;
  std::string out;
  EXPECT_FALSE(file.read_stream(GetParam().stream, out));
}

INSTANTIATE_TEST_SUITE_P(Cases, CompoundFileDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                           std::string name;
                           // gtest accepts only letters, digits and underscores in names, so each
                           // description keeps its letters and digits: "FAT sector is a marker"
                           // becomes FATsectorisamarker, still distinct from the others.
                           for (const char* c = info.param.what; *c != '\0'; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
}  // namespace pagloom::xls_reader
