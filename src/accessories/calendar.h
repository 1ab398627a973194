#pragma once
// The month calendar: one month as a six-week grid in window 1, stepped by month and year.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class App;

void Calendar(App& app);

// What the calendar takes from a month drawn by DCAL: "January, 1994" and the 42 day labels
// (two characters each, right-aligned) in reading order.
struct CalendarPage {
  std::string title;
  std::array<std::string, 42> labels;
};
CalendarPage ReadCalendarPage(const std::vector<std::uint16_t>& image);

// The years the month and year keys move within, for a system date in `systemYear`.
struct CalendarYears {
  int first = 1910, last = 1999;
};
CalendarYears BrowseYears(int systemYear);

// One month or year key: month and year step, then the year is held inside `years`.
void StepCalendar(int& month, int& year, int monthStep, int yearStep, CalendarYears years);
