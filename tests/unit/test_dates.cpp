// Date routines, the month grid and the calendar's reading of it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sys/wait.h>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "accessories/calendar.h"
#include "accessories/dates.h"
#include "accessories/month_grid.h"
#include "screen/windows.h"
#include "support/screen_text.h"

namespace {

using Image = MonthGridImage;

// The default today lies in June 1950, so other months are drawn without a today cell unless the
// caller passes one.
Image Render(const std::string& date, const std::string& today = "06-15-1950") {
  return DrawMonthGrid(date, today);
}

// Rows and columns count from 1 and the screen is 80 wide, with row 1, column 1 in element 1. Row
// 2, column 3 is therefore element 83.
std::uint16_t At(const Image& image, int row, int col) {
  return image[static_cast<size_t>((row - 1) * 80 + col)];
}

// The low byte of a cell is its code page 437 character, so a frame piece must go through
// ScreenText before it is compared with a UTF-8 literal.
std::string TextAt(const Image& image, int row, int col, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += static_cast<char>(At(image, row, col + i) & 0xFF);
  return s;
}

// The high byte of a cell is its colour attribute: 0x1E61 is an "a" in attribute 0x1E.
std::uint8_t AttrAt(const Image& image, int row, int col) {
  return static_cast<std::uint8_t>(At(image, row, col) >> 8);
}

// The 42 day cells of a drawn month, in reading order.
struct GridCell {
  // The number as drawn. It can occur twice in one grid, since neighbouring months fill the spare
  // cells; the attribute tells them apart.
  int day;
  std::uint8_t attr;
};
// Reads the picture back instead of asking the layout, so the tests check what is really drawn.
// Cell k * 7 + l is week k, weekday l, with Sunday first.
std::vector<GridCell> Cells(const Image& image) {
  std::vector<GridCell> cells;
  for (int k = 0; k < 6; ++k)
    for (int l = 0; l < 7; ++l) {
      // Weeks are two rows apart, with a rule between them, and days five columns apart: rows 10
      // to 20 and columns 44 to 74. stoi skips the blanks before a one-digit day.
      const int row = 10 + 2 * k, col = 44 + 5 * l;
      cells.push_back({std::stoi(TextAt(image, row, col, 3)), AttrAt(image, row, col)});
    }
  return cells;
}

// Counts the cells that are not in the neighbouring months' colour, attribute (5, 1). Changing
// that colour in the grid would break this helper and the tests that look for it.
int MonthLength(int month, int year) {
  char date[16];
  std::snprintf(date, sizeof date, "%02d-01-%04d", month, year);
  int count = 0;
  for (const GridCell& c : Cells(Render(date)))
    if (c.attr != MakeAttr(5, 1)) ++count;
  return count;
}

std::int32_t Day(int m, int d, int y) { return DayNumber({m, d, y}); }

}  // namespace

// Covers the century rule: 1900 and 2100 are divisible by 100 but not by 400 and are common years,
// while 2000 and 2400 are leap years.
TEST(Dates, LeapYearRules) {
  const std::pair<int, int> cases[] = {{1900, 0}, {1996, 1}, {2000, 1}, {1998, 0},
                                       {2100, 0}, {2400, 1}, {1899, 0}, {2024, 1}};
  for (auto [year, leap] : cases) EXPECT_EQ(IsLeapYear(year), leap != 0) << year;
}

// Day 0 is 1 January 1899. 1 March 1900 is 365 + 31 + 28 = 424, as 1900 has no 29 February. Years
// 0 and 96 are taken as 1900 and 1996.
TEST(Dates, DayNumberExamplesAndTwoDigitYears) {
  EXPECT_EQ(Day(1, 1, 1899), 0);
  EXPECT_EQ(Day(1, 1, 1900), 365);
  EXPECT_EQ(Day(3, 1, 1900), 424);
  EXPECT_EQ(Day(1, 1, 0), 365);
  EXPECT_EQ(Day(2, 29, 96), Day(2, 29, 1996));
  EXPECT_EQ(Day(3, 1, 1996) - Day(2, 28, 1996), 2);
}

TEST(Dates, DayNumberOutOfRangeMonthsStayInTheTable) {
  // Masked months 0 and 13-15 must not read outside the days-before table.
  EXPECT_EQ(Day(0, 1, 1950), Day(1, 1, 1950));
  // After the mask, 15 is held at December and 0 at January, whereas 17 has already become 1.
  EXPECT_EQ(Day(15, 1, 1950), Day(12, 1, 1950));
  EXPECT_EQ(Day(17, 1, 1950), Day(1, 1, 1950));  // 17 AND 15 = 1
}

// Includes the day before the origin, which must give 1898 and not a negative day, and the last
// day of a leap year, where an estimate of the year is easily one off.
TEST(Dates, DateFromDayNumberEdgeCases) {
  struct Case {
    std::int32_t n;
    int m, d, y;
  } const cases[] = {
      {-1, 12, 31, 1898}, {0, 1, 1, 1899}, {365, 1, 1, 1900}, {Day(12, 31, 1996), 12, 31, 1996},
      {Day(2, 29, 2000), 2, 29, 2000}, {Day(12, 31, 2026), 12, 31, 2026},
  };
  for (const Case& c : cases) EXPECT_EQ(DateFromDayNumber(c.n), (Date{c.m, c.d, c.y})) << c.n;
}

TEST(Dates, DayNumbersAgreeWithTheStandardCalendarEveryDay) {
  // Every day from 1899 to 2199: the day number counts from 1 January 1899 as the standard
  // library counts, and DateFromDayNumber gives the date back.
  using namespace std::chrono;
  // The range takes in 1900 and 2100, which skip the leap day, and 2000, which has it.
  const sys_days origin{year{1899} / January / 1};
  for (sys_days day = origin; day < sys_days{year{2200} / January / 1}; day += days{1}) {
    const year_month_day ymd{day};
    const int y = static_cast<int>(ymd.year()), m = static_cast<int>(static_cast<unsigned>(ymd.month())),
              d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    const std::int32_t n = Day(m, d, y);
    // ASSERT stops at the first wrong day; one slip would otherwise be reported for each of the
    // tens of thousands of days after it.
    ASSERT_EQ(n, (day - origin).count()) << m << '-' << d << '-' << y;
    ASSERT_EQ(DateFromDayNumber(n), (Date{m, d, y})) << n;
  }
}

TEST(Dates, MonthNames) {
  const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(MonthName(m), names[m - 1]);
  // Numbers outside 1-12, after their low four bits, name no month.
  for (int m : {0, 13, 16}) EXPECT_EQ(MonthName(m), "X") << m;
  // 17 AND 15 is 1, hence January, while 16 becomes 0 and 13 stays 13, both without a name.
  EXPECT_EQ(MonthName(17), "January");
}

TEST(MonthGrid, PutCellsWritesFromElementOne) {
  // Row 26, column 10 is element 25 * 80 + 10 = 2010, the last of 2011, so in "xyz" only the x
  // fits.
  std::vector<std::uint16_t> image(2011, 0);
  PutCells(image, "ab", 2, 3, 0x1E);
  EXPECT_EQ(image[83], 0x1E61);
  EXPECT_EQ(image[84], 0x1E62);
  PutCells(image, "xyz", 26, 10, 7);  // past the end: cut, not written out of bounds
  EXPECT_EQ(image[2010], 0x0778);
}

// 1 January 1994 is a Saturday, so six December days come first and day d stands in cell d + 5.
// The 15th is cell 20, and 1 February is cell 37.
TEST(MonthGrid, January1994Layout) {
  const Image image = Render("01-15-1994", "01-15-1994");
  // Frame, title field, header.
  EXPECT_EQ(ScreenText(TextAt(image, 5, 43, 2)), "┌─");
  EXPECT_EQ(ScreenText(TextAt(image, 5, 78, 1)), "┐");
  EXPECT_EQ(ScreenText(TextAt(image, 8, 43, 1)), "├");
  EXPECT_EQ(ScreenText(TextAt(image, 22, 78, 1)), "┘");
  EXPECT_EQ(AttrAt(image, 5, 43), MakeAttr(5, 0));
  // The title fills the 34 columns between the frame sides at 43 and 78: 10 blanks, 12 letters and
  // digits, 12 blanks. Unlike the calendar's title it has no comma.
  EXPECT_EQ(TextAt(image, 6, 44, 34), std::string(10, ' ') + "January 1994" + std::string(12, ' '));
  EXPECT_EQ(AttrAt(image, 6, 44), MakeAttr(11, 5));
  EXPECT_EQ(TextAt(image, 7, 44, 34), " Su   Mo   Tu   We   Th   Fr   Sa ");
  EXPECT_EQ(AttrAt(image, 7, 44), MakeAttr(1, 7));
  // Column 48 is the first divider between days, so it shows a tee in rows 9 and 21 and a cross in
  // row 11.
  EXPECT_EQ(ScreenText(TextAt(image, 9, 44, 6)), "────┬─");
  EXPECT_EQ(ScreenText(TextAt(image, 21, 48, 1)), "┴");
  EXPECT_EQ(ScreenText(TextAt(image, 11, 48, 1)), "┼");

  const CalendarPage page = CalendarPageOf(LayOutMonth("01-15-1994", "01-15-1994"));
  EXPECT_EQ(page.title, "January, 1994");
  const std::vector<std::string> first(page.labels.begin(), page.labels.begin() + 7);
  const std::vector<std::string> last(page.labels.begin() + 35, page.labels.end());
  EXPECT_EQ(first, (std::vector<std::string>{"26", "27", "28", "29", "30", "31", " 1"}));
  EXPECT_EQ(last, (std::vector<std::string>{"30", "31", " 1", " 2", " 3", " 4", " 5"}));

  // Colours: neighbours, weekend, weekdays and today (Saturday the 15th).
  const std::vector<GridCell> cells = Cells(image);
  EXPECT_EQ(cells[0].attr, MakeAttr(5, 1));
  EXPECT_EQ(cells[6].attr, MakeAttr(7, 1));   // Saturday the 1st
  EXPECT_EQ(cells[8].attr, MakeAttr(15, 1));  // Monday the 3rd
  EXPECT_EQ(cells[20].day, 15);
  EXPECT_EQ(cells[20].attr, MakeAttr(14, 1));
  EXPECT_EQ(cells[37].attr, MakeAttr(5, 1));
}

TEST(MonthGrid, TodayOnlyInItsOwnMonthAndYear) {
  // The same day in another month, in another year, and in a year with the same last two digits:
  // the full year has to match.
  for (const char* today : {"02-15-1994", "01-15-1995", "01-15-2094"}) {
    for (const GridCell& c : Cells(Render("01-01-94", today)))
      EXPECT_NE(c.attr, MakeAttr(14, 1)) << today;
  }
  // A today's day that also occurs among the neighbouring days colours only the month's own.
  int todays = 0;
  // This grid shows a 30 twice, 30 December in cell 4 and 30 January in cell 35. Comparing day
  // numbers alone would colour both.
  for (const GridCell& c : Cells(Render("01-01-94", "01-30-1994")))
    if (c.attr == MakeAttr(14, 1)) {
      ++todays;
      EXPECT_EQ(c.day, 30);
    }
  EXPECT_EQ(todays, 1);
}

TEST(MonthGrid, DateTextForms) {
  const Image full = Render("03-01-1994");
  EXPECT_EQ(Render("03-01-94"), full);
  EXPECT_EQ(Render("03-27-94"), full);  // the day part is ignored
  // An empty date falls back to the month of today, here March 1994. The images are compared with
  // their attributes, so the today cell must match too.
  EXPECT_EQ(Render("", "03-09-1994"), Render("03-01-94", "03-09-1994"));  // short: the system date
  // "3-1-94" has six characters and is not read as March; the default today puts June 1950 in its
  // place.
  EXPECT_EQ(Render("3-1-94"), Render("06-01-1950"));  // fewer than 8 characters
}

TEST(MonthGrid, MonthLengths) {
  const struct {
    int month, year, length;
  } cases[] = {{2, 1900, 28}, {2, 1996, 29}, {2, 2000, 29}, {2, 1998, 28}, {2, 2026, 28},
               {4, 1994, 30}, {12, 1999, 31}, {2, 2100, 28}};
  for (const auto& c : cases) EXPECT_EQ(MonthLength(c.month, c.year), c.length) << c.month << "/" << c.year;
}

// February 1998 starts on a Sunday and fills exactly four weeks. There are no leading days, and
// cells 28 to 41 hold 1 to 14 March.
TEST(MonthGrid, MonthStartingOnSunday) {
  const std::vector<GridCell> cells = Cells(Render("02-01-98"));
  EXPECT_EQ(cells[0].day, 1);
  EXPECT_NE(cells[0].attr, MakeAttr(5, 1));
  for (int i = 28; i < 42; ++i) {
    EXPECT_EQ(cells[static_cast<size_t>(i)].day, i - 27);
    EXPECT_EQ(cells[static_cast<size_t>(i)].attr, MakeAttr(5, 1));
  }
}

TEST(MonthGrid, BadDateTextsStayInsideTheGrid) {
  // Out-of-range months and years are held to what the grid can show instead of reading
  // outside its tables.
  EXPECT_EQ(Render("00-01-1994"), Render("01-01-1994"));
  // The month is held at 12 here, not masked as DayNumber does it; 19 AND 15 would give March.
  EXPECT_EQ(Render("19-01-1994"), Render("12-01-1994"));
  EXPECT_EQ(Render("06-01-99999"), Render("06-01-9999"));
  EXPECT_EQ(Render("06-01-1234"), Render("06-01-1899"));
  // Text without digits behaves like zeros: month 0 is held at January, and year 0 is the
  // two-digit form of 1900.
  EXPECT_EQ(Render("xx-yy-zzzz"), Render("01-01-1900"));
  EXPECT_EQ(Render("01-01-1994").size(), static_cast<size_t>(kMonthGridImageSize));
}

TEST(Calendar, TitleForEveryMonth) {
  const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
  for (int year : {1910, 1994, 2026, 2099}) {
    for (int m = 1; m <= 12; ++m) {
      char date[16];
      std::snprintf(date, sizeof date, "%02d-01-%04d", m, year);
      EXPECT_EQ(CalendarPageOf(LayOutMonth(date, "06-15-1950")).title,
                std::string(names[m - 1]) + ", " + std::to_string(year));
    }
  }
}

// The calendar's labels and the month grid come from one layout: every label is the day the
// grid draws in that cell, and only the month's own days are in its colours.
TEST(Calendar, LabelsAreTheDaysTheGridDraws) {
  // The months include one that starts on a Sunday, a leap February, a December that runs into the
  // next year, and June 2026, the only one with a today cell.
  for (const char* date : {"01-01-1994", "02-01-1998", "02-01-2000", "12-01-1999", "06-01-2026"}) {
    const MonthLayout layout = LayOutMonth(date, "06-15-2026");
    const CalendarPage page = CalendarPageOf(layout);
    const std::vector<GridCell> cells = Cells(Render(date, "06-15-2026"));
    for (size_t i = 0; i < 42; ++i) {
      EXPECT_EQ(std::stoi(page.labels[i]), cells[i].day) << date << " cell " << i;
      EXPECT_EQ(page.labels[i].size(), 2u);
      EXPECT_EQ(layout.days[i].ofMonth, cells[i].attr != MakeAttr(5, 1)) << date << " cell " << i;
      EXPECT_EQ(layout.days[i].isToday, cells[i].attr == MakeAttr(14, 1)) << date << " cell " << i;
    }
  }
}

// Years up to 1999 browse to 1999 and those from 2000 to 2099. The range starts at 1910, or at the
// shown year when that is earlier, so the shown year is not left outside it.
TEST(Calendar, BrowseYearsAndSteps) {
  EXPECT_EQ(BrowseYears(1994).first, 1910);
  EXPECT_EQ(BrowseYears(1994).last, 1999);
  EXPECT_EQ(BrowseYears(2026).first, 1910);
  EXPECT_EQ(BrowseYears(2026).last, 2099);
  EXPECT_EQ(BrowseYears(2000).last, 2099);
  EXPECT_EQ(BrowseYears(1905).first, 1905);

  const CalendarYears nineties = BrowseYears(1994), now = BrowseYears(2026);
  // A month step past December or January carries into the year, but the year is held inside the
  // range while the month still wraps: 12/1999 forward gives 1/1999, and 1/1910 back gives
  // 12/1910.
  const struct {
    int month, year, monthStep, yearStep;
    CalendarYears years;
    int wantMonth, wantYear;
  } cases[] = {
      {1, 1994, 1, 0, nineties, 2, 1994},    {12, 1994, 1, 0, nineties, 1, 1995},
      {1, 1994, -1, 0, nineties, 12, 1993},  {1, 1910, -1, 0, nineties, 12, 1910},
      {12, 1999, 1, 0, nineties, 1, 1999},   {5, 1910, 0, -1, nineties, 5, 1910},
      {5, 1999, 0, 1, nineties, 5, 1999},    {12, 2026, 1, 0, now, 1, 2027},
      {1, 2026, -1, 0, now, 12, 2025},       {1, 2000, -1, 0, now, 12, 1999},
      {12, 2099, 1, 0, now, 1, 2099},        {3, 2026, 0, -1, now, 3, 2025},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StepCalendar({c.month, c.year}, c.monthStep, c.yearStep, c.years),
              (CalendarMonth{c.wantMonth, c.wantYear}))
        << c.month << "/" << c.year << " step " << c.monthStep << "," << c.yearStep;
  }
}

namespace {

// Month grids from the system's calendar program: (month, year) -> weeks of seven days, 0 blank.
using Weeks = std::vector<std::vector<int>>;
// `status` is 0 when done, 3 when neither program is installed, another value on a failure.
std::map<std::pair<int, int>, Weeks> ReferenceGrids(int fromYear, int toYear, int& status) {
  std::map<std::pair<int, int>, Weeks> grids;
  // Each month is preceded by a line "@ month year" that the reader below splits on. For ncal, -b
  // asks for weeks as rows and -h turns off the highlight of today, whose extra bytes would upset
  // the fixed columns.
  const std::string script =
      "LC_ALL=C; export LC_ALL; "
      "if command -v ncal >/dev/null 2>&1; then c='ncal -b -h'; "
      "elif command -v cal >/dev/null 2>&1; then c='cal'; else exit 3; fi; "
      "y=" + std::to_string(fromYear) + "; while [ $y -le " + std::to_string(toYear) + " ]; do "
      "for m in 1 2 3 4 5 6 7 8 9 10 11 12; do echo \"@ $m $y\"; $c $m $y || exit 4; done; "
      "y=$((y+1)); done; exit 0";
  FILE* pipe = popen(("{ " + script + "; } 2>/dev/null").c_str(), "r");  // run by sh
  // Stays -1 if the pipe cannot be opened, so the caller sees a failure and not an empty success.
  status = -1;
  if (!pipe) return grids;
  char line[256];
  std::pair<int, int> current{0, 0};
  int lineInMonth = 0;
  while (std::fgets(line, sizeof line, pipe)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    int m = 0, y = 0;
    if (std::sscanf(s.c_str(), "@ %d %d", &m, &y) == 2) {
      current = {m, y};
      lineInMonth = 0;
      continue;
    }
    // The count starts anew at each marker line, so its first two lines are the title and the
    // weekday names. Blank lines that pad a month add no week.
    if (++lineInMonth <= 2 || s.empty()) continue;  // title and weekday header
    std::vector<int> week(7, 0);
    // A day takes two columns and a blank. Trailing blanks are already gone, so a short last week
    // such as "30 31" ends the loop after two fields and the rest stay 0.
    for (size_t l = 0; l < 7 && 3 * l < s.size(); ++l) {
      const std::string field = s.substr(3 * l, 2);
      if (field.find_first_not_of(' ') != std::string::npos) week[l] = std::stoi(field);
    }
    grids[current].push_back(week);
  }
  const int rc = pclose(pipe);
  // A shell ended by a signal has no exit status and counts as a failure.
  status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return grids;
}

}  // namespace

TEST(MonthGrid, EveryMonthOf1910To1999MatchesTheSystemCalendar) {
  int status = -1;
  // Starts a year early because January 1910 is checked against the length of December 1909; 1909
  // to 1999 makes the 91 years expected below.
  const auto grids = ReferenceGrids(1909, 1999, status);
  if (status == 3) GTEST_SKIP() << "neither ncal nor cal is installed";
  ASSERT_EQ(status, 0) << "the system calendar program failed";
  ASSERT_EQ(grids.size(), 91u * 12u);
  for (int year = 1910; year <= 1999; ++year) {
    for (int month = 1; month <= 12; ++month) {
      char date[16];
      // Two-digit years on purpose: 10 to 99 must be read as 1910 to 1999. Today is set to 2050 so
      // that no cell takes its colour.
      std::snprintf(date, sizeof date, "%02d-01-%02d", month, year % 100);
      const std::vector<GridCell> cells = Cells(Render(date, "01-01-2050"));
      const Weeks& weeks = grids.at({month, year});
      const Weeks& before = grids.at(month == 1 ? std::make_pair(12, year - 1) : std::make_pair(month - 1, year));
      // The greatest day in the previous month's grid is its length.
      int previousLength = 0;
      for (const auto& w : before)
        for (int d : w) previousLength = std::max(previousLength, d);

      int nextDay = 1;
      // Tells the blanks before the 1st, which show the previous month, from those after the last
      // day, which show the next.
      bool seenMonth = false;
      for (size_t i = 0; i < 42; ++i) {
        const size_t k = i / 7, l = i % 7;
        // The system prints only the weeks a month needs; the grid has six, so missing weeks count
        // as blank.
        const int want = k < weeks.size() ? weeks[k][l] : 0;
        const GridCell& cell = cells[i];
        SCOPED_TRACE(std::to_string(month) + "/" + std::to_string(year) + " cell " + std::to_string(i));
        if (want != 0) {
          seenMonth = true;
          EXPECT_EQ(cell.day, want);
          EXPECT_EQ(cell.attr, (l == 0 || l == 6) ? MakeAttr(7, 1) : MakeAttr(15, 1));
        } else if (!seenMonth) {
          // Leading days: the previous month's last days, ending with its last.
          const size_t lead = [&] {
            // Reached only for a blank before the 1st, so the first week has at least one and i is
            // less than lead; the unsigned subtraction below cannot wrap.
            size_t n = 0;
            while (weeks[0][n] == 0) ++n;
            return n;
          }();
          // For January 1994 lead is 6 and the previous length 31: cell 0 gives 31 - 5 = 26 and
          // cell 5 gives 31.
          EXPECT_EQ(cell.day, previousLength - static_cast<int>(lead - 1 - i));
          EXPECT_EQ(cell.attr, MakeAttr(5, 1));
        } else {
          EXPECT_EQ(cell.day, nextDay++);
          EXPECT_EQ(cell.attr, MakeAttr(5, 1));
        }
      }
    }
  }
}
