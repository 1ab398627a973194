#include "accessories/calendar.h"

#include <algorithm>
#include <cstdio>

#include "accessories/dates.h"
#include "runtime/app.h"
#include "screen/text.h"

namespace {

// A pair of letters in the drawn title fixes the month's name text and where its year starts.
struct TitlePair {
  const char* pair;
  const char* name;
  int yearColumn;
};
constexpr TitlePair kTitlePairs[] = {
    {"nu", "January, ", 62},
    {"br", "February, ", 62},
    {"rc", "March, ", 61},
    {"ri", "April, ", 61},
    {"ay", "May, ", 60},
    {"ne", "June, ", 60},
    {"ly", "July, ", 60},
    {"gu", "August, ", 61},
    {"pt", "September, ", 63},
    {"to", "October, ", 62},
    {"ve", "November, ", 62},
    {"ce", "December, ", 62},
};

struct LegendRow {
  int color, row, column;
  const char* text;
};
constexpr LegendRow kLegend[] = {
    {kYellow, 4, 4, "SU   MO   TU   WE   TH   FR   SA"},
    {kYellow, 5, 1, " \xDA\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC2"
               "\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xBF"},
    {kYellow, 17, 1, " \xC0\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC1"
                "\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xD9"},
    {kLightCyan, 19, 1, "+"},
    {kBrightWhite, 19, 3, "- Next Month"},
    {kLightCyan, 19, 20, "Page Up"},
    {kBrightWhite, 19, 28, "- Next Year"},
    {kLightCyan, 20, 1, "-"},
    {kBrightWhite, 20, 3, "- Last Month"},
    {kLightCyan, 20, 18, "Page Down"},
    {kBrightWhite, 20, 28, "- Last Year"},
};


char CharAt(const MonthGridImage& image, int row, int col) {
  const size_t i = static_cast<size_t>((row - 1) * 80 + col);
  return i < image.size() ? static_cast<char>(image[i] & 0xFF) : ' ';
}

class CalendarScreen {
 public:
  explicit CalendarScreen(App& app) : app_(app) {}

  void Run();

 private:
  void Draw();
  void Step(int monthStep, int yearStep);

  App& app_;
  int month_ = 1, year_ = 1994;
  CalendarYears years_;
  std::string dateText_;
};

void CalendarScreen::Run() {
  app_.popups.Open({.column = 41, .row = 2, .width = 38, .height = 20, .frameColor = kBrightWhite,
                    .textColor = kBrightWhite});
  app_.Redraw();

  dateText_ = app_.platform.clock.DateText();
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
  char text[16];
  std::snprintf(text, sizeof text, "%02d-01-%04d", month_, year_);
  dateText_ = text;
  Draw();
}

void CalendarScreen::Draw() {
  const bool timerWasOn = app_.TimerEnabled();
  app_.SetTimerEnabled(false);

  const std::string today = app_.platform.clock.DateText();
  const CalendarPage page = ReadCalendarPage(DrawMonthGrid(dateText_, today));

  WindowLayer& win = app_.win;
  win.WinSetFrame(kPopupWindow, 2, kBrightWhite, kBlack);
  // One title colour for every draw, so that stepping does not change it.
  win.WinSetColor(kPopupWindow, kYellow, kBlack);
  const int titleLength = static_cast<int>(page.title.size());
  win.WinPrintAt(kPopupWindow, 1, std::max(1, (38 - titleLength) / 2 - 4), "      " + page.title + "      ");

  win.WinSetColor(kPopupWindow, kYellow, kBlack);
  for (int r = 6; r <= 16; r += 2) {
    win.WinPrintAt(kPopupWindow, r, 2, "\xB3" + Repeat("    \xB3", 7));
  }
  for (int r = 7; r <= 15; r += 2) {
    win.WinPrintAt(kPopupWindow, r, 2, "\xC3" + Repeat("\xC4\xC4\xC4\xC4\xC5", 6) + "\xC4\xC4\xC4\xC4\xB4");
  }
  for (const LegendRow& row : kLegend) {
    win.WinSetColor(kPopupWindow, row.color, kBlack);
    win.WinPrintAt(kPopupWindow, row.row, row.column, row.text);
  }

  // Only the displayed month's own cell is today's: its days run from the first " 1" label to
  // the next one, so a matching day among the neighbouring months stays plain.
  const Date now = ParseDateText(today);
  const bool todayShown = now.month == month_ && now.year == year_;
  char todayLabel[16];
  std::snprintf(todayLabel, sizeof todayLabel, "%2d", now.day);
  bool inMonth = false;
  for (int i = 0; i < 42; ++i) {
    const std::string& label = page.labels[static_cast<size_t>(i)];
    if (label == " 1") inMonth = !inMonth;
    if (todayShown && inMonth && label == todayLabel)
      win.WinSetColor(kPopupWindow, kBlink | kBrightWhite, kBlue);
    else
      win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
    win.WinPrintAt(kPopupWindow, 6 + 2 * (i / 7), 4 + 5 * (i % 7), label);
  }
  app_.Redraw();
  app_.SetTimerEnabled(timerWasOn);
}

}  // namespace

CalendarPage ReadCalendarPage(const MonthGridImage& image) {
  CalendarPage page;
  for (int c = 53; c <= 60 && page.title.empty(); ++c) {
    const char a = CharAt(image, 6, c), b = CharAt(image, 6, c + 1);
    for (const TitlePair& t : kTitlePairs) {
      if (t.pair[0] != a || t.pair[1] != b) continue;
      page.title = t.name;
      for (int i = 0; i < 4; ++i) page.title += CharAt(image, 6, t.yearColumn + i);
      break;
    }
  }
  for (int k = 0; k < 6; ++k) {
    for (int l = 0; l < 7; ++l) {
      std::string& label = page.labels[static_cast<size_t>(k * 7 + l)];
      label += CharAt(image, 10 + 2 * k, 45 + 5 * l);
      label += CharAt(image, 10 + 2 * k, 46 + 5 * l);
    }
  }
  return page;
}

CalendarYears BrowseYears(int systemYear) {
  // The 1900s span stays as it was; a later system date extends it to the end of its own
  // century, so that today's month and its neighbours can be browsed with full years.
  CalendarYears y;
  y.first = std::min(1910, systemYear);
  y.last = std::min(kMonthGridLastYear, std::max(1999, systemYear - systemYear % 100 + 99));
  y.first = std::max(y.first, kMonthGridFirstYear);
  return y;
}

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

void Calendar(App& app) { CalendarScreen(app).Run(); }
