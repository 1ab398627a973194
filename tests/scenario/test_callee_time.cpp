#include <gtest/gtest.h>

#include <string>

#include "config/config_file.h"
#include "screen/text.h"
#include "support/scenario.h"

namespace {

// Window 1 of the dialer stands at screen column 40, row 2: buffer (r, c) is screen (r+1, c+39).
std::string DialerText(const FakeTerminal& t, int row, int col, int len) {
  return t.Text(row + 1, col + 39, len);
}

// The fake clock reads UTC: 09:00:30 on 15 January 1994 is 04:00 in New York.
Scenario& ReadyToDial(Scenario& s, const std::string& number, const std::string& prefix = "") {
  // The half minute matters: a wait of 31 seconds from here crosses into 09:01.
  s.clock.Set("09:00:30", "01-15-1994");
  s.Directory({Entry("Ann Smith", number, "friend")});
  AppConfig cfg;
  cfg.dialPrefix = prefix;
  WriteFileBytes("confdat.dat", FormatConfig(cfg));
  s.PassTitle().Press(keys::Enter);
  return s;
}

TEST(DialerCalleeTime, ReadyScreenShowsTheCalleesTimeUnderTheNumber) {
  Scenario s;
  ReadyToDial(s, "(212) 555-1234").term.Then([&] {
    const FakeTerminal& t = s.term;
    EXPECT_EQ(DialerText(t, 7, 3, 18), "At: (212) 555-1234") << t.Dump();
    EXPECT_EQ(DialerText(t, 8, 7, 24), "Local time there: 04:00 ");
    // Column 46 is window column 7, where the label starts; the label takes 18 characters, so
    // column 64 is the first digit of the time, in its own colour.
    EXPECT_EQ(t.Attr(9, 46), MakeAttr(14, 0));
    EXPECT_EQ(t.Attr(9, 64), MakeAttr(15, 0));
    EXPECT_EQ(DialerText(t, 10, 4, 33), "Pick up the telephone handset and");
  });
  // Kept to the minute while the screen waits.
  s.term.Wait(31000).Then([&] {
    EXPECT_EQ(DialerText(s.term, 8, 7, 23), "Local time there: 04:01") << s.term.Dump();
  });
  s.term.Press(keys::Esc);
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(DialerCalleeTime, UnderANumberShownBelowTheDialPrefix) {
  Scenario s;
  ReadyToDial(s, "1-808-555-0100", "ATDT9,").term.Then([&] {
    const FakeTerminal& t = s.term;
    EXPECT_EQ(DialerText(t, 7, 3, 10), "At: ATDT9,") << t.Dump();
    // The prefix takes the "At:" row, which pushes the number and the time one row down.
    EXPECT_EQ(DialerText(t, 8, 7, 14), "1-808-555-0100");
    EXPECT_EQ(DialerText(t, 9, 7, 23), "Local time there: 23:00");  // Honolulu, the day before
  });
  s.term.Press(keys::Esc);
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(DialerCalleeTime, NothingWhenTheNumberGivesNoCertainTime) {
  // 907's exchanges not in the data lie on Adak's or on Anchorage's time.
  for (const char* number : {"555-1234", "907-555-1234", "9,212-555-1234", "X212-555-12345"}) {
    Scenario s;
    ReadyToDial(s, number).term.Then([&] {
      for (int row = 8; row <= 9; ++row)
        EXPECT_EQ(DialerText(s.term, row, 1, 39), std::string(39, ' ')) << number << row;
    });
    s.term.Press(keys::Esc);
    s.Run("");
    EXPECT_TRUE(s.term.ScriptEmpty()) << number;
  }
}

TEST(DialerCalleeTime, AnXNumberIsReadWithoutItsMark) {
  Scenario s;
  ReadyToDial(s, "x312 555 0100").term.Then([&] {
    EXPECT_EQ(DialerText(s.term, 7, 3, 16), "At: 312 555 0100") << s.term.Dump();
    // Area code 312 is Chicago, six hours behind UTC in January, so 09:00 reads 03:00.
    EXPECT_EQ(DialerText(s.term, 8, 7, 23), "Local time there: 03:00");
  });
  s.term.Press(keys::Esc);
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

}  // namespace
