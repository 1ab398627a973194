/*
 * Checks conversion between seconds and clock texts, and elapsed time.
 */
#include <gtest/gtest.h>

#include "screen/clock_text.h"

TEST(ClockText, SecondsClockAndElapsedTime) {
  EXPECT_EQ(SecondsToClock(61), "00:01:01");
  EXPECT_EQ(SecondsToClock(86399), "23:59:59");
  EXPECT_EQ(ClockToSeconds("00:02:05"), 125);
  EXPECT_EQ(ClockToSeconds("23:59:59"), 86399);
  // Crosses midnight: 10 seconds before it and 10 after.
  EXPECT_EQ(ElapsedClockTime("23:59:50", "00:00:10"), "00:00:20");
  EXPECT_EQ(ElapsedClockTime("10:00:00", "10:00:00"), "00:00:00");
  EXPECT_EQ(ElapsedClockTime("10:00:00", "11:30:15"), "01:30:15");
}
