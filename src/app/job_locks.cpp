/*
 * Disables the listed controls while a job runs, shows the reason as their tooltip, and restores
 * each one's enabled state and tooltip afterwards.
 */
#include "app/job_locks.h"

#include "qt/window_ui.h"

namespace pagloom {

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
  // Unlocking first means a repeated lock records the controls' real prior state, not the locked
  // one.
  unlock();
  const QString why = reason(kind);
  for (const AnyControl role : kLocked) {
    QWidget* control = ui_.widget(role.id);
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
