#pragma once
// One month drawn as a framed, coloured six-week grid, the way the calendar reads it.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// Cells of an 80-column screen image: element (row - 1) * 80 + col for row and col from 1
// (element 0 unused), each (attribute << 8) | character.
using MonthGridImage = std::vector<std::uint16_t>;
constexpr int kMonthGridImageSize = 2011;

// Writes text with one attribute from (row, col), both 1-based; what falls past the image is cut.
void PutCells(MonthGridImage& image, std::string_view text, int row, int col, std::uint8_t attr);

// Lowest and highest year the grid draws: its title holds four year digits and day 0 is in 1899.
constexpr int kMonthGridFirstYear = 1899;
constexpr int kMonthGridLastYear = 9999;

// One day of a month's six-week grid: its number, and whether it is of the month itself (else of
// the month before or after).
struct GridDay {
  int day = 0;
  bool ofMonth = false;
  bool isToday = false;  // the system date, in the month itself
  bool operator==(const GridDay&) const = default;
};
// The month of `date` (MM-DD-YYYY or MM-DD-YY; shorter than 8 characters: `today`), its month and
// year held to what the grid shows, and its 42 days in reading order, Sunday first.
struct MonthLayout {
  int month = 1, year = kMonthGridFirstYear;
  std::array<GridDay, 42> days{};
};
MonthLayout LayOutMonth(std::string_view date, std::string_view today);

// The month of `date` (MM-DD-YYYY or MM-DD-YY; shorter than 8 characters: `today`) in rows
// 5-22, columns 43-78. `today` is the system date, MM-DD-YYYY; its day is coloured when it falls
// in the drawn month.
MonthGridImage DrawMonthGrid(std::string_view date, std::string_view today);
