#include "app/job_locks.h"

namespace pagloom {

std::vector<const char*> JobLocks::locked_controls(JobKind /*kind*/) {
  // Every job: the commands that start a job, the template commands, which
  // load, replace or ask about the template, and saving the converted links,
  // which reads the lists a conversion fills and asks for a file. A question
  // or a file dialog is modal: opened from a click that runs during one of
  // the job's requests, it would hold the job beneath it until closed.
  return {"按钮1",   "按钮更新页面", "按钮7", "按钮8", "按钮重试", "按钮9",
          "列表框1", "按钮4",        "按钮6", "按钮3", "按钮10"};
}

QString JobLocks::reason(JobKind kind) {
  switch (kind) {
    case JobKind::kGeneration:
      return QStringLiteral("正在生成页面，生成结束或停止后才能使用");
    case JobKind::kConversion:
      return QStringLiteral("正在转换链接，转换结束后才能使用");
    case JobKind::kImport:
      return QStringLiteral("正在导入链接文件，导入结束后才能使用");
  }
  return {};
}

void JobLocks::lock(JobKind kind) {
  unlock();
  const QString why = reason(kind);
  for (const char* name : locked_controls(kind)) {
    auto* control = window_.findChild<QWidget*>(QString::fromUtf8(name));
    if (!control) continue;
    locked_.push_back({control, control->isEnabled(), control->toolTip()});
    control->setEnabled(false);
    control->setToolTip(why);
  }
}

void JobLocks::unlock() {
  for (const Locked& l : locked_) {
    if (!l.control) continue;
    l.control->setEnabled(l.was_enabled);
    l.control->setToolTip(l.tooltip);
  }
  locked_.clear();
}

}  // namespace pagloom
