#include "accessories/dates.h"

#include <algorithm>

namespace {

// Days before each month in a common year.
constexpr std::int32_t kDaysBefore[] = {
    0,    // January
    31,   // February
    59,   // March
    90,   // April
    120,  // May
    151,  // June
    181,  // July
    212,  // August
    243,  // September
    273,  // October
    304,  // November
    334,  // December
};

// Month lengths as digits: a digit's code minus 20 is the length ("0" = 28 ... "3" = 31).
constexpr const char* kMonthLengths[] = {
    "303232332323",  // common year
    "313232332323",  // leap year
};

// Each name starts with a capital (bit 5 clear) followed by lower-case letters (bit 5 set);
// the trailing capitals name the out-of-range month numbers.
constexpr char kMonthNames[] =
    "JanuaryFebruaryMarchAprilMayJuneJulyAugustSeptemberOctoberNovemberDecemberXXXXX";

bool IsCapital(char c) { return (static_cast<unsigned char>(c) & 0x20) == 0; }

}  // namespace

bool IsLeapYear(int y) {
  if (y % 400 == 0) return true;
  if (y % 4 != 0) return false;
  return y % 100 != 0;
}

std::int32_t DayNumber(Date date) {
  // Masked month numbers 0 and 13-15 would index past the table.
  const int month = std::clamp(date.month & 15, 1, 12);
  std::int32_t n = kDaysBefore[month - 1] + ((date.day - 1) & 31);
  int year = date.year;
  if (year < 100) year += 1900;
  if (year >= 0 && IsLeapYear(year) && month > 2) ++n;
  for (int c = year - 1; c >= 1899; --c) n += 365 + (IsLeapYear(c) ? 1 : 0);
  return n;
}

Date DateFromDayNumber(std::int32_t n) {
  int year = 1899;
  while (n >= 365) {
    n -= IsLeapYear(year) ? 366 : 365;
    ++year;
  }
  if (n < 0) return {12, 31, year - 1};
  ++n;
  const char* lengths = kMonthLengths[IsLeapYear(year) ? 1 : 0];
  int month = 1;
  while (month < 12 && lengths[month - 1] - 20 < n) {
    n -= lengths[month - 1] - 20;
    ++month;
  }
  return {month, n, year};
}

std::string_view MonthName(int m) {
  const std::string_view names = kMonthNames;
  const int k = ((m - 1) & 15) + 1;
  size_t i = 0;
  for (int seen = 0; i < names.size(); ++i) {
    if (IsCapital(names[i]) && ++seen == k) break;
  }
  size_t end = i + 1;
  while (end < names.size() && !IsCapital(names[end])) ++end;
  return names.substr(i, end - i);
}

int LeadingNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  int v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (v > 99999) return v;  // more digits than any date holds: stop before overflowing
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

Date ParseDateText(std::string_view text) {
  Date p;
  p.month = LeadingNumber(text);
  if (text.size() > 3) p.day = LeadingNumber(text.substr(3, 2));
  if (text.size() > 6) p.year = LeadingNumber(text.substr(6));
  if (p.year < 100) p.year += 1900;
  return p;
}
