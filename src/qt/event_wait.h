// The program's waits: a request, a pause inside a job's step, the workbook
// reader. Each runs the window's event loop, so the window repaints and its
// timers run meanwhile. Whether a wait also takes the user's clicks and keys
// depends on what is under way:
// - while a job runs, its locks keep disabled every command that could
//   disturb it, so a click runs at once: 按钮停止 is taken within a timer
//   tick even in the middle of a slow request;
// - outside a job a wait holds the user's input until it ends, because the
//   command waiting may not expect another to run in its middle.
#pragma once

#include <QEventLoop>

namespace pagloom {

// Set by the window when a job begins and when it ends.
void set_waits_take_input(bool take);

// The events a wait runs now: every event during a job, all but the user's
// input otherwise.
[[nodiscard]] QEventLoop::ProcessEventsFlags wait_events();

// Waits `ms` milliseconds in an event loop running `events`. The loop may end
// early (an application quit ends every loop), so it waits again until the
// time has really passed. 0 or less returns at once.
void wait_in_event_loop(int ms, QEventLoop::ProcessEventsFlags events);

}  // namespace pagloom
