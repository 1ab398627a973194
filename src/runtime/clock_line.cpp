/*
 * Reads the clock once, so the elapsed and current times painted on the row agree to the second.
 */
#include "runtime/clock_line.h"

#include "platform/clock.h"
#include "runtime/app.h"
#include "screen/clock_text.h"

void PaintClockLine(App& app) {
  Terminal& term = app.platform.terminal;
  const bool mono = app.options.monochrome;
  auto attr = [mono](int fg, int bg) { return mono ? std::uint8_t{kWhite} : MakeAttr(fg, bg); };
  const std::string now = app.platform.clock.TimeText();
  term.ClearDirect();
  if (app.dial.callTimerShown) {
    term.WriteDirect(25, 2, " Elapsed Time:  ", attr(kYellow, kBlack));
    // A call begun at 23:59:50 shows 00:00:15 at 00:00:05. Time and blank fill columns 18 to 26,
    // right up to the next label at 27.
    term.WriteDirect(25, 18, ElapsedClockTime(app.dial.callStartTime, now) + " ",
                     attr(kBrightWhite, kBlack));
    term.WriteDirect(25, 56, " H ", attr(kLightCyan, kBlack));
    term.WriteDirect(25, 59, "- Force Modem Hangup ", attr(kBrightWhite, kBlack));
  }
  term.WriteDirect(25, 27, " Current Time:  ", attr(kYellow, kBlack));
  term.WriteDirect(25, 43, now + " ", attr(kBrightWhite, kBlack));
}
