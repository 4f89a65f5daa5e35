#include "qt/run_folder.h"

#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

// Set by the build from the install layout (GNUInstallDirs).
#ifndef PAGLOOM_BIN_TO_DATA
#define PAGLOOM_BIN_TO_DATA "../share/pagloom"
#endif

namespace pagloom {
namespace {

const QString kStore = QStringLiteral("单页生成");

bool writable_folder(const QString& path) {
  return QFileInfo(path).isDir() && ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

// Copies the tree under `from` into `to` (made here); every copy is left
// writable by its owner, as the installed files are not always.
bool copy_tree(const QString& from, const QString& to) {
  if (!QDir().mkpath(to)) return false;
  const QDir source_root(from);
  QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString source = it.next();
    const QString target = to + QLatin1Char('/') + source_root.relativeFilePath(source);
    if (it.fileInfo().isDir()) {
      if (!QDir().mkpath(target)) return false;
      continue;
    }
    if (!QFile::copy(source, target)) return false;
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner);
  }
  return true;
}

}  // namespace

QString installed_data_folder(const QString& program_dir) {
  return QDir::cleanPath(program_dir + QLatin1Char('/') + QStringLiteral(PAGLOOM_BIN_TO_DATA));
}

QString data_home_from_environment() {
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  if (QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
  return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share"));
}

RunFolder choose_run_folder(const QString& program_dir, const QString& data_home) {
  const QString own = QDir::cleanPath(QDir(program_dir).absolutePath());
  if (writable_folder(own + QLatin1Char('/') + kStore)) return {own, true, {}};

  RunFolder run{QDir::cleanPath(QDir(data_home).absolutePath() + QStringLiteral("/pagloom")), false, {}};
  const QString store = run.path + QLatin1Char('/') + kStore;
  if (QFileInfo::exists(store)) return run;

  QString sample;
  for (const QString& candidate :
       {installed_data_folder(own) + QLatin1Char('/') + kStore, own + QLatin1Char('/') + kStore}) {
    if (QFileInfo(candidate).isDir()) {
      sample = candidate;
      break;
    }
  }
  if (!QDir().mkpath(run.path)) {
    run.note = QStringLiteral("无法建立数据目录 %1").arg(run.path);
    return run;
  }
  // Made under a name of its own, so that a second program starting at the
  // same time, or an interrupted copy, never leaves a half-filled store.
  const QString partial =
      run.path + QStringLiteral("/.%1-%2").arg(kStore, QUuid::createUuid().toString(QUuid::Id128));
  const bool copied =
      sample.isEmpty() ? QDir().mkpath(partial + QStringLiteral("/模板")) : copy_tree(sample, partial);
  if (!copied || !QDir().rename(partial, store)) {
    QDir(partial).removeRecursively();
    if (QFileInfo::exists(store)) return run;  // the other program's copy won
    run.note = QStringLiteral("无法在数据目录 %1 里建立“%2”").arg(run.path, kStore);
    return run;
  }
  run.note = sample.isEmpty() ? QStringLiteral("已建立数据目录 %1（没有找到示例模板）").arg(run.path)
                              : QStringLiteral("已建立数据目录 %1，示例模板复制自 %2").arg(run.path, sample);
  return run;
}

}  // namespace pagloom
