/*
 * Runs the external reader as a child process under a memory limit, no core file and a wall-time
 * deadline, collects its standard output in an event loop, and decodes it into sheet records.
 * read_sheet turns each cell from UTF-8 into GBK, counting cells that lose characters, and maps
 * the reader's statuses onto SheetRecords statuses; every other failure leaves Unreadable.
 */
#include "qt/freexl_spreadsheet.h"

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>

#include "qt/event_wait.h"
#include "qt/gbk.h"
#include "qt/qt_file_system.h"
#include "xls_reader/xls_wire.h"

// Set by the build from the install layout (GNUInstallDirs).
#ifndef PAGLOOM_BIN_TO_LIBEXEC
#define PAGLOOM_BIN_TO_LIBEXEC "../libexec/pagloom"
#endif

namespace pagloom {
namespace {

using Status = SheetRecords::Status;

// Runs the reader and collects its standard output; nullopt when it does
// not exit normally with code 0 within the time limit, or writes more than a
// stream may hold.
std::optional<QByteArray> run_reader(const QString& reader, const QStringList& arguments,
                                     const XlsReaderLimits& limits) {
  QProcess process;
  process.setProgram(reader);
  process.setArguments(arguments);
  // Input and error go to the null device: the child never waits for input, and only standard
  // output is collected.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  const rlim_t address_space = static_cast<rlim_t>(limits.address_space);
  // Runs in the child between fork and exec: async-signal-safe calls only.
  process.setChildProcessModifier([address_space] {
    // The soft and hard limits are the same, so the child cannot raise its own limit.
    const rlimit memory{address_space, address_space};
    setrlimit(RLIMIT_AS, &memory);
    const rlimit no_core{0, 0};  // a crash should not leave a core file
    setrlimit(RLIMIT_CORE, &no_core);
  });

  // The child is awaited in an event loop, so that the window repaints
  // meanwhile and, during a job, takes a click (qt/event_wait.h).
  QByteArray out;
  bool too_much = false;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
    out += process.readAllStandardOutput();
    // Collection stops as soon as the output passes the stream limit, without waiting for the
    // child to exit.
    if (static_cast<std::size_t>(out.size()) > xls_wire::kMaxStreamBytes) {
      too_much = true;
      loop.quit();
    }
  });
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  // Only FailedToStart ends the wait here, since a process that never started sends no finished.
  QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) loop.quit();
  });
  // Kills a child still running or writing too much and waits for it, so none outlives this call.
  const auto stop = [&process] {
    process.kill();
    process.waitForFinished(-1);
    return std::nullopt;
  };
  // A time limit of 0 or less becomes 1 ms, so the timer always gets a positive interval.
  deadline.start(static_cast<int>(std::max<qint64>(1, limits.time.count())));
  process.start();
  // A start that failed at once leaves NotRunning, and the loop is skipped.
  if (process.state() != QProcess::NotRunning) loop.exec(wait_events());
  // A child still running after the loop has passed the deadline.
  if (too_much || process.state() != QProcess::NotRunning) return stop();
  if (process.error() == QProcess::FailedToStart) return std::nullopt;
  // Output written after the last readyRead is still buffered once the child has finished.
  out += process.readAllStandardOutput();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
  if (static_cast<std::size_t>(out.size()) > xls_wire::kMaxStreamBytes) return std::nullopt;
  return out;
}

bool is_ascii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

Status status_of(xls_wire::Status status) {
  switch (status) {
    case xls_wire::Status::Ok:
      return Status::Ok;
    case xls_wire::Status::CannotOpen:
      return Status::CannotOpen;
    case xls_wire::Status::NoSuchSheet:
      return Status::NoSuchSheet;
    case xls_wire::Status::Unreadable:
      break;
  }
  return Status::Unreadable;
}

}  // namespace

FreexlSpreadsheet::FreexlSpreadsheet(QString reader, XlsReaderLimits limits)
    : reader_(reader.isEmpty() ? default_reader(QCoreApplication::applicationDirPath()) : std::move(reader)),
      limits_(limits) {}

QString FreexlSpreadsheet::default_reader(const QString& program_dir) {
  const QString name = QStringLiteral("pagloom-xls-reader");
  const QString beside = QDir(program_dir).filePath(name);
  if (QFileInfo(beside).isExecutable()) return beside;
  return QDir::cleanPath(program_dir + QLatin1Char('/') + QStringLiteral(PAGLOOM_BIN_TO_LIBEXEC) +
                         QLatin1Char('/') + name);
}

SheetRecords FreexlSpreadsheet::read_sheet(const Text& path, const std::string& sheet) const {
  SheetRecords out;
  out.status = Status::CannotOpen;
  // An empty path is CannotOpen without starting the reader; every early return below it gives
  // Unreadable.
  if (path.empty()) return out;
  out.status = Status::Unreadable;

  const std::optional<QByteArray> stream =
      run_reader(reader_, {QtFileSystem::native_path(path), from_gbk(sheet)}, limits_);
  if (!stream) return out;
  std::optional<xls_wire::Sheet> decoded =
      xls_wire::decode_sheet_stream(std::string_view(stream->constData(), stream->size()));
  if (!decoded) return out;
  if (decoded->status != xls_wire::Status::Ok) {
    out.status = status_of(decoded->status);
    return out;
  }

  // Cell texts arrive as UTF-8; anything else is a broken stream.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  std::vector<std::vector<Text>> records;
  records.reserve(decoded->records.size());
  int lossy = 0;
  for (auto& cells : decoded->records) {
    std::vector<Text> record;
    record.reserve(cells.size());
    for (std::string& cell : cells) {
      // ASCII is the same bytes in UTF-8 and GBK, so such a cell is kept as it is.
      if (is_ascii(cell)) {
        record.push_back(std::move(cell));
        continue;
      }
      const QString text = utf8(QByteArrayView(cell.data(), static_cast<qsizetype>(cell.size())));
      // One cell of invalid UTF-8 makes the whole sheet Unreadable, dropping the records already
      // converted.
      if (utf8.hasError()) return out;
      if (auto exact = to_gbk_exact(text)) {
        record.push_back(std::move(*exact));
      } else {
        // Each character GBK cannot hold becomes "?", and the cell adds 1 to lossy however many it
        // had.
        record.push_back(to_gbk(text));
        ++lossy;
      }
    }
    records.push_back(std::move(record));
  }
  out.records = std::move(records);
  out.lossy_cells = lossy;
  out.status = Status::Ok;
  return out;
}

}  // namespace pagloom
