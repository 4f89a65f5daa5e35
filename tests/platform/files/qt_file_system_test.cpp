// QtFileSystem on a real disk: the name check against the platform's GBK
// decoder (and the unit tests' fake, which must judge every name alike), and
// writes that never leave a partial file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "fakes/fake_file_system.h"
#include "fakes/fake_http.h"
#include "fakes/fake_spreadsheet.h"
#include "fakes/fake_text_codec.h"
#include "fakes/fake_ui.h"
#include "ports/context.h"
#include "ports/controls.h"
#include "qt/gbk.h"
#include "qt/qt_file_system.h"
#include "templates/template_commands.h"

namespace pagloom::testing {
namespace {

std::string gbk(const char* utf8) { return to_gbk(QString::fromUtf8(utf8)); }

TEST(SafeName, QtAndFakeJudgeTheTableAlike) {
  struct Case {
    std::string name;
    bool safe;
  };
  const Case cases[] = {
      {gbk("高贵大气"), true},
      {gbk("新模板 2"), true},
      {"\xB1\x5C", true},  // trail byte 0x5C: one character, no separator
      {"\x80", true},      // the euro sign
      {"\xFF", true},      // one private-use character
      {"...", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"a\\b", false},
      {"\x80/..", false},  // "€" then a separator: 0x80 takes no trail byte
      {"\x80\\x", false},
      {"\xD2/..", false},   // invalid pair: U+FFFD, then "/" read again
      {"\xD2\x7F", false},  // 0x7F is no trail byte
      {"..\x81", false},    // a lead byte at the end would swallow the next separator
      {gbk("好") + "\xFE", false},
      {std::string("a\0b", 3), false},
      {"a\x01", false},
      {"a\tb", false},
      {"\x7F", false},
  };
  QtFileSystem qt;
  FakeFileSystem fake;
  for (const Case& c : cases) {
    SCOPED_TRACE(from_gbk(c.name).toStdString());
    EXPECT_EQ(qt.is_safe_name(c.name), c.safe);
    EXPECT_EQ(fake.is_safe_name(c.name), c.safe);
  }
}

TEST(SafeName, QtAndFakeAgreeOnEveryNameOfUpToTwoBytes) {
  QtFileSystem qt;
  FakeFileSystem fake;
  int disagreements = 0;
  for (int a = 0; a < 256; ++a) {
    for (int b = -1; b < 256; ++b) {
      std::string name(1, static_cast<char>(a));
      if (b >= 0) name.push_back(static_cast<char>(b));
      if (qt.is_safe_name(name) != fake.is_safe_name(name) && ++disagreements <= 5)
        ADD_FAILURE() << "bytes " << a << " " << b << ": Qt " << qt.is_safe_name(name);
    }
  }
  EXPECT_EQ(disagreements, 0);
}

class QtFileSystemWrite : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  Text path(const char* name) const { return to_gbk(dir.filePath(QString::fromUtf8(name))); }
  QByteArray content(const char* name) const {
    QFile file(dir.filePath(QString::fromUtf8(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  QStringList entries() const {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  QTemporaryDir dir;
  QtFileSystem files;
};

TEST_F(QtFileSystemWrite, ReplacesTheWholeContent) {
  ASSERT_TRUE(files.write(path("模板文件.htm"), Bytes(5000, 'o')));
  ASSERT_TRUE(files.write(path("模板文件.htm"), Bytes(3, 'n')));
  EXPECT_EQ(content("模板文件.htm"), "nnn");
  EXPECT_EQ(entries(), QStringList{QStringLiteral("模板文件.htm")});
  // Nothing is written where a folder stands, or into a missing folder.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
  EXPECT_FALSE(files.write(path("folder"), Bytes(3, 'n')));
  EXPECT_FALSE(files.write(path("missing/模板文件.htm"), Bytes(3, 'n')));
}

// A write that runs out of room keeps the old file byte for byte and leaves
// no partial file. The file-size limit stands in for a full disk: it holds
// for root too, and a write past it fails with EFBIG once SIGXFSZ is ignored.
TEST_F(QtFileSystemWrite, AFailedWriteKeepsTheOldFile) {
  const QByteArray old(6000, 'o');
  ASSERT_TRUE(files.write(path("模板文件.htm"), Bytes(old.begin(), old.end())));

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 8192;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = files.write(path("模板文件.htm"), Bytes(20000, 'n'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, saved_handler);

  EXPECT_FALSE(written);
  EXPECT_EQ(content("模板文件.htm"), old);
  EXPECT_EQ(entries(), QStringList{QStringLiteral("模板文件.htm")});
}

// A real file system with no room left: a tmpfs of its own, filled to the
// last block. Small writes matter most here, since they only reach the disk
// when Qt flushes its buffer. Mounting needs root; elsewhere the tests skip.
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const QByteArray where = QFile::encodeName(dir.path());
    if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    mounted = true;
  }
  void TearDown() override {
    if (mounted) ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
  }

  Text path(const char* name) const { return to_gbk(dir.filePath(QString::fromUtf8(name))); }
  QByteArray content(const char* name) const {
    QFile file(dir.filePath(QString::fromUtf8(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  QStringList entries(const QString& folder = {}) const {
    return QDir(folder.isEmpty() ? dir.path() : folder)
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  // Grows a filler file until the disk refuses a byte more.
  void fill() {
    const QByteArray name = QFile::encodeName(dir.filePath(QStringLiteral("filler")));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    std::size_t chunk = block.size();
    while (chunk > 0) {
      if (::write(fd, block.data(), chunk) < 0) chunk /= 2;
    }
    ::close(fd);
  }
  void make_room() { QFile::remove(dir.filePath(QStringLiteral("filler"))); }

  QTemporaryDir dir;
  bool mounted = false;
  QtFileSystem files;
};

TEST_F(FullDisk, AWriteOfAnySizeFailsAndKeepsTheOldFile) {
  const QByteArray old(6000, 'o');
  ASSERT_TRUE(files.write(path("模板文件.htm"), Bytes(old.begin(), old.end())));
  const QStringList before = {QStringLiteral("filler"), QStringLiteral("模板文件.htm")};
  for (const std::size_t size :
       {std::size_t{1}, std::size_t{2765}, std::size_t{16384}, std::size_t{1} << 20}) {
    SCOPED_TRACE(size);
    fill();  // again: a write that wrongly went through may have freed room
    EXPECT_FALSE(files.write(path("模板文件.htm"), Bytes(size, 'n')));
    EXPECT_EQ(content("模板文件.htm"), old);
    EXPECT_EQ(entries(), before);  // no temporary file left behind
    EXPECT_FALSE(files.write(path("新页面.htm"), Bytes(size, 'n')));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("新页面.htm"))));
  }
  // The same writes succeed once there is room: the disk, not the sizes,
  // refused them.
  make_room();
  ASSERT_TRUE(files.write(path("模板文件.htm"), Bytes(std::size_t{1} << 20, 'n')));
  EXPECT_EQ(content("模板文件.htm"), QByteArray(1 << 20, 'n'));
}

// Saving a template onto the full disk says it failed and keeps the old one.
TEST_F(FullDisk, SavingATemplateReportsTheFailure) {
  FakeUi ui;
  FakeHttp http;
  FakeSpreadsheet spreadsheet;
  FakeTextCodec codec;
  Context ctx{ui, ui, ui, files, http, spreadsheet, codec, {}, to_gbk(dir.path()), {}};
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("单页生成/模板/默认")));
  const QString folder = dir.filePath(QStringLiteral("单页生成/模板/默认"));
  const Text old = gbk("<html>[#商品循环开始#]<p>[#商品标题#]</p>[#商品循环结束#]</html>");
  ASSERT_TRUE(files.write(to_gbk(folder + QStringLiteral("/模板文件.htm")), text_to_bytes(old)));
  fill();

  ui.set_text(kTemplateNameBox, gbk("默认"));
  ui.set_text(kHeadBox, std::string(2700, 'h'));
  ui.set_text(kLoopBox, "<p>[#商品标题#]</p>");
  ui.set_text(kTailBox, "</html>");
  ui.choices = {0};  // replace the template of that name
  save_template(ctx);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0], gbk("保存模板成功"));
  QFile file(folder + QStringLiteral("/模板文件.htm"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), old);
  EXPECT_EQ(entries(folder), QStringList{QStringLiteral("模板文件.htm")});
}

}  // namespace
}  // namespace pagloom::testing
