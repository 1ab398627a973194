#pragma once
// The month calendar: one month as a six-week grid in window 1, stepped by month and year.
#include <array>
#include <string>

#include "accessories/month_grid.h"

class PopupScreen;

void Calendar(PopupScreen& app);

// What the calendar shows of a month: "January, 1994" and the 42 day labels (two characters each,
// right-aligned) in reading order.
struct CalendarPage {
  std::string title;
  std::array<std::string, 42> labels;
};
CalendarPage CalendarPageOf(const MonthLayout& month);

// The years the month and year keys move within, for a system date in `systemYear`.
struct CalendarYears {
  int first = 1910, last = 1999;
};
CalendarYears BrowseYears(int systemYear);

struct CalendarMonth {
  int month = 1, year = 1994;
  bool operator==(const CalendarMonth&) const = default;
};
// One month or year key: month and year step, then the year is held inside `years`.
CalendarMonth StepCalendar(CalendarMonth shown, int monthStep, int yearStep, CalendarYears years);
