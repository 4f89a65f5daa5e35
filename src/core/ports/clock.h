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
  // sleep() waits as long, a pause inside a step: the window stays alive (it
  // repaints, its timers run), and a click runs meanwhile only while a job is
  // under way, whose locks keep every command that could disturb it
  // disabled; otherwise it waits until the sleep is over. The requests of
  // Http and the reader of Spreadsheet wait the same way.
  virtual void delay(int ms) = 0;
  virtual void sleep(int ms) = 0;
  // Milliseconds on a clock that only moves forward, from an arbitrary start:
  // for waits that must end after a time however long each step takes.
  [[nodiscard]] virtual long long tick_ms() const = 0;
  // The wall clock in the local time zone, to the minute: when a page is made.
  [[nodiscard]] virtual LocalTime local_time() const = 0;
};

}  // namespace pagloom
