// What a job locks in the window: the controls whose commands would start
// another job or change the job's inputs, lists or files are disabled while
// it runs, with a tooltip saying why, and given back as they were when it
// ends. The stop button and everything else stay usable.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "ports/controls.h"
#include "ports/jobs.h"

namespace pagloom {

class WindowUi;

class JobLocks final {
 public:
  explicit JobLocks(const WindowUi& ui) : ui_(ui) {}

  // The controls every job locks: the commands that start a job, the
  // template commands, which load, replace or ask about the template, and
  // saving the converted links, which reads the lists a conversion fills and
  // asks for a file. A question or a file dialog is modal: opened from a
  // click that runs during one of the job's requests, it would hold the job
  // beneath it until closed.
  static constexpr std::array<AnyControl, 11> kLocked = {
      kStartButton,       kRefreshPagesButton, kConvertSingleButton, kConvertBatchButton,
      kRetryButton,       kImportLinksButton,  kTemplateList,        kReloadTemplateButton,
      kNewTemplateButton, kSaveTemplateButton, kSaveLinksButton};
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
  const WindowUi& ui_;
  std::vector<Locked> locked_;
};

}  // namespace pagloom
