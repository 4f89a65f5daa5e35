// The waits and the time as the commands see them. A wait is where the
// window's own events run (a click on the stop button, a repaint), so the
// window implements this port; tests drive a fake clock.
#pragma once

#include "ports/local_time.h"

namespace pagloom {

class Clock {
 public:
  virtual ~Clock() = default;

  // delay() keeps the window responsive (a click runs before it returns) and
  // returns once more than `ms` have passed; 0 or less returns at once.
  // sleep() waits as long and runs no other command meanwhile, yet the window
  // stays alive: it repaints and its timers run, and a click waits until the
  // sleep is over.
  virtual void delay(int ms) = 0;
  virtual void sleep(int ms) = 0;
  // Runs the window's pending events once, clicks included, and returns at
  // once: a job calls it between requests that have no pause between them,
  // so that its stop button can act there.
  virtual void run_pending() = 0;
  // Milliseconds on a clock that only moves forward, from an arbitrary start:
  // for waits that must end after a time however long each step takes.
  [[nodiscard]] virtual long long tick_ms() const = 0;
  // The wall clock in the local time zone, to the minute: when a page is made.
  [[nodiscard]] virtual LocalTime local_time() const = 0;
};

}  // namespace pagloom
