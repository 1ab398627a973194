/*
 * Works out which days fill a month's six-week grid and paints that grid into an image of
 * 80-column text cells. LayOutMonth turns the date texts into day cells by way of day numbers;
 * DrawMonthGrid takes that layout and writes frame, title, rules and days through PutCells. The
 * days go last, because the rows of bars beneath them carry blanks that would wipe the numbers.
 */
#include "accessories/month_grid.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "accessories/dates.h"
#include "platform/cp437_literal.h"
#include "screen/text.h"
#include "screen/windows.h"

void PutCells(MonthGridImage& image, std::string_view text, int row, int col, std::uint8_t attr) {
  // The column is added without subtracting 1, so row 1, column 1 is element 1, and row 5, column
  // 43 is 4 * 80 + 43 = 363.
  size_t i = static_cast<size_t>((row - 1) * 80 + col);
  for (char c : text) {
    if (i >= image.size()) return;  // keep inside the image rather than trust every caller
    image[i++] = static_cast<std::uint16_t>((attr << 8) | static_cast<unsigned char>(c));
  }
}

MonthLayout LayOutMonth(std::string_view date, std::string_view today) {
  MonthLayout layout;
  // Only the month and year count: the grid always starts from the first of the month.
  const Date asked = ParseDateText(date.size() < 8 ? today : date);
  layout.month = std::clamp(asked.month, 1, 12);
  layout.year = std::clamp(asked.year, kMonthGridFirstYear, kMonthGridLastYear);
  const int month = layout.month, year = layout.year;
  const Date now = ParseDateText(today);
  // Days start at 1, so 0 matches no cell when today lies in another month.
  const int todayDay = (now.month == month && now.year == year) ? now.day : 0;

  const std::int32_t first = DayNumber({month, 1, year});
  const std::int32_t next = month == 12 ? DayNumber({1, 1, year + 1}) : DayNumber({month + 1, 1, year});
  const int length = next - first;
  const int previousLength = DateFromDayNumber(first - 1).day;
  // Day 0 is a Sunday, so the remainder is the number of cells before the first. January 1994
  // begins on a Saturday: lead is 6, the grid opens with 26 to 31 December and closes with 1 to 5
  // February.
  const int lead = static_cast<int>(first % 7);
  size_t cell = 0;
  for (int i = 0; i < lead; ++i) layout.days[cell++] = {previousLength - lead + 1 + i, false, false};
  for (int d = 1; d <= length; ++d) layout.days[cell++] = {d, true, d == todayDay};
  for (int d = 1; cell < layout.days.size(); ++d) layout.days[cell++] = {d, false, false};
  return layout;
}

MonthGridImage DrawMonthGrid(std::string_view date, std::string_view today) {
  MonthGridImage image(kMonthGridImageSize, 0);
  const std::uint8_t frame = MakeAttr(kMagenta, kBlack), grid = MakeAttr(kMagenta, kBlue),
                     title = MakeAttr(kLightCyan, kMagenta), header = MakeAttr(kBlue, kWhite),
                     neighbour = MakeAttr(kMagenta, kBlue), weekday = MakeAttr(kBrightWhite, kBlue),
                     weekend = MakeAttr(kWhite, kBlue), todayAttr = MakeAttr(kYellow, kBlue);

  PutCells(image, BoxRow("┌─┐"_cp437, {34}), 5, 43, frame);
  for (int r : {6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21})
    PutCells(image, BoxRow("│ │"_cp437, {34}), r, 43, frame);
  PutCells(image, BoxRow("├─┤"_cp437, {34}), 8, 43, frame);
  PutCells(image, BoxRow("└─┘"_cp437, {34}), 22, 43, frame);

  const MonthLayout layout = LayOutMonth(date, today);
  const std::string_view name = MonthName(layout.month);
  const int nameLen = static_cast<int>(name.size());
  std::string field(34, ' ');
  const std::string text = std::string(name) + " " + std::to_string(layout.year);
  // September gives 17 - 7 - 1 = 9, so its 14 characters fill positions 9 to 22. Replacing as many
  // blanks as the text has characters keeps the field 34 wide.
  field.replace(static_cast<size_t>(17 - (nameLen + 6) / 2 - 1), text.size(), text);
  PutCells(image, field, 6, 44, title);

  PutCells(image, " Su   Mo   Tu   We   Th   Fr   Sa ", 7, 44, header);

  // The grid's lines between the day cells: seven of four columns.
  const std::string bar4 = Repeat("─"_cp437, 4);
  PutCells(image, bar4 + Repeat(std::string("┬"_cp437) + bar4, 6), 9, 44, grid);
  for (int r = 10; r <= 20; r += 2) PutCells(image, "    " + Repeat("│    "_cp437, 6), r, 44, grid);
  for (int r = 11; r <= 19; r += 2) PutCells(image, bar4 + Repeat(std::string("┼"_cp437) + bar4, 6), r, 44, grid);
  PutCells(image, bar4 + Repeat(std::string("┴"_cp437) + bar4, 6), 21, 44, grid);

  // Cells in reading order: week k = cell / 7, weekday l = cell % 7 (Sunday first).
  for (size_t cell = 0; cell < layout.days.size(); ++cell) {
    const GridDay& d = layout.days[cell];
    const size_t l = cell % 7;
    // The order of the tests matters: a neighbouring month's weekend stays in the neighbour
    // colour, and today's colour wins over the weekend's.
    const std::uint8_t attr = !d.ofMonth ? neighbour : d.isToday ? todayAttr : (l == 0 || l == 6) ? weekend : weekday;
    char buf[16];
    // Four characters fill the day cell exactly and leave the bar in the fifth column alone.
    std::snprintf(buf, sizeof buf, "%3d ", d.day);
    PutCells(image, buf, 10 + 2 * static_cast<int>(cell / 7), 44 + 5 * static_cast<int>(l), attr);
  }
  return image;
}
