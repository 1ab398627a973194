/*
 * Paints the clock line on row 25: the current time and, while callTimerShown is set, the call's
 * elapsed time with the H hint to its right.
 */
#include "modem/timer_event.h"

#include "screen/services.h"
#include "shell/app.h"

std::string ELAPSEDT(std::string_view start, std::string_view now) {
  std::int32_t s = ClockToSeconds(now) - ClockToSeconds(start);
  // A call running past midnight, say 23:59:50 to 00:00:10, gives -86380; adding a day makes it 20
  // seconds.
  if (s < 0) s += 86400;
  return SecondsToClock(s);
}

void TimerEvent(App& app) {
  Terminal& term = app.platform.terminal;
  const bool mono = app.state.monochrome;
  auto attr = [mono](int fg, int bg) { return mono ? std::uint8_t{7} : MakeAttr(fg, bg); };
  const std::string now = app.platform.clock.TimeText();
  term.ClearDirect();
  if (app.dial.callTimerShown) {
    term.WriteDirect(25, 2, " Elapsed Time:  ", attr(14, 0));
    term.WriteDirect(25, 18, ELAPSEDT(app.dial.callStartTime, now) + " ", attr(15, 0));
    term.WriteDirect(25, 56, " H ", attr(11, 0));
    term.WriteDirect(25, 59, "- Force Modem Hangup ", attr(15, 0));
  }
  term.WriteDirect(25, 27, " Current Time:  ", attr(14, 0));
  term.WriteDirect(25, 43, now + " ", attr(15, 0));
}
