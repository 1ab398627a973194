#pragma once
// Date arithmetic on day numbers (1 January 1899 = day 0, a Sunday) and the month-grid renderer
// that draws one month into an 80-column cell image.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// 1 for a leap year, else 0.
int IsLeapYear(std::uint16_t y);

// Day number of a calendar date; a year below 100 is taken as 19xx.
void DayNumber(std::int16_t m, std::int16_t d, std::int16_t y, std::int32_t& n);

// Calendar date of a day number; a negative day number gives 31 December 1898.
void DATER2A(std::int16_t& m, std::int16_t& d, std::int16_t& y, std::int32_t n);

// Writes the English name of month m into the first characters of buf (its length is kept;
// a buffer shorter than the name gets only what fits) and returns the name's length, also in len.
int MonthName(std::string& buf, int& len, int m);

// Numeric value of the digits at the start of s (after leading blanks); 0 when there are none.
int LeadingNumber(std::string_view s);

// Month, day and year of a MM-DD-YYYY or MM-DD-YY text, a two-digit year taken as 19xx.
struct DateParts {
  int month = 0, day = 0, year = 0;
};
DateParts ParseDateText(std::string_view text);

// Lowest and highest year DCAL draws: its title holds four year digits and day 0 is in 1899.
constexpr int kDcalFirstYear = 1899;
constexpr int kDcalLastYear = 9999;

// Cell image layout: element (row - 1) * 80 + col for row and col from 1; element 0 unused.
constexpr int kCellImageSize = 2011;

// Draws the month of `date` (MM-DD-YYYY or MM-DD-YY; shorter than 8 characters: `today`) as a
// framed, coloured six-week grid into rows 5-22, columns 43-78 of the image. `today` is the
// system date, MM-DD-YYYY; its day is coloured when it falls in the drawn month.
void DCAL(std::vector<std::uint16_t>& image, std::string_view date, std::string_view today);
