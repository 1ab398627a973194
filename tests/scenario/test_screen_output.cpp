// The screen reaches the terminal before every pause: whatever the program pauses for (a sliding
// window, a modem command's delay, a message) is to be seen meanwhile.
#include <gtest/gtest.h>

#include "support/scenario.h"

TEST(ScreenOutput, EveryPauseStartsWithTheScreenSent) {
  Scenario s;
  s.Directory({Entry("Abernathy, Clara", "555-0142", "Dentist")});
  int pauses = 0;
  int unsent = 0;
  s.clock.onSleep = [&](int) {
    ++pauses;
    if (s.term.showsAtFlush != s.term.showCount) ++unsent;
  };
  // The title screen slides its windows in steps; the modem set-up pauses between commands.
  s.PassTitle().Wait(3000);
  s.Run("");
  EXPECT_GT(pauses, 20);
  EXPECT_EQ(unsent, 0) << "pauses that began with a screen not yet sent";
}
