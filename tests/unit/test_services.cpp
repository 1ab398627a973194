/*
 * Plain value checks without a fixture or shared state: how keys are told apart, clock arithmetic
 * across midnight, the layout of screen cells, and how a command line turns into settings.
 */
#include <gtest/gtest.h>

#include "accessories/month_grid.h"
#include "app/command_line.h"
#include "platform/key.h"
#include "screen/clock_text.h"
#include "screen/windows.h"

TEST(Services, KeysAreCharactersOrScanCodes) {
  EXPECT_TRUE(Key().IsNone());
  EXPECT_EQ(Key().Character(), '\0');
  EXPECT_EQ(Key().ScanCode(), 0);
  EXPECT_EQ(keys::Down.ScanCode(), 80);
  EXPECT_FALSE(keys::Down.IsChar());
  EXPECT_EQ(Key::Char('a').Character(), 'a');
  EXPECT_EQ(Key::Char('a').ScanCode(), 0);
  EXPECT_EQ(Key::Char('a').Upper(), 'A');
  EXPECT_EQ(Key::Char('{').Upper(), '{');
  EXPECT_EQ(Key::Char('\xE9').Upper(), '\xE9');
  // A character and an extended key of the same code are different keys.
  EXPECT_NE(Key::Char('P'), Key::Extended('P'));
  EXPECT_EQ(keys::Enter, Key::Char('\r'));
}

TEST(Services, ClockTexts) {
  EXPECT_EQ(SecondsToClock(61), "00:01:01");
  EXPECT_EQ(SecondsToClock(86399), "23:59:59");
  EXPECT_EQ(ClockToSeconds("00:02:05"), 125);
  EXPECT_EQ(ClockToSeconds("23:59:59"), 86399);
  // An end before the start means midnight was passed: 10 - 86390 + 86400 = 20 seconds. Equal
  // times give zero, not a whole day.
  EXPECT_EQ(ElapsedClockTime("23:59:50", "00:00:10"), "00:00:20");
  EXPECT_EQ(ElapsedClockTime("10:00:00", "10:00:00"), "00:00:00");
  EXPECT_EQ(ElapsedClockTime("10:00:00", "11:30:15"), "01:30:15");
  // Colour 31 is 16 + 15: the 16 becomes the top bit 0x80 beside 0x0F. Background 9 moved up four
  // bits is 0x90, which sets that same top bit.
  EXPECT_EQ(MakeAttr(31, 0), 0x8F);
  EXPECT_EQ(MakeAttr(1, 9), 0x91);
}

TEST(Services, PutCellsWritesFromElementOne) {
  // Row 2, column 3 is element (2 - 1) * 80 + 3 = 83, with the attribute in the high byte. Row 26,
  // column 10 is element 2010, the last of 2011, so only the x of xyz fits.
  std::vector<std::uint16_t> image(2011, 0);
  PutCells(image, "ab", 2, 3, 0x1E);
  EXPECT_EQ(image[83], 0x1E61);
  EXPECT_EQ(image[84], 0x1E62);
  PutCells(image, "xyz", 26, 10, 7);  // past the end: cut, not written out of bounds
  EXPECT_EQ(image[2010], 0x0778);
}

// Of /c and /m the later one wins, as both orders show. Letters count one by one, so /MONO sets
// monochrome and no modem together, and 3000 counts as a given speed of 300. When no speed is
// given, speed still holds 300 and only speedGiven tells the difference.
TEST(CommandLine, Toggles) {
  struct Case {
    const char* line;
    bool valid, monoSet, mono, noModem, snow, speedGiven;
    long speed;
  } cases[] = {
      {"", true, false, false, false, false, false, 300},
      {"   ", true, false, false, false, false, false, 300},
      {"/x", false, false, false, false, false, false, 300},
      {"/m /1200", true, true, true, false, false, true, 1200},
      {"/1200 /m", true, true, true, false, false, true, 1200},
      {"/c /m", true, true, true, false, false, false, 300},
      {"/M /C", true, true, false, false, false, false, 300},
      {"/MONO", true, true, true, true, false, false, 300},
      {"3000", true, false, false, false, false, true, 300},
      {"/9600 /2400", true, false, false, false, false, true, 2400},
      {"/s", true, false, false, false, true, false, 300},
      {"/n", true, false, false, true, false, false, 300},
      {"120", false, false, false, false, false, false, 300},
  };
  for (const Case& c : cases) {
    const CommandLine cl = ParseCommandLine(c.line);
    EXPECT_EQ(cl.valid, c.valid) << c.line;
    EXPECT_EQ(cl.monochromeSet, c.monoSet) << c.line;
    EXPECT_EQ(cl.monochrome, c.mono) << c.line;
    EXPECT_EQ(cl.noModem, c.noModem) << c.line;
    EXPECT_EQ(cl.snowFree, c.snow) << c.line;
    EXPECT_EQ(cl.speedGiven, c.speedGiven) << c.line;
    EXPECT_EQ(cl.speed, c.speed) << c.line;
  }
  EXPECT_EQ(UsageText(),
            "Type DLV13 /C for color, DLV13 /M for monochrome, or DLV13 /N for no modem.\n"
            "Type DLV13 /S to disable snow on CGA monitors.\n"
            "Set modem speed with /300, /1200, /2400, /9600.  Default is /300 for 300BPS.\n");
}
