#pragma once
// Date arithmetic on day numbers: 1 January 1899 is day 0, a Sunday.
#include <cstdint>
#include <string_view>

struct Date {
  int month = 0, day = 0, year = 0;
  bool operator==(const Date&) const = default;
};

bool IsLeapYear(int year);

// Day number of a calendar date; a year below 100 is taken as 19xx. A month number is read as
// its low four bits, held to 1-12, and a day as its low five bits after subtracting one.
std::int32_t DayNumber(Date date);

// Calendar date of a day number; a negative day number gives 31 December 1898.
Date DateFromDayNumber(std::int32_t n);

// The English name of month m; a number outside 1-12 (after its low four bits) gives "X".
std::string_view MonthName(int m);

// Numeric value of the digits at the start of s (after leading blanks); 0 when there are none.
int LeadingNumber(std::string_view s);

// The date of a MM-DD-YYYY or MM-DD-YY text, a two-digit year taken as 19xx.
Date ParseDateText(std::string_view text);
