/*
 * Keeps the flag that decides which events the program's waits run, and waits out a time in a
 * nested event loop that a single-shot timer ends.
 */
#include "qt/event_wait.h"

#include <QElapsedTimer>
#include <QTimer>

namespace pagloom {

namespace {
bool waits_take_input = false;
}  // namespace

void set_waits_take_input(bool take) { waits_take_input = take; }

QEventLoop::ProcessEventsFlags wait_events() {
  return waits_take_input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}

void wait_in_event_loop(int ms, QEventLoop::ProcessEventsFlags events) {
  if (ms <= 0) return;
  QElapsedTimer elapsed;
  elapsed.start();
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  while (elapsed.elapsed() <= ms) {
    // The timer gets the time still left plus 1 ms: after 30 of 50 ms it runs 21 ms, so it ends
    // just past `ms` and the loop condition then fails.
    timer.start(static_cast<int>(ms - elapsed.elapsed()) + 1);
    loop.exec(events);
  }
}

}  // namespace pagloom
