#include "accessories/calendar.h"

#include <algorithm>
#include <cstdio>

#include "accessories/dates.h"
#include "platform/cp437_literal.h"
#include "platform/clock.h"
#include "runtime/popup_screen.h"
#include "screen/text.h"

namespace {

// The week-day names over the grid and the keys under it.
constexpr PlacedText kLegend[] = {
    {4, 4, "SU   MO   TU   WE   TH   FR   SA", kYellow},
    {19, 1, "+", kLightCyan},
    {19, 3, "- Next Month", kBrightWhite},
    {19, 20, "Page Up", kLightCyan},
    {19, 28, "- Next Year", kBrightWhite},
    {20, 1, "-", kLightCyan},
    {20, 3, "- Last Month", kBrightWhite},
    {20, 18, "Page Down", kLightCyan},
    {20, 28, "- Last Year", kBrightWhite},
};
// The grid: seven columns of four cells.
constexpr std::initializer_list<int> kGridColumns = {4, 4, 4, 4, 4, 4, 4};

class CalendarScreen {
 public:
  explicit CalendarScreen(PopupScreen& app) : app_(app) {}

  void Run();

 private:
  void Draw();
  void Step(int monthStep, int yearStep);

  PopupScreen& app_;
  int month_ = 1, year_ = 1994;
  CalendarYears years_;
  std::string dateText_;
};

void CalendarScreen::Run() {
  app_.popups.Open({.column = 41, .row = 2, .width = 38, .height = 20, .frameColor = kBrightWhite,
                    .textColor = kBrightWhite});
  app_.Redraw();

  dateText_ = app_.clock.DateText();
  app_.popups.Place(kPopupWindow, 2, 41, kYellow);

  // The first display is always the system month in its own year, whatever the century; the
  // keys then move within BrowseYears of that year (1910-1999 for a date in that span).
  const Date now = ParseDateText(dateText_);
  month_ = std::clamp(now.month, 1, 12);
  year_ = std::clamp(now.year, kMonthGridFirstYear, kMonthGridLastYear);
  years_ = BrowseYears(year_);
  Draw();

  static constexpr Key kOwnKeys[] = {keys::PgUp, keys::PgDn};
  const ModalKeys modal{.helpTopic = help::kCalendar,
                        .drag = DragLimits{.leftmost = 2, .rightmost = 41, .topmost = 2, .bottom = 4},
                        .own = kOwnKeys};
  for (;;) {
    const Key k = app_.ReadModalKey(modal);
    if (k == keys::PgUp) {
      Step(0, 1);
    } else if (k == keys::PgDn) {
      Step(0, -1);
    } else if (k == keys::Esc) {
      break;
    } else if (k == Key::Char('-') || k == Key::Char('_')) {
      Step(-1, 0);
    } else if (k == Key::Char('+') || k == Key::Char('=')) {
      Step(1, 0);
    }
  }
  app_.popups.CloseAll();
}

void CalendarScreen::Step(int monthStep, int yearStep) {
  const CalendarMonth next = StepCalendar({month_, year_}, monthStep, yearStep, years_);
  month_ = next.month;
  year_ = next.year;
  // The text only has to name the month, so the day is 01: a step forward from December 1994 gives
  // "01-01-1995".
  char text[16];
  std::snprintf(text, sizeof text, "%02d-01-%04d", month_, year_);
  dateText_ = text;
  Draw();
}

void CalendarScreen::Draw() {
  const bool timerWasOn = app_.TimerEnabled();
  app_.SetTimerEnabled(false);

  const MonthLayout layout = LayOutMonth(dateText_, app_.clock.DateText());
  const CalendarPage page = CalendarPageOf(layout);

  WindowLayer& win = app_.win;
  win.WinSetFrame(kPopupWindow, 2, kBrightWhite, kBlack);
  // One title colour for every draw, so that stepping does not change it.
  win.WinSetColor(kPopupWindow, kYellow, kBlack);
  const int titleLength = static_cast<int>(page.title.size());
  win.WinPrintAt(kPopupWindow, 1, std::max(1, (38 - titleLength) / 2 - 4), "      " + page.title + "      ");

  win.WinSetColor(kPopupWindow, kYellow, kBlack);
  for (int r = 6; r <= 16; r += 2) win.WinPrintAt(kPopupWindow, r, 2, BoxRow("│ ││"_cp437, kGridColumns));
  for (int r = 7; r <= 15; r += 2) win.WinPrintAt(kPopupWindow, r, 2, BoxRow("├─┼┤"_cp437, kGridColumns));
  win.WinPrintAt(kPopupWindow, 5, 1, " " + BoxRow("┌─┬┐"_cp437, kGridColumns));
  win.WinPrintAt(kPopupWindow, 17, 1, " " + BoxRow("└─┴┘"_cp437, kGridColumns));
  win.WinPrintAt(kPopupWindow, kLegend);

  // Only the displayed month's own day is today's: a matching day among the neighbouring months
  // stays plain.
  for (size_t i = 0; i < page.labels.size(); ++i) {
    if (layout.days[i].isToday)
      win.WinSetColor(kPopupWindow, kBlink | kBrightWhite, kBlue);
    else
      win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
    win.WinPrintAt(kPopupWindow, 6 + 2 * static_cast<int>(i / 7), 4 + 5 * static_cast<int>(i % 7), page.labels[i]);
  }
  app_.Redraw();
  app_.SetTimerEnabled(timerWasOn);
}

}  // namespace

CalendarPage CalendarPageOf(const MonthLayout& month) {
  CalendarPage page;
  page.title = std::string(MonthName(month.month)) + ", " + std::to_string(month.year);
  for (size_t i = 0; i < page.labels.size(); ++i) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d", month.days[i].day);
    page.labels[i] = label;
  }
  return page;
}

CalendarYears BrowseYears(int systemYear) {
  // The 1900s span stays as it was; a later system date extends it to the end of its own
  // century, so that today's month and its neighbours can be browsed with full years.
  CalendarYears y;
  y.first = std::min(1910, systemYear);
  // For 2024 this is 2024 - 24 + 99 = 2099, unless the month grid ends sooner; for 1994 it is
  // 1999.
  y.last = std::min(kMonthGridLastYear, std::max(1999, systemYear - systemYear % 100 + 99));
  y.first = std::max(y.first, kMonthGridFirstYear);
  return y;
}

// The month step must be -1, 0 or 1, because a month outside 1 to 12 simply becomes 12 or 1. At
// the ends only the year is held: with 1999 as the last year, December 1999 plus one month gives
// January 1999.
CalendarMonth StepCalendar(CalendarMonth shown, int monthStep, int yearStep, CalendarYears years) {
  int month = shown.month + monthStep;
  int year = shown.year + yearStep;
  if (month <= 0) {
    month = 12;
    --year;
  } else if (month >= 13) {
    month = 1;
    ++year;
  }
  if (year >= years.last) year = years.last;
  if (year <= years.first) year = years.first;
  return {month, year};
}

void Calendar(PopupScreen& app) { CalendarScreen(app).Run(); }
