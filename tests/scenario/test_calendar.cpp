// The calendar opened from the directory screen with Z.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/text.h"
#include "screen/windows.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace {

// Window 1 shows its view from screen row 2, column 41 until it is dragged.
constexpr int kTop = 2, kLeft = 41;

// Reads at the window's opening position, so it gives the title only while the window has not been
// dragged.
std::string Title(const FakeTerminal& t) { return TrimBlanks(t.Text(kTop, kLeft, 38)); }

// Label (k, l) of the window's grid, on the screen.
std::string Label(const FakeTerminal& t, int k, int l) { return t.Text(kTop + 5 + 2 * k, kLeft + 3 + 5 * l, 2); }
// Labels are 2 rows and 5 columns apart because grid lines lie between them: label (0, 0) is at
// row 7, column 44, and label (5, 6) at row 17, column 74. Only the first of a label's two columns
// is read, which is the blank in " 1".
std::uint8_t LabelAttr(const FakeTerminal& t, int k, int l) { return t.Attr(kTop + 5 + 2 * k, kLeft + 3 + 5 * l); }

// Labels keep their two columns, so one-digit days compare as " 1" and not "1".
std::vector<std::string> WeekRow(const FakeTerminal& t, int k) {
  std::vector<std::string> labels;
  for (int l = 0; l < 7; ++l) labels.push_back(Label(t, k, l));
  return labels;
}

// Cells (k * 7 + l) drawn as today's.
std::vector<int> TodayCells(const FakeTerminal& t) {
  // Goes through all 42 cells instead of stopping at the first hit, so a second cell marked by
  // mistake makes the comparison fail. Row 2, column 6 gives 2 * 7 + 6 = 20.
  std::vector<int> cells;
  for (int k = 0; k < 6; ++k)
    for (int l = 0; l < 7; ++l)
      if (LabelAttr(t, k, l) == MakeAttr(31, 1)) cells.push_back(k * 7 + l);
  return cells;
}

// Two entries let a test move the selection to the second one and see whether a visit to the
// calendar keeps it.
void Directory(Scenario& s) {
  s.Directory({Entry("Ann Smith", "555-1234", "friend"), Entry("Bob Jones", "555-9876", "work")});
}

}  // namespace

TEST(CalendarScreen, OpensOnJanuary1994FromTheFakeClock) {
  Scenario s;
  s.clock.Set("09:00:00", "01-15-1994");
  Directory(s);
  s.PassTitle().Type("Z").Then([&] {
    const FakeTerminal& t = s.term;
    // The window's view, 38 x 20, exactly as laid out.
    const std::vector<std::string> want = {
        "             January, 1994            ",
        "                                      ",
        "                                      ",
        "   SU   MO   TU   WE   TH   FR   SA   ",
        " ┌────┬────┬────┬────┬────┬────┬────┐ ",
        " │ 26 │ 27 │ 28 │ 29 │ 30 │ 31 │  1 │ ",
        " ├────┼────┼────┼────┼────┼────┼────┤ ",
        " │  2 │  3 │  4 │  5 │  6 │  7 │  8 │ ",
        " ├────┼────┼────┼────┼────┼────┼────┤ ",
        " │  9 │ 10 │ 11 │ 12 │ 13 │ 14 │ 15 │ ",
        " ├────┼────┼────┼────┼────┼────┼────┤ ",
        " │ 16 │ 17 │ 18 │ 19 │ 20 │ 21 │ 22 │ ",
        " ├────┼────┼────┼────┼────┼────┼────┤ ",
        " │ 23 │ 24 │ 25 │ 26 │ 27 │ 28 │ 29 │ ",
        " ├────┼────┼────┼────┼────┼────┼────┤ ",
        " │ 30 │ 31 │  1 │  2 │  3 │  4 │  5 │ ",
        " └────┴────┴────┴────┴────┴────┴────┘ ",
        "                                      ",
        "+ - Next Month     Page Up - Next Year",
        "- - Last Month   Page Down - Last Year",
    };
    // The view covers rows 2 to 21 and columns 41 to 78, which puts the frame checked below on
    // rows 1 and 22 and columns 40 and 79.
    for (int r = 0; r < 20; ++r)
      EXPECT_EQ(ScreenText(t.Text(kTop + r, kLeft, 38)), want[static_cast<size_t>(r)])
          << "window row " << r + 1 << "\n" << t.Dump();
    // Double frame around the view; the directory screen stays visible beside it.
    EXPECT_EQ(GlyphAt(t, 1, 40), "╔");
    EXPECT_EQ(GlyphAt(t, 1, 79), "╗");
    EXPECT_EQ(GlyphAt(t, 22, 40), "╚");
    EXPECT_EQ(t.Attr(1, 40), MakeAttr(15, 0));
    EXPECT_EQ(t.Text(1, 16, 14), " Dolvane V1.3 ");
    // Colours: title and grid yellow, labels white, key names light cyan, today blinking on blue.
    EXPECT_EQ(t.Attr(kTop, kLeft + 13), MakeAttr(14, 0));
    EXPECT_EQ(t.Attr(kTop + 3, kLeft + 3), MakeAttr(14, 0));
    EXPECT_EQ(t.Attr(kTop + 5, kLeft + 1), MakeAttr(14, 0));
    EXPECT_EQ(LabelAttr(t, 0, 0), MakeAttr(15, 0));
    EXPECT_EQ(t.Attr(kTop + 18, kLeft), MakeAttr(11, 0));
    // Column 2 of this line is the dash after the "+" key, and column 19 is the P of "Page Up", so
    // the key names and the text around them are told apart by colour.
    EXPECT_EQ(t.Attr(kTop + 18, kLeft + 2), MakeAttr(15, 0));
    EXPECT_EQ(t.Attr(kTop + 18, kLeft + 19), MakeAttr(11, 0));
    // 1 January 1994 is a Saturday and takes cell 6, so the 15th is two rows below it in cell 20.
    EXPECT_EQ(TodayCells(t), std::vector<int>{20});
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(CalendarScreen, MonthAndYearKeys) {
  Scenario s;
  s.clock.Set("09:00:00", "01-15-1994");
  Directory(s);
  s.PassTitle().Type("z");
  struct Step {
    Key key;
    const char* title;
  };
  // Plus and equals both go forward, minus and underscore both go back, so Shift makes no
  // difference. The steps cross the year end in both directions: the month keys carry into the
  // year, while the page keys keep the month.
  const std::vector<Step> steps = {
      {Key::Char('+'), "February, 1994"}, {Key::Char('='), "March, 1994"},
      {Key::Char('-'), "February, 1994"}, {Key::Char('_'), "January, 1994"},
      {Key::Char('-'), "December, 1993"}, {keys::PgUp, "December, 1994"},
      {keys::PgDn, "December, 1993"},     {Key::Char('+'), "January, 1994"},
      {Key::Char('='), "February, 1994"}, {Key::Char('-'), "January, 1994"},
  };
  // Each step is copied into its check because the loop variable is gone by the time the script
  // plays.
  for (const Step& st : steps)
    s.term.Press(st.key).Then([&s, st] { EXPECT_EQ(Title(s.term), st.title) << s.term.Dump(); });
  // February 1994 begins on a Tuesday, no day of it is today.
  s.term.Type("+").Then([&] {
    // The two days before the 1st are filled with the end of January.
    EXPECT_EQ(WeekRow(s.term, 0), (std::vector<std::string>{"30", "31", " 1", " 2", " 3", " 4", " 5"}));
    EXPECT_TRUE(TodayCells(s.term).empty());
  });
  // A long title is replaced whole by a short one.
  for (int i = 0; i < 7; ++i) s.term.Type("+");
  // Seven months after February is September. Page Down then gives September 1993, seven steps
  // back February, and three forward May. Any letters left from a longer title would survive the
  // trimming and fail the comparison.
  s.term.Then([&] { EXPECT_EQ(Title(s.term), "September, 1994"); })
      .Ext(keys::kPgDn)
      .Type("-------")  // back to February 1993, then on to May
      .Type("+++")
      .Then([&] { EXPECT_EQ(Title(s.term), "May, 1993"); });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(CalendarScreen, OtherKeysChangeNothing) {
  Scenario s;
  Directory(s);
  std::vector<Cell> before;
  // The picture is taken while the script plays, once the calendar is open. The clock line is left
  // out because it can change without a key.
  s.PassTitle().Type("Z").Then([&] { before = CellsAboveClockLine(s.term); });
  s.term.Type("aZ5 !.,/").Press(keys::Enter).Press(keys::Backspace).Press(keys::Tab);
  s.term.Then([&] { EXPECT_TRUE(CellsAboveClockLine(s.term) == before) << s.term.Dump(); });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

// With the clock in 1994 the years run from 1910 to 1999. At either end a page key does nothing,
// but a month key still turns the month and stays in the same year: January 1910 goes back to
// December 1910, and December 1999 on to January 1999.
TEST(CalendarScreen, LimitsOfTheBrowsingYears) {
  Scenario s;
  s.clock.Set("09:00:00", "01-15-1994");
  Directory(s);
  s.PassTitle().Type("Z");
  // 1994 less 84 is 1910, the first year allowed.
  for (int i = 0; i < 84; ++i) s.term.Ext(keys::kPgDn);
  s.term.Then([&] { EXPECT_EQ(Title(s.term), "January, 1910"); })
      .Ext(keys::kPgDn)
      .Then([&] { EXPECT_EQ(Title(s.term), "January, 1910"); })
      .Type("-")
      .Then([&] { EXPECT_EQ(Title(s.term), "December, 1910"); });
  // The title is now December 1910, and 89 years on is 1999, the last year allowed.
  for (int i = 0; i < 89; ++i) s.term.Ext(keys::kPgUp);
  s.term.Then([&] { EXPECT_EQ(Title(s.term), "December, 1999"); })
      .Type("+")
      .Then([&] { EXPECT_EQ(Title(s.term), "January, 1999"); })
      .Ext(keys::kPgUp)
      .Then([&] { EXPECT_EQ(Title(s.term), "January, 1999"); });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(CalendarScreen, TodayOnlyInTheDisplayedMonthsOwnCell) {
  Scenario s;
  s.clock.Set("09:00:00", "01-30-1994");
  Directory(s);
  s.PassTitle().Type("Z").Then([&] {
    // 30 appears for December (first row) and January (last row): only January's is today.
    EXPECT_EQ(Label(s.term, 0, 4), "30");
    // Cell 35 is the first of the sixth row. The 30th in cell 4 belongs to December and must stay
    // unmarked.
    EXPECT_EQ(TodayCells(s.term), std::vector<int>{35});
  });
  s.term.Type("+").Then([&] {
    EXPECT_EQ(Label(s.term, 0, 0), "30");  // 30 January among February's neighbours
    EXPECT_TRUE(TodayCells(s.term).empty());
  });
  // Coming back to January has to bring the mark back, so it is worked out for each month drawn
  // and not just once at the start.
  s.term.Type("-").Then([&] { EXPECT_EQ(TodayCells(s.term), std::vector<int>{35}); });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(CalendarScreen, SystemDateIn2026BrowsesFullYears) {
  Scenario s;
  s.clock.Set("09:00:00", "02-10-2026");
  Directory(s);
  s.PassTitle().Type("Z").Then([&] {
    // February 2026 begins on a Sunday; the 10th is a Tuesday.
    EXPECT_EQ(Title(s.term), "February, 2026") << s.term.Dump();
    EXPECT_EQ(WeekRow(s.term, 0), (std::vector<std::string>{" 1", " 2", " 3", " 4", " 5", " 6", " 7"}));
    // February's 28 days fill exactly four rows, so the fifth holds 1 to 7 March and this sixth
    // one 8 to 14 March.
    EXPECT_EQ(WeekRow(s.term, 5), (std::vector<std::string>{" 8", " 9", "10", "11", "12", "13", "14"}));
    EXPECT_EQ(TodayCells(s.term), std::vector<int>{9});
  });
  s.term.Type("+").Then([&] {
    EXPECT_EQ(Title(s.term), "March, 2026");
    // March 2026 also begins on a Sunday, so its 10th lies in the same cell 9 as today's did. The
    // mark must therefore depend on the month and not only on the day or the cell.
    EXPECT_TRUE(TodayCells(s.term).empty());
  });
  s.term.Type("--").Then([&] {
    EXPECT_EQ(Title(s.term), "January, 2026");
    EXPECT_EQ(WeekRow(s.term, 0), (std::vector<std::string>{"28", "29", "30", "31", " 1", " 2", " 3"}));
  });
  s.term.Type("-").Then([&] { EXPECT_EQ(Title(s.term), "December, 2025"); });
  // Two months on from December 2025 is February 2026, and Page Up makes it 2027. That is why the
  // loop below needs 101 presses to arrive at 1926.
  s.term.Type("++").Ext(keys::kPgUp).Then([&] { EXPECT_EQ(Title(s.term), "February, 2027"); });
  // A hundred years back is February 1926, which is not today's month.
  for (int i = 0; i < 101; ++i) s.term.Ext(keys::kPgDn);
  s.term.Then([&] {
    // 1926 and 2026 share their last two digits, so a comparison of two-digit years would mark the
    // 10th here.
    EXPECT_EQ(Title(s.term), "February, 1926");
    EXPECT_TRUE(TodayCells(s.term).empty());
  });
  // 173 presses lead from 1926 to 2099, and the other 27 must change nothing.
  for (int i = 0; i < 200; ++i) s.term.Ext(keys::kPgUp);
  s.term.Then([&] { EXPECT_EQ(Title(s.term), "February, 2099"); })
      .Type("+")
      .Ext(keys::kPgDn)
      .Then([&] { EXPECT_EQ(Title(s.term), "March, 2098"); });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(CalendarScreen, ArrowsDragTheWindowWithinItsLimits) {
  Scenario s;
  Directory(s);
  // The frame's corner lies one row above and one column left of the view. The position the
  // program keeps is checked together with the drawn corner, so the two can't drift apart.
  auto frameAt = [&](int row, int col) {
    EXPECT_EQ(GlyphAt(s.term, row - 1, col - 1), "╔") << s.term.Dump();
    EXPECT_EQ(s.app->popups.Row(), row);
    EXPECT_EQ(s.app->popups.Column(), col);
  };
  s.PassTitle().Type("Z");
  // The opening position is already the limit to the right and upwards.
  s.term.Ext(keys::kRight).Ext(keys::kUp).Then([&] { frameAt(2, 41); });
  s.term.Ext(keys::kLeft).Ext(keys::kLeft).Ext(keys::kDown).Then([&] { frameAt(3, 39); });
  // Only the first Down moves the window. At row 4 the 20 rows of the view end at 23 and the frame
  // at 24, just above the clock line on row 25.
  s.term.Ext(keys::kDown).Ext(keys::kDown).Ext(keys::kDown).Then([&] { frameAt(4, 39); });
  // 37 presses take the window from column 39 to 2; the others run into the limit.
  for (int i = 0; i < 45; ++i) s.term.Ext(keys::kLeft);
  s.term.Then([&] { frameAt(4, 2); })
      .Type("+")  // a new month is drawn where the window now is
      .Then([&] {
        EXPECT_EQ(TrimBlanks(s.term.Text(4, 2, 38)), "February, 1994");
        // The weekday line is the fourth of the view and starts three columns in: row 4 + 3,
        // column 2 + 3.
        EXPECT_EQ(s.term.Text(7, 5, 32), "SU   MO   TU   WE   TH   FR   SA");
      });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(CalendarScreen, HelpAndTheClockLineWhileWaiting) {
  Scenario s;
  s.clock.Set("10:20:30", "01-15-1994");
  Directory(s);
  WriteFileBytes("README.DOC", "help\n");
  s.PassTitle().Type("Z").Ext(keys::kF1).Then([&] {
    ASSERT_EQ(s.process.runs.size(), 1u);
    EXPECT_EQ(s.process.runs[0][1], "+/Z - Zip");
    // The month on show must still be there after help, and the next key must reach the calendar.
    EXPECT_EQ(Title(s.term), "January, 1994");
  });
  s.term.Type("+").Then([&] { EXPECT_EQ(Title(s.term), "February, 1994"); });
  s.term.Wait(2500).Then([&] {
    // The expected time is read from the program's own clock when the check runs, so the test
    // needs no fixed idea of how far the wait moves it.
    EXPECT_EQ(s.term.Text(25, 27, 25), " Current Time:  " + s.app->platform.clock.TimeText() + " ");
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(CalendarScreen, EscapeReturnsToTheDirectoryScreenIntact) {
  Scenario s;
  Directory(s);
  std::vector<Cell> before;
  // Down comes before the picture is taken, so the screen to be restored has the second entry
  // selected and not the one selected at the start.
  s.PassTitle().Ext(keys::kDown).Then([&] { before = CellsAboveClockLine(s.term); });
  s.term.Type("Z+").Ext(keys::kPgUp).Ext(keys::kLeft).Press(keys::Esc).Then([&] {
    EXPECT_TRUE(CellsAboveClockLine(s.term) == before) << s.term.Dump();
    EXPECT_TRUE(s.app->win.Hidden(1));
    EXPECT_EQ(s.app->directory.selection, 2);
  });
  // The command loop has the keys again, and a new visit starts at the current month.
  s.term.Ext(keys::kUp).Then([&] { EXPECT_EQ(s.app->directory.selection, 1); });
  // The first visit changed the month, the year and the window's column. Title reads at the
  // opening position, so this check fails if any of the three is carried over.
  s.term.Type("Z").Then([&] { EXPECT_EQ(Title(s.term), "January, 1994"); });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}
