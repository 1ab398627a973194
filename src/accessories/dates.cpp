#include "accessories/dates.h"

#include <algorithm>
#include <cstdio>

#include "screen/services.h"
#include "screen/windows.h"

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

std::string Repeat(std::string_view unit, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += unit;
  return s;
}

}  // namespace

int IsLeapYear(std::uint16_t y) {
  if (y % 400 == 0) return 1;
  if (y % 4 != 0) return 0;
  return y % 100 == 0 ? 0 : 1;
}

void DayNumber(std::int16_t m, std::int16_t d, std::int16_t y, std::int32_t& n) {
  // Masked month numbers 0 and 13-15 would index past the table.
  const int month = std::clamp(m & 15, 1, 12);
  n = kDaysBefore[month - 1] + ((d - 1) & 31);
  int year = y;
  if (year < 100) year += 1900;
  if (year >= 0 && IsLeapYear(static_cast<std::uint16_t>(year)) && month > 2) ++n;
  for (int c = year - 1; c >= 1899; --c) n += 365 + IsLeapYear(static_cast<std::uint16_t>(c));
}

void DATER2A(std::int16_t& m, std::int16_t& d, std::int16_t& y, std::int32_t n) {
  auto leap = [](int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; };
  int year = 1899;
  while (n >= 365) {
    n -= leap(year) ? 366 : 365;
    ++year;
  }
  if (n < 0) {
    m = 12;
    d = 31;
    y = static_cast<std::int16_t>(year - 1);
    return;
  }
  ++n;
  const char* lengths = kMonthLengths[leap(year) ? 1 : 0];
  int month = 1;
  while (month < 12 && lengths[month - 1] - 20 < n) {
    n -= lengths[month - 1] - 20;
    ++month;
  }
  m = static_cast<std::int16_t>(month);
  d = static_cast<std::int16_t>(n);
  y = static_cast<std::int16_t>(year);
}

int MonthName(std::string& buf, int& len, int m) {
  const int k = ((m - 1) & 15) + 1;
  size_t i = 0;
  for (int seen = 0; i < sizeof kMonthNames - 1; ++i) {
    if (IsCapital(kMonthNames[i]) && ++seen == k) break;
  }
  size_t end = i + 1;
  while (end < sizeof kMonthNames - 1 && !IsCapital(kMonthNames[end])) ++end;
  len = static_cast<int>(end - i);
  for (size_t j = 0; j < end - i && j < buf.size(); ++j) buf[j] = kMonthNames[i + j];
  return len;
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

DateParts ParseDateText(std::string_view text) {
  DateParts p;
  p.month = LeadingNumber(text);
  if (text.size() > 3) p.day = LeadingNumber(text.substr(3, 2));
  if (text.size() > 6) p.year = LeadingNumber(text.substr(6));
  if (p.year < 100) p.year += 1900;
  return p;
}

void DCAL(std::vector<std::uint16_t>& image, std::string_view date, std::string_view today) {
  const std::uint8_t frame = MakeAttr(5, 0), grid = MakeAttr(5, 1), title = MakeAttr(11, 5),
                     header = MakeAttr(1, 7), neighbour = MakeAttr(5, 1),
                     weekday = MakeAttr(15, 1), weekend = MakeAttr(7, 1),
                     todayAttr = MakeAttr(14, 1);
  const std::string h34 = Repeat("\xC4", 34);

  PutCells(image, "\xDA" + h34 + "\xBF", 5, 43, frame);
  for (int r : {6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21})
    PutCells(image, "\xB3" + std::string(34, ' ') + "\xB3", r, 43, frame);
  PutCells(image, "\xC3" + h34 + "\xB4", 8, 43, frame);
  PutCells(image, "\xC0" + h34 + "\xD9", 22, 43, frame);

  // Only the month and year count: the grid always starts from the first of the month.
  const DateParts asked = ParseDateText(date.size() < 8 ? today : date);
  const int month = std::clamp(asked.month, 1, 12);
  const int year = std::clamp(asked.year, kDcalFirstYear, kDcalLastYear);
  const DateParts now = ParseDateText(today);
  const int todayDay = (now.month == month && now.year == year) ? now.day : 0;

  std::string name(9, ' ');
  int nameLen = 0;
  MonthName(name, nameLen, month);
  std::string field(34, ' ');
  const std::string text = name.substr(0, static_cast<size_t>(nameLen)) + " " + std::to_string(year);
  field.replace(static_cast<size_t>(17 - (nameLen + 6) / 2 - 1), text.size(), text);
  PutCells(image, field, 6, 44, title);

  PutCells(image, " Su   Mo   Tu   We   Th   Fr   Sa ", 7, 44, header);

  const std::string bar4 = Repeat("\xC4", 4);
  PutCells(image, bar4 + Repeat("\xC2" + bar4, 6), 9, 44, grid);
  for (int r = 10; r <= 20; r += 2) PutCells(image, "    " + Repeat("\xB3    ", 6), r, 44, grid);
  for (int r = 11; r <= 19; r += 2) PutCells(image, bar4 + Repeat("\xC5" + bar4, 6), r, 44, grid);
  PutCells(image, bar4 + Repeat("\xC1" + bar4, 6), 21, 44, grid);

  std::int32_t first = 0, next = 0;
  const auto y16 = static_cast<std::int16_t>(year);
  DayNumber(static_cast<std::int16_t>(month), 1, y16, first);
  if (month == 12)
    DayNumber(1, 1, static_cast<std::int16_t>(year + 1), next);
  else
    DayNumber(static_cast<std::int16_t>(month + 1), 1, y16, next);
  const int length = next - first;
  std::int16_t pm = 0, pd = 0, py = 0;
  DATER2A(pm, pd, py, first - 1);
  const int previousLength = pd;

  // Cells in reading order: week k = cell / 7, weekday l = cell % 7 (Sunday first).
  auto put = [&](int cell, int day, std::uint8_t attr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d ", day);
    PutCells(image, buf, 10 + 2 * (cell / 7), 44 + 5 * (cell % 7), attr);
  };
  const int lead = static_cast<int>(first % 7);
  int cell = 0;
  for (int i = 0; i < lead; ++i) put(cell++, previousLength - lead + 1 + i, neighbour);
  for (int d = 1; d <= length; ++d) {
    const int l = cell % 7;
    put(cell++, d, d == todayDay ? todayAttr : (l == 0 || l == 6) ? weekend : weekday);
  }
  for (int d = 1; cell < 42; ++d) put(cell++, d, neighbour);
}
