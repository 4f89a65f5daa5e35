// What a job locks in the window: the controls whose commands would start
// another job or change the job's inputs, lists or files are disabled while
// it runs, with a tooltip saying why, and given back as they were when it
// ends. The stop button and everything else stay usable.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "ports/jobs.h"

namespace pagloom {

class JobLocks final {
 public:
  explicit JobLocks(QWidget& window) : window_(window) {}

  // The objectNames (UTF-8) of the controls a job of `kind` locks.
  [[nodiscard]] static std::vector<const char*> locked_controls(JobKind kind);
  // The tooltip a locked control shows while a job of `kind` runs.
  [[nodiscard]] static QString reason(JobKind kind);

  void lock(JobKind kind);
  void unlock();

 private:
  struct Locked {
    QPointer<QWidget> control;
    bool was_enabled;
    QString tooltip;
  };
  QWidget& window_;
  std::vector<Locked> locked_;
};

}  // namespace pagloom
