/*
 * Drives the time zone finder through a run of the program on a fake clock, terminal and process
 * runner, and checks what the screen shows. A Finder sets the clock and queues the keys that open
 * the window; each test queues more keys, waits and callbacks, and Run then plays them. A callback
 * given to Then runs when the program asks for its next key, so it sees the effect of the keys
 * before it. The lambdas capture locals by reference, so those must outlive Run. The ScriptEmpty
 * check proves that no callback was left unrun.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "screen/text.h"
#include "screen/windows.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace {

// The finder's window, 48 wide, opens with its top-left cell at screen row 2, column 32, against
// the screen's right edge.
constexpr int kTop = 2, kLeft = 32, kWidth = 48;
// Screen cells count from 1: the list's first line is the window's row 11, screen row 12.
constexpr int kListRow = kTop + 10;
// City, zone and time start in screen columns 33, 59 and 74, but only while the window stands
// where it opened.
constexpr int kCityCol = kLeft + 1, kZoneCol = kLeft + 27, kTimeCol = kLeft + 42;
constexpr int kPrefixRow = kTop + 5, kPrefixCol = kLeft + 5;

using Listing = std::vector<std::pair<std::string, std::string>>;

struct Finder {
  Scenario s;

  // The fake machine's clock reads UTC: by default 09:00 on 15 January 1994, 04:00 in New York.
  explicit Finder(const char* utc = "09:00:00", const char* date = "01-15-1994") {
    s.clock.Set(utc, date);
    s.Directory({Entry("Ann Smith", "555-1234", "friend")});
    // These keys are only queued; steps a test adds follow them and so reach the open finder.
    s.PassTitle().Type("t");
  }
  FakeTerminal& term() { return s.term; }
  // The list as shown: city and zone of every filled row.
  Listing Rows() const {
    Listing out;
    // The list has screen rows 12 to 24, so a result of 13 rows may be the head of a longer list.
    for (int i = 0; i < 13; ++i) {
      const std::string city = TrimTrailingBlanks(s.term.Text(kListRow + i, kCityCol, 25));
      // A gap ends the reading, so leftovers below it go unseen here; ExpectBlankFrom looks for
      // those.
      if (city.empty()) break;
      out.emplace_back(city, s.term.Text(kListRow + i, kZoneCol, 11));
    }
    return out;
  }
  // Row i's zone column and local time.
  std::string Reading(int i) const {
    // Padding stays in, as in "CENTRAL  -1   |03:00", so stray characters behind the offset fail
    // the comparison.
    return s.term.Text(kListRow + i, kZoneCol, 14) + "|" + s.term.Text(kListRow + i, kTimeCol, 5);
  }
  // Covers columns 33 to 78, so a zone or time left behind without its city fails too.
  void ExpectBlankFrom(int from) const {
    for (int i = from; i < 13; ++i)
      EXPECT_EQ(s.term.Text(kListRow + i, kCityCol, kWidth - 2), std::string(kWidth - 2, ' ')) << i;
  }
};

TEST(TimeZones, OpensWithItsLegend) {
  Finder f;
  f.term().Then([&] {
    const FakeTerminal& t = f.s.term;
    struct Text {
      int row, col;
      const char* text;
      int color;
    };
    const Text legend[] = {
        {1, 3, "Type in the first few characters of", 15},
        {2, 3, "the city name you are searching for.", 15},
        {3, 11, "Press", 15},
        {3, 17, "Escape", 11},
        {3, 24, "to exit.", 15},
        {8, 29, "TIME ZONE ", 11},
        {9, 9, "CITY NAME          +/- EASTERN", 11},
        {8, 43, "LOCAL", 11},
        {9, 43, "TIME", 11},
        {6, 6, "_", 31},
    };
    for (const Text& l : legend) {
      // The table counts from 1 inside the window: {6, 6} is screen row 7, column 37, the first
      // cell of the prefix.
      const int row = kTop + l.row - 1, col = kLeft + l.col - 1;
      EXPECT_EQ(t.Text(row, col, static_cast<int>(std::string(l.text).size())), l.text)
          << t.Dump();
      EXPECT_EQ(t.Attr(row, col), MakeAttr(l.color, 0)) << l.text;
    }
    // A line glyph is one byte on the screen but several in UTF-8, hence ScreenText before
    // comparing.
    EXPECT_EQ(ScreenText(t.Text(kTop + 9, kLeft, kWidth)), Repeated("─", kWidth));
    EXPECT_EQ(t.Attr(kTop + 9, kLeft), MakeAttr(14, 0));
    EXPECT_EQ(ScreenText(t.Text(kTop + 4, kLeft + 3, 33)), "╔" + Repeated("═", 31) + "╗");
    EXPECT_EQ(ScreenText(t.Text(kTop + 5, kLeft + 3, 3)), "║ _");
    EXPECT_EQ(GlyphAt(t, kTop - 1, kLeft - 1), "╔");  // double frame around the window
    EXPECT_EQ(GlyphAt(t, kTop + 23, kLeft + kWidth), "╝");
    EXPECT_TRUE(f.Rows().empty());
    // The window leaves the columns at its left free, so the directory entry still shows there.
    EXPECT_EQ(t.Text(4, 2, 9), "Ann Smith");
  });
  f.s.Run("/N");
  EXPECT_TRUE(f.term().ScriptEmpty());
}

TEST(TimeZones, ListsCitiesByPrefixWithTheirZones) {
  Finder f;
  f.term()
      .Type("san")
      .Then([&] {
        EXPECT_EQ(f.Rows(), (Listing{{"SAN ANTONIO, TX", "CENTRAL  -1"},
                                     {"SAN BERNADINO, CA", "PACIFIC  -3"},
                                     {"SAN DIEGO, CA", "PACIFIC  -3"},
                                     {"SAN FRANCISCO, CA", "PACIFIC  -3"},
                                     {"SAN JOSE, CA", "PACIFIC  -3"},
                                     {"SAN JUAN, PR", "ATLANTIC +1"},
                                     {"SANTA BARBARA, CA", "PACIFIC  -3"},
                                     {"SANTA FE, NM", "MOUNTAIN -2"}}))
            << f.s.term.Dump();
        // Typed in lower case, shown in capitals, with the underscore right behind in a colour of
        // its own.
        EXPECT_EQ(f.s.term.Text(kPrefixRow, kPrefixCol, 4), "SAN_");
        EXPECT_EQ(f.s.term.Attr(kPrefixRow, kPrefixCol), MakeAttr(15, 0));
        EXPECT_EQ(f.s.term.Attr(kPrefixRow, kPrefixCol + 3), MakeAttr(31, 0));
        EXPECT_EQ(f.s.term.Attr(kListRow, kZoneCol), MakeAttr(15, 0));
        // 04:00 in New York.
        EXPECT_EQ(f.Reading(0), "CENTRAL  -1   |03:00");
        EXPECT_EQ(f.Reading(5), "ATLANTIC +1   |05:00");
        EXPECT_EQ(f.Reading(7), "MOUNTAIN -2   |02:00");
        EXPECT_EQ(f.s.term.Attr(kListRow, kTimeCol), MakeAttr(15, 0));
        f.ExpectBlankFrom(8);
      })
      // Narrowing clears the rows the longer list used.
      .Type("TA ")
      .Then([&] {
        // The prefix is now "SANTA ", six characters, which is why six backspaces empty it below.
        EXPECT_EQ(f.Rows(), (Listing{{"SANTA BARBARA, CA", "PACIFIC  -3"},
                                     {"SANTA FE, NM", "MOUNTAIN -2"}}));
        f.ExpectBlankFrom(2);
      })
      // Backspace to empty: the prefix goes, the list of the last search ("S") stays.
      .Type("\b\b\b\b\b\b")
      .Then([&] {
        EXPECT_EQ(f.s.term.Text(kPrefixRow, kPrefixCol, 3), "_  ");
        const Listing rows = f.Rows();
        // A failed ASSERT leaves only this callback, before front() could touch an empty list; the
        // script plays on.
        ASSERT_EQ(rows.size(), 13u);
        EXPECT_EQ(rows.front().first, "SACRAMENTO, CA");
      })
      .Type("NEW ")
      .Then([&] {
        // The blank counts as part of the prefix: "NEW " finds NEW YORK but neither NEWARK nor
        // NEWPORT.
        const Listing rows = f.Rows();
        ASSERT_EQ(rows.size(), 5u) << f.s.term.Dump();
        EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"NEW CASTLE, NEW BRUNSWICK",
                                                                "ATLANTIC +1"}));
        EXPECT_EQ(rows[4].first, "NEW YORK, NY");
        EXPECT_FALSE(f.s.term.Contains("NEWARK"));
        EXPECT_FALSE(f.s.term.Contains("NEWPORT"));
      })
      .Type("\b\b\b\b")
      .Type("m")
      .Then([&] {
        const Listing rows = f.Rows();
        ASSERT_EQ(rows.size(), 13u) << f.s.term.Dump();
        EXPECT_EQ(rows.front().first, "MACON, GA");
        EXPECT_EQ(rows.back().first, "MISSOULA, MT");
      });
  f.s.Run("/N");
  EXPECT_TRUE(f.term().ScriptEmpty());
}

TEST(TimeZones, DigitsAndPunctuationNeverReachThePrefix) {
  Finder f;
  f.term().Type("MIA1,.-'MI").Then([&] {
    // The rejected characters do not end the prefix: the letters on both sides of them join up.
    EXPECT_EQ(f.s.term.Text(kPrefixRow, kPrefixCol, 6), "MIAMI_") << f.s.term.Dump();
    // Table order, not sorted order.
    EXPECT_EQ(f.Rows(), (Listing{{"MIAMI BEACH, FL", "EASTERN    "}, {"MIAMI, FL", "EASTERN    "}}));
  });
  f.term().Type(std::string(30, 'q')).Then([&] {
    // Only 24 of the 30 letters fit: 5 + 24 letters and the underscore fill columns 37 to 66, and
    // the box edge stands in 67.
    EXPECT_EQ(f.s.term.Text(kPrefixRow, kPrefixCol, 30), "MIAMI" + std::string(24, 'Q') + "_");
    EXPECT_EQ(GlyphAt(f.s.term, kPrefixRow, kPrefixCol + 30), "║");  // the box edge is untouched
    f.ExpectBlankFrom(0);
  });
  f.s.Run("/N");
  EXPECT_TRUE(f.term().ScriptEmpty());
}

// The list tells the time of the minute it is on the screen, also while no key is pressed, and
// across the moment the clocks change: here New York springs forward a minute after the search.
TEST(TimeZones, ListedTimesAndOffsetsFollowTheClock) {
  // 06:59:30 UTC is 01:59:30 in New York, whose clocks jump from 02:00 to 03:00 at 07:00 UTC.
  Finder f("06:59:30", "03-09-2025");
  const std::vector<std::string> before = {
      "CHAMPAIGN, IL|CENTRAL  -1   |00:59",       "CHAPEL HILL, NC|EASTERN       |01:59",
      "CHARLESTON, SC|EASTERN       |01:59",      "CHARLESTON, WV|EASTERN       |01:59",
      "CHARLOTTE, NC|EASTERN       |01:59",       "CHARLOTTE AMALIE, VI|ATLANTIC +1   |02:59",
      "CHARLOTTESVILLE, VA|EASTERN       |01:59", "CHATTANOOGA, TN|EASTERN       |01:59",
      "CHEYENNE, WY|MOUNTAIN -2   |23:59",        "CHICAGO, IL|CENTRAL  -1   |00:59"};
  // Chicago changes only at its own 02:00, an hour later, so its clock runs on from 00:59 to 01:00
  // while its offset grows from -1 to -2. Charlotte Amalie has no summer time, so its +1
  // disappears.
  const std::vector<std::string> after = {
      "CHAMPAIGN, IL|CENTRAL  -2   |01:00",       "CHAPEL HILL, NC|EASTERN       |03:00",
      "CHARLESTON, SC|EASTERN       |03:00",      "CHARLESTON, WV|EASTERN       |03:00",
      "CHARLOTTE, NC|EASTERN       |03:00",       "CHARLOTTE AMALIE, VI|ATLANTIC      |03:00",
      "CHARLOTTESVILLE, VA|EASTERN       |03:00", "CHATTANOOGA, TN|EASTERN       |03:00",
      "CHEYENNE, WY|MOUNTAIN -3   |00:00",        "CHICAGO, IL|CENTRAL  -2   |01:00"};
  auto shown = [&] {
    std::vector<std::string> rows;
    // The size of `rows` before the push is the index of the row being read.
    for (const auto& [city, zone] : f.Rows())
      rows.push_back(city + "|" + f.Reading(static_cast<int>(rows.size())));
    return rows;
  };
  f.term().Type("ch").Then([&] { EXPECT_EQ(shown(), before) << f.s.term.Dump(); });
  // 06:59:50 UTC, still the same minute; the next 12 seconds cross 07:00:00.
  f.term().Wait(20000).Then([&] { EXPECT_EQ(shown(), before); });
  f.term().Wait(12000).Then([&] { EXPECT_EQ(shown(), after) << f.s.term.Dump(); });
  // Emptied, the prefix leaves the list of its last search ("C"), which goes on telling the time.
  f.term().Type("\b\b").Wait(60000).Then([&] {
    // The first backspace searched for "C", the second left nothing to search for. The further
    // minute takes New York to 03:01.
    const std::vector<std::string> rows = shown();
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows.front(), "CALGARY, ALBERTA|MOUNTAIN -3   |00:01");
    EXPECT_EQ(rows.back(), "CHATTANOOGA, TN|EASTERN       |03:01");
  });
  f.s.Run("/N");
  EXPECT_TRUE(f.term().ScriptEmpty());
}

TEST(TimeZones, ExtendedKeysDragTheWindowAndHelpUsesItsTopic) {
  Finder f;
  WriteFileBytes("README.DOC", "help\n");
  // The finder is window 1. Each call also checks that the window kept its row.
  auto column = [&] {
    int row = 0, col = 0;
    f.s.app->win.WinGetPosition(1, row, col);
    EXPECT_EQ(row, kTop);
    return col;
  };
  f.term().Ext(keys::kF1).Type("hon").Then([&] {
    // Stops here if the help program was not run once, as runs[0] would not exist.
    ASSERT_EQ(f.s.process.runs.size(), 1u);
    EXPECT_EQ(f.s.process.runs[0][1], "+/T - Time");
    EXPECT_EQ(f.Rows(), (Listing{{"HONOLULU, HI", "HAWAII   -5"}})) << f.s.term.Dump();
  });
  // The frame already touches screen row 25 and column 80, so neither key has room to move the
  // window.
  f.term().Ext(keys::kDown).Ext(keys::kRight).Then([&] { EXPECT_EQ(column(), kLeft); });
  // Column 2 is the limit, since the frame needs column 1. It is 30 columns away, so 45 presses
  // also test the stop.
  for (int i = 0; i < 45; ++i) f.term().Ext(keys::kLeft);
  f.term().Then([&] {
    EXPECT_EQ(column(), 2);
    EXPECT_EQ(f.s.term.Text(kListRow, 3, 12), "HONOLULU, HI");
  });
  f.s.Run("/N");
  EXPECT_TRUE(f.term().ScriptEmpty());
}

TEST(TimeZones, EscapeReturnsToTheDirectoryAndTheNextVisitStartsEmpty) {
  Finder f;
  f.term()
      .Type("SAN")
      .Press(keys::Esc)
      .Then([&] {
        EXPECT_TRUE(f.s.app->win.Hidden(1));
        EXPECT_FALSE(f.s.term.Contains("SAN ANTONIO")) << f.s.term.Dump();
        // The window's top line lay over this row, so the whole heading must be back.
        EXPECT_EQ(ScreenText(f.s.term.Row(2)), kDirectoryHeadingRow);
      })
      .Type("T")
      .Then([&] {
        EXPECT_TRUE(f.Rows().empty()) << f.s.term.Dump();
        EXPECT_EQ(f.s.term.Text(kPrefixRow, kPrefixCol, 2), "_ ");
      })
      .Type("a")  // a new prefix, not "SANA"
      .Then([&] { EXPECT_EQ(f.Rows().front().first, "ABILENE, TX"); });
  f.s.Run("/N");
  EXPECT_TRUE(f.term().ScriptEmpty());
}

}  // namespace
