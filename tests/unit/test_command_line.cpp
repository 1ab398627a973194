#include <gtest/gtest.h>

#include "app/command_line.h"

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
