// Where the program keeps its templates: its own folder when portable, else
// the user's data folder seeded from the install tree; and where it finds its
// workbook reader. Each case lays out a program tree in a temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "qt/freexl_spreadsheet.h"
#include "qt/run_folder.h"

namespace pagloom::testing {
namespace {

// The sample's path relative to a store; the same path is used under the program folder, the
// install tree and the data folder.
const QString kSampleFile = QStringLiteral("单页生成/模板/高贵大气/模板文件.htm");
// These bytes are compared byte for byte with every copy the tests read back.
const QByteArray kSampleBytes = "<html>[#\xC9\xCC\xC6\xB7\xD1\xAD\xBB\xB7\xBF\xAA\xCA\xBC#]</html>";

// Makes the parent folders, writes the bytes, and sets `mode` only when one is given; an empty
// mode keeps the permissions the file was created with.
void write_file(const QString& path, const QByteArray& bytes, QFile::Permissions mode = {}) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
  file.close();
  if (mode) QFile::setPermissions(path, mode);
}

// Returns "<missing>" when the file cannot be opened, so a comparison with the expected bytes
// fails and shows why.
QByteArray read_file(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// root/usr/bin (the program's folder), root/usr/share/pagloom, root/home.
class RunFolderTest : public ::testing::Test {
 protected:
  // Only the program folder is made here; each test makes the install tree or home entries it
  // needs.
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    ASSERT_TRUE(QDir().mkpath(bin_));
  }
  // The sample as a package installs it: read-only files.
  void install_sample() {
    // The owner and group may only read the installed file, so a seeded copy must be given owner
    // write on its own (checked in FirstStartSeedsTheDataFolderFromTheInstallTree).
    write_file(share_ + QLatin1Char('/') + kSampleFile, kSampleBytes, QFile::ReadOwner | QFile::ReadGroup);
  }
  // Lists hidden entries too, so a dot-named temporary folder left by seeding would show up in the
  // list.
  [[nodiscard]] QStringList leftovers() const {
    return QDir(data_folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  // root_ is declared before the path strings because members are initialised in declaration
  // order, and each of those strings reads root_.path().
  QTemporaryDir root_;
  QString bin_ = root_.path() + QStringLiteral("/usr/bin");
  QString share_ = root_.path() + QStringLiteral("/usr/share/pagloom");
  QString home_ = root_.path() + QStringLiteral("/home/.local/share");
  QString data_folder_ = home_ + QStringLiteral("/pagloom");
};

// A writable store beside the program wins even though an installed sample also exists. The data
// folder is never created.
TEST_F(RunFolderTest, WritableStoreBesideTheProgramIsUsedInPlace) {
  write_file(bin_ + QLatin1Char('/') + kSampleFile, kSampleBytes);
  install_sample();
  const RunFolder run = choose_run_folder(bin_, home_);
  EXPECT_EQ(run.path, bin_);
  EXPECT_TRUE(run.portable);
  EXPECT_TRUE(run.note.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(data_folder_)) << "a portable start touches no data folder";
}

TEST_F(RunFolderTest, FirstStartSeedsTheDataFolderFromTheInstallTree) {
  install_sample();
  // A trailing slash on the program folder does not change the choice. The note names the data
  // folder the user will find the templates in.
  const RunFolder run = choose_run_folder(bin_ + QStringLiteral("/"), home_);
  EXPECT_EQ(run.path, data_folder_);
  EXPECT_FALSE(run.portable);
  EXPECT_TRUE(run.note.contains(data_folder_)) << run.note.toStdString();
  const QString copy = data_folder_ + QLatin1Char('/') + kSampleFile;
  EXPECT_EQ(read_file(copy), kSampleBytes);
  EXPECT_TRUE(QFileInfo(copy).permissions() & QFile::WriteOwner) << "the user edits the copy";
  EXPECT_EQ(leftovers(), QStringList{QStringLiteral("单页生成")}) << "no temporary folder is left";
}

TEST_F(RunFolderTest, LaterStartsLeaveTheUsersFolderAlone) {
  // The first start seeds the data folder; its result is not needed here.
  install_sample();
  (void)choose_run_folder(bin_, home_);
  // The user removes the sample and keeps a template of their own.
  ASSERT_TRUE(QDir(data_folder_ + QStringLiteral("/单页生成/模板/高贵大气")).removeRecursively());
  write_file(data_folder_ + QStringLiteral("/单页生成/模板/mine/模板文件.htm"), "mine");

  // The data folder already exists, so the second start seeds nothing. The user's own template
  // stays as written, and the note stays empty.
  const RunFolder run = choose_run_folder(bin_, home_);
  EXPECT_EQ(run.path, data_folder_);
  EXPECT_TRUE(run.note.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(data_folder_ + QLatin1Char('/') + kSampleFile)) << "not seeded again";
  EXPECT_EQ(read_file(data_folder_ + QStringLiteral("/单页生成/模板/mine/模板文件.htm")), "mine");
}

TEST_F(RunFolderTest, InterruptedSeedingIsRedoneWhole) {
  install_sample();
  // What a first start killed halfway through the copy leaves behind.
  write_file(data_folder_ + QStringLiteral("/.单页生成-0123/模板/高贵大气/模板文件.htm"), "<ht");
  const RunFolder run = choose_run_folder(bin_, home_);
  EXPECT_EQ(read_file(run.path + QLatin1Char('/') + kSampleFile), kSampleBytes);
}

TEST_F(RunFolderTest, ReadOnlyStoreBesideTheProgramSeedsTheDataFolder) {
  // As root the cleared write bit would not stop writes, so the read-only case cannot be set up.
  if (geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  write_file(bin_ + QLatin1Char('/') + kSampleFile, kSampleBytes);
  // Without write permission on the store, a store beside the program does not count. Write
  // permission is given back before the checks, so the temporary tree can still be removed.
  QFile::setPermissions(bin_ + QStringLiteral("/单页生成"), QFile::ReadOwner | QFile::ExeOwner);
  const RunFolder run = choose_run_folder(bin_, home_);
  QFile::setPermissions(bin_ + QStringLiteral("/单页生成"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(run.path, data_folder_);
  EXPECT_EQ(read_file(data_folder_ + QLatin1Char('/') + kSampleFile), kSampleBytes);
}

TEST_F(RunFolderTest, WithoutASampleAnEmptyStoreIsMadeAndSaid) {
  // With no sample in either place, the template folder is still made so saving works, and the
  // note says no sample was found.
  const RunFolder run = choose_run_folder(bin_, home_);
  EXPECT_TRUE(QFileInfo(data_folder_ + QStringLiteral("/单页生成/模板")).isDir())
      << "saving a template works";
  EXPECT_TRUE(run.note.contains(QStringLiteral("没有找到示例模板"))) << run.note.toStdString();
}

TEST_F(RunFolderTest, UnusableDataFolderIsSaidAndNamed) {
  install_sample();
  // A file where the data home should be makes the data folder impossible to create. The path is
  // still the data folder, and the note begins with the message and that folder.
  write_file(home_, "a file where the folder should be");
  const RunFolder run = choose_run_folder(bin_, home_);
  EXPECT_EQ(run.path, data_folder_);
  EXPECT_TRUE(run.note.startsWith(QStringLiteral("无法建立数据目录 ") + data_folder_))
      << run.note.toStdString();
}

TEST(DataHome, FollowsXdgDataHomeWhenAbsolute) {
  // Both variables are saved and put back at the end; isNull tells an unset variable from an empty
  // one, so an unset one is unset again.
  const QByteArray saved_xdg = qgetenv("XDG_DATA_HOME");
  const QByteArray saved_home = qgetenv("HOME");
  // A fixed HOME makes the fallback path known for every case below.
  qputenv("HOME", "/home/someone");
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* expected;
  };
  // Unset, empty and relative values all fall back to HOME/.local/share; an absolute value is used
  // with its trailing slash dropped.
  const Case cases[] = {
      {nullptr, "/home/someone/.local/share"},
      {"", "/home/someone/.local/share"},
      {"relative/data", "/home/someone/.local/share"},  // not absolute: ignored
      {"/srv/data/", "/srv/data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    if (c.xdg) {
      qputenv("XDG_DATA_HOME", c.xdg);
    } else {
      qunsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(data_home_from_environment(), QString::fromUtf8(c.expected));
  }
  qputenv("HOME", saved_home);
  if (saved_xdg.isNull()) {
    qunsetenv("XDG_DATA_HOME");
  } else {
    qputenv("XDG_DATA_HOME", saved_xdg);
  }
}

TEST(XlsReaderLookup, BesideTheProgramFirstThenTheInstallTree) {
  QTemporaryDir root;
  const QString bin = root.path() + QStringLiteral("/opt/x/bin");
  // The installed reader sits at ../libexec/pagloom relative to the program folder.
  const QString libexec = root.path() + QStringLiteral("/opt/x/libexec/pagloom/pagloom-xls-reader");
  write_file(libexec, "#!/bin/sh\n", QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_EQ(FreexlSpreadsheet::default_reader(bin), libexec);

  const QString beside = bin + QStringLiteral("/pagloom-xls-reader");
  // A reader beside the program is preferred only once it has execute permission; until then the
  // installed one is returned.
  write_file(beside, "not executable");
  EXPECT_EQ(FreexlSpreadsheet::default_reader(bin), libexec) << "a file that cannot run is passed over";
  QFile::setPermissions(beside, QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_EQ(FreexlSpreadsheet::default_reader(bin), beside);
}

}  // namespace
}  // namespace pagloom::testing
