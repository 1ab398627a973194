#include "accessories/month_grid.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "accessories/dates.h"
#include "screen/text.h"
#include "screen/windows.h"

void PutCells(MonthGridImage& image, std::string_view text, int row, int col, std::uint8_t attr) {
  size_t i = static_cast<size_t>((row - 1) * 80 + col);
  for (char c : text) {
    if (i >= image.size()) return;  // keep inside the image rather than trust every caller
    image[i++] = static_cast<std::uint16_t>((attr << 8) | static_cast<unsigned char>(c));
  }
}

MonthGridImage DrawMonthGrid(std::string_view date, std::string_view today) {
  MonthGridImage image(kMonthGridImageSize, 0);
  const std::uint8_t frame = MakeAttr(kMagenta, kBlack), grid = MakeAttr(kMagenta, kBlue),
                     title = MakeAttr(kLightCyan, kMagenta), header = MakeAttr(kBlue, kWhite),
                     neighbour = MakeAttr(kMagenta, kBlue), weekday = MakeAttr(kBrightWhite, kBlue),
                     weekend = MakeAttr(kWhite, kBlue), todayAttr = MakeAttr(kYellow, kBlue);
  const std::string h34 = Repeat("\xC4", 34);

  PutCells(image, "\xDA" + h34 + "\xBF", 5, 43, frame);
  for (int r : {6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21})
    PutCells(image, "\xB3" + std::string(34, ' ') + "\xB3", r, 43, frame);
  PutCells(image, "\xC3" + h34 + "\xB4", 8, 43, frame);
  PutCells(image, "\xC0" + h34 + "\xD9", 22, 43, frame);

  // Only the month and year count: the grid always starts from the first of the month.
  const Date asked = ParseDateText(date.size() < 8 ? today : date);
  const int month = std::clamp(asked.month, 1, 12);
  const int year = std::clamp(asked.year, kMonthGridFirstYear, kMonthGridLastYear);
  const Date now = ParseDateText(today);
  const int todayDay = (now.month == month && now.year == year) ? now.day : 0;

  const std::string_view name = MonthName(month);
  const int nameLen = static_cast<int>(name.size());
  std::string field(34, ' ');
  const std::string text = std::string(name) + " " + std::to_string(year);
  field.replace(static_cast<size_t>(17 - (nameLen + 6) / 2 - 1), text.size(), text);
  PutCells(image, field, 6, 44, title);

  PutCells(image, " Su   Mo   Tu   We   Th   Fr   Sa ", 7, 44, header);

  const std::string bar4 = Repeat("\xC4", 4);
  PutCells(image, bar4 + Repeat("\xC2" + bar4, 6), 9, 44, grid);
  for (int r = 10; r <= 20; r += 2) PutCells(image, "    " + Repeat("\xB3    ", 6), r, 44, grid);
  for (int r = 11; r <= 19; r += 2) PutCells(image, bar4 + Repeat("\xC5" + bar4, 6), r, 44, grid);
  PutCells(image, bar4 + Repeat("\xC1" + bar4, 6), 21, 44, grid);

  const std::int32_t first = DayNumber({month, 1, year});
  const std::int32_t next = month == 12 ? DayNumber({1, 1, year + 1}) : DayNumber({month + 1, 1, year});
  const int length = next - first;
  const int previousLength = DateFromDayNumber(first - 1).day;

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
  return image;
}
