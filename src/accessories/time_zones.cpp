/*
 * Runs the modal city finder and holds the functions under it that edit the prefix, match cities
 * and read their zones. An accepted key goes through EditCityPrefix, ShowPrefix redraws the input
 * line and, unless the prefix is empty, Search lists the matches again. The positions of the
 * listed cities stay in listed_, so that their readings can be renewed each minute without another
 * search. Open has to come before Run, which draws into the popup window that Open made.
 */
#include "accessories/time_zones.h"

#include <array>
#include <optional>
#include <string>

#include "accessories/city_table.h"
#include "numbering/zone_clock.h"
#include "platform/ascii_text.h"
#include "platform/cp437_literal.h"
#include "platform/clock.h"
#include "runtime/popup_screen.h"
#include "screen/text.h"

namespace {

constexpr int kFirstListRow = 11;
// Wide enough for the local time after the zone column; the window opens against the screen's
// right edge, as it did before it had that column.
constexpr int kWidth = 48;
// 80 - 48 = 32 is both the column the window opens at and the farthest right it can be dragged.
constexpr int kRightmostColumn = 80 - kWidth;
// The zone text is 14 characters wide, columns 28 to 41; column 42 stays blank and "HH:MM" takes
// 43 to 47.
constexpr int kZoneColumn = 28;
constexpr int kTimeColumn = 43;

// The fixed texts of the finder's window, each at its row and column in its colour on black.
constexpr PlacedText kLegend[] = {
    {1, 3, "Type in the first few characters of", kBrightWhite},
    {2, 3, "the city name you are searching for.", kBrightWhite},
    {3, 11, "Press", kBrightWhite},
    {3, 17, "Escape", kLightCyan},
    {3, 24, "to exit.", kBrightWhite},
    {8, 29, "TIME ZONE ", kLightCyan},
    {9, 9, "CITY NAME          +/- EASTERN", kLightCyan},
    {8, kTimeColumn, "LOCAL", kLightCyan},
    {9, kTimeColumn, "TIME", kLightCyan},
};
constexpr PlacedText kInputCursor[] = {{6, 6, "_", kBlink | kBrightWhite}};

class ZoneScreen {
 public:
  explicit ZoneScreen(PopupScreen& app) : app_(app) {}

  void Open();
  void Run();

 private:
  void ShowPrefix(PrefixEdit edit);
  void Search();
  void ShowReadings();
  void RefreshReadings();

  PopupScreen& app_;
  std::string prefix_;
  std::vector<std::size_t> listed_;
  std::int64_t listedMinute_ = 0;  // the minute whose offsets and times the list shows
};

void ZoneScreen::Open() {
  app_.popups.Open({.column = kRightmostColumn, .row = 2, .width = kWidth, .height = 23,
                    .textColor = kYellow});
  app_.Redraw();
  WindowLayer& w = app_.win;
  w.WinSetFrame(kPopupWindow, 2, kYellow, kBlack);

  w.WinSetColor(kPopupWindow, kWhite, kBlack);
  app_.popups.PrintAt(5, 4, BoxRow("╔═╗"_cp437, {31}));
  app_.popups.PrintAt(6, 4, BoxRow("║ ║"_cp437, {31}));
  app_.popups.PrintAt(7, 4, BoxRow("╚═╝"_cp437, {31}));
  app_.popups.PrintAt(kLegend);
  w.WinSetColor(kPopupWindow, kYellow, kBlack);
  app_.popups.PrintAt(10, 1, Repeat("─"_cp437, kWidth));
  app_.popups.PrintAt(kInputCursor);
  app_.Redraw();
}

// The prefix starts at column 6; at its limit of 29 characters it ends in column 34 and the cursor
// stands in 35.
void ZoneScreen::ShowPrefix(PrefixEdit edit) {
  WindowLayer& w = app_.win;
  w.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  w.WinPrintAt(kPopupWindow, 6, 6, prefix_);
  w.WinSetColor(kPopupWindow, kBlink | kBrightWhite, kBlack);
  // The trailing blank wipes the character Backspace just removed.
  w.WinPrint(kPopupWindow, edit == PrefixEdit::kRemoved ? "_ " : "_");
}

void ZoneScreen::Search() {
  WindowLayer& w = app_.win;
  w.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  // Rows are blanked first because a longer prefix may match fewer cities; 46 blanks from column 2
  // reach column 47, the end of the time.
  for (int r = 0; r < static_cast<int>(kCityListRows); ++r) {
    w.WinPrintAt(kPopupWindow, kFirstListRow + r, 2, std::string(kWidth - 2, ' '));
  }
  listed_ = FindCities(prefix_);
  int row = kFirstListRow;
  for (std::size_t i : listed_) {
    w.WinPrintAt(kPopupWindow, row, 2, kCities[i].name);
    ++row;
  }
  ShowReadings();
}

void ZoneScreen::ShowReadings() {
  WindowLayer& w = app_.win;
  // One instant serves all the rows, and its minute is kept so that RefreshReadings knows when
  // they are out of date.
  const std::int64_t now = app_.clock.UnixSeconds();
  listedMinute_ = MinuteOf(now);
  w.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  int row = kFirstListRow;
  for (std::size_t i : listed_) {
    const CityReading reading = ReadCity(kCities[i], now);
    w.WinPrintAt(kPopupWindow, row, kZoneColumn, reading.zone);
    w.WinPrintAt(kPopupWindow, row, kTimeColumn, reading.localTime);
    ++row;
  }
}

// A list left on the screen keeps telling the time, and follows a change of offsets.
void ZoneScreen::RefreshReadings() {
  // Without a list there is nothing to renew; otherwise the clock must have left the listed
  // minute, so a list read at 10:15:40 is renewed from 10:16:00 on.
  if (listed_.empty() || MinuteOf(app_.clock.UnixSeconds()) == listedMinute_) return;
  ShowReadings();
  app_.Redraw();
}

void ZoneScreen::Run() {
  const ModalKeys modal{
      .helpTopic = help::kTimeZones,
      .drag = DragLimits{.leftmost = 2, .rightmost = kRightmostColumn, .topmost = 2, .bottom = 2}};
  for (;;) {
    RefreshReadings();
    const Key key = app_.PollModalKey(modal);
    if (key == keys::Esc) break;
    PrefixEdit edit = PrefixEdit::kNone;
    if (key.IsPaste()) {
      // The first line, typed in: its characters only.
      for (const Key typed : app_.Pasted()) {
        if (!typed.IsChar()) continue;
        const PrefixEdit one = EditCityPrefix(prefix_, typed.Character());
        // An ignored character must not hide an earlier edit: pasting "Rome1" appends four letters
        // and the final 1 leaves edit at kAppended.
        if (one != PrefixEdit::kNone) edit = one;
      }
    } else if (key.IsChar()) {
      edit = EditCityPrefix(prefix_, key.Character());
    }
    if (edit == PrefixEdit::kNone) continue;
    ShowPrefix(edit);
    // An emptied prefix leaves the last list in place.
    if (!prefix_.empty()) Search();
    app_.Redraw();
  }
  app_.popups.CloseAll();
}

}  // namespace

std::string_view CityZoneWord(char letter) {
  for (const ZoneName& z : kZoneNames)
    if (z.letter == letter) return z.name;
  // The first table entry is the fallback, so Eastern has to stay there.
  return kZoneNames[0].name;
}

CityReading ReadCity(const City& city, std::int64_t unixSeconds) {
  std::string zone(CityZoneWord(city.zone));
  zone.resize(kZoneWordWidth + 1, ' ');
  const std::optional<ZoneReading> reading = ReadZone(city.tz, unixSeconds);
  zone += reading ? OffsetText(reading->fromEastern) : "?";
  // The fixed width matters on a refresh, where the row is not blanked first: the padding
  // overwrites what a longer reading left.
  zone.resize(kZoneColumnWidth, ' ');
  return {zone, reading ? reading->localTime : "--:--"};
}

std::vector<std::size_t> FindCities(std::string_view prefix, std::size_t limit) {
  std::vector<std::size_t> found;
  if (prefix.empty()) return found;
  // Stopping at the limit keeps the first matches in table order. The comparison is exact in case,
  // so it relies on the capitals EditCityPrefix makes.
  for (std::size_t i = 0; i < kCities.size() && found.size() < limit; ++i)
    if (kCities[i].name.starts_with(prefix)) found.push_back(i);
  return found;
}

PrefixEdit EditCityPrefix(std::string& prefix, char key) {
  // Tested before the length limit, so that a full prefix can still be shortened.
  if (key == keys::Backspace.Character()) {
    if (!prefix.empty()) prefix.pop_back();
    return PrefixEdit::kRemoved;
  }
  const char c = UpperAscii(key);
  if (!((c >= 'A' && c <= 'Z') || c == ' ') || prefix.size() >= kCityPrefixMax)
    return PrefixEdit::kNone;
  prefix.push_back(c);
  return PrefixEdit::kAppended;
}

void TimeZones(PopupScreen& app) {
  ZoneScreen screen(app);
  screen.Open();
  screen.Run();
}
