#include "accessories/time_zones.h"

#include <array>
#include <optional>
#include <string>

#include "accessories/city_table.h"
#include "accessories/zone_clock.h"
#include "screen/services.h"
#include "shell/app.h"
#include "shell/help_notice_shell_exit.h"

namespace {

constexpr int kWindow = 1;
constexpr int kFirstListRow = 11;
// Wide enough for the local time after the zone column; the window opens against the screen's
// right edge, as it did before it had that column.
constexpr int kWidth = 48;
constexpr int kRightmostColumn = 80 - kWidth;
constexpr int kZoneColumn = 28;
constexpr int kTimeColumn = 43;

// The fixed texts of the finder's window, each at its row and column in its colour on black;
// `times` repeats a one-character text into a rule.
struct Legend {
  int color;
  int row;
  int column;
  std::string_view text;
  int times = 1;
};

constexpr std::array<Legend, 11> kLegend = {{
    {15, 1, 3, "Type in the first few characters of"},
    {15, 2, 3, "the city name you are searching for."},
    {15, 3, 11, "Press"},
    {11, 3, 17, "Escape"},
    {15, 3, 24, "to exit."},
    {11, 8, 29, "TIME ZONE "},
    {11, 9, 9, "CITY NAME          +/- EASTERN"},
    {11, 8, kTimeColumn, "LOCAL"},
    {11, 9, kTimeColumn, "TIME"},
    {14, 10, 1, "\xC4", kWidth},
    {31, 6, 6, "_"},  // the input cursor
}};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

class ZoneScreen {
 public:
  explicit ZoneScreen(App& app) : app_(app) {}

  void Open();
  void Run();

 private:
  void ShowPrefix(PrefixEdit edit);
  void Search();
  void ShowReadings();
  void RefreshReadings();
  void Drag(int code);

  App& app_;
  std::string prefix_;
  int column_ = kRightmostColumn, row_ = 2;
  std::vector<std::size_t> listed_;
  std::int64_t listedMinute_ = 0;  // the minute whose offsets and times the list shows
};

void ZoneScreen::Open() {
  app_.popups.Open(kWindow, column_, row_, kWidth, 23, 0, 14);
  app_.Redraw();
  WindowLayer& w = app_.win;
  w.WinSetFrame(kWindow, 2, 14, 0);

  w.WinSetColor(kWindow, 7, 0);
  w.WinLocate(kWindow, 5, 4);
  w.WinPrint(kWindow, '\xC9' + std::string(31, '\xCD') + '\xBB');
  w.WinLocate(kWindow, 6, 4);
  w.WinPrint(kWindow, '\xBA' + std::string(31, ' ') + '\xBA');
  w.WinLocate(kWindow, 7, 4);
  w.WinPrint(kWindow, '\xC8' + std::string(31, '\xCD') + '\xBC');

  for (const Legend& l : kLegend) {
    w.WinSetColor(kWindow, l.color, 0);
    w.WinLocate(kWindow, l.row, l.column);
    std::string text;
    for (int i = 0; i < l.times; ++i) text += l.text;
    w.WinPrint(kWindow, text);
  }
  app_.Redraw();
}

void ZoneScreen::ShowPrefix(PrefixEdit edit) {
  WindowLayer& w = app_.win;
  w.WinSetColor(kWindow, 15, 0);
  w.WinLocate(kWindow, 6, 6);
  w.WinPrint(kWindow, prefix_);
  w.WinSetColor(kWindow, 31, 0);
  // The trailing blank wipes the character Backspace just removed.
  w.WinPrint(kWindow, edit == PrefixEdit::kRemoved ? "_ " : "_");
}

void ZoneScreen::Search() {
  WindowLayer& w = app_.win;
  w.WinSetColor(kWindow, 15, 0);
  for (int r = 0; r < static_cast<int>(kCityListRows); ++r) {
    w.WinLocate(kWindow, kFirstListRow + r, 2);
    w.WinPrint(kWindow, std::string(kWidth - 2, ' '));
  }
  listed_ = FindCities(prefix_);
  int row = kFirstListRow;
  for (std::size_t i : listed_) {
    w.WinLocate(kWindow, row, 2);
    w.WinPrint(kWindow, kCities[i].name);
    ++row;
  }
  ShowReadings();
}

void ZoneScreen::ShowReadings() {
  WindowLayer& w = app_.win;
  const std::int64_t now = app_.platform.clock.UnixSeconds();
  listedMinute_ = MinuteOf(now);
  w.WinSetColor(kWindow, 15, 0);
  int row = kFirstListRow;
  for (std::size_t i : listed_) {
    const CityReading reading = ReadCity(kCities[i], now);
    w.WinLocate(kWindow, row, kZoneColumn);
    w.WinPrint(kWindow, reading.zone);
    w.WinLocate(kWindow, row, kTimeColumn);
    w.WinPrint(kWindow, reading.localTime);
    ++row;
  }
}

// A list left on the screen keeps telling the time, and follows a change of offsets.
void ZoneScreen::RefreshReadings() {
  if (listed_.empty() || MinuteOf(app_.platform.clock.UnixSeconds()) == listedMinute_) return;
  ShowReadings();
  app_.Redraw();
}

void ZoneScreen::Drag(int code) {
  PopupParams& p = app_.state.popup;
  p.window = kWindow;
  p.column = column_;
  p.row = row_;
  p.leftmost = 2;
  p.rightmost = kRightmostColumn;
  p.topmost = 2;
  p.bottom = 2;
  app_.popups.PopupDrag(code);
  column_ = p.column;
  row_ = p.row;
}

void ZoneScreen::Run() {
  for (;;) {
    RefreshReadings();
    app_.PollKey();
    if (app_.state.helpRequested) {
      app_.state.helpTopic = "T - Time";
      ShowHelp(app_);
      app_.Redraw();
      continue;
    }
    const std::string key = app_.state.lastKey;
    if (key.size() == 2 && key[0] == '\0') {
      Drag(KeyCodeAt(key, 2));
      continue;
    }
    if (key.size() != 1) continue;
    if (key[0] == key::Esc) break;
    const PrefixEdit edit = EditCityPrefix(prefix_, key[0]);
    if (edit == PrefixEdit::kNone) continue;
    ShowPrefix(edit);
    // An emptied prefix leaves the last list in place.
    if (!prefix_.empty()) Search();
    app_.Redraw();
  }
  app_.popups.PopupsClose();
}

}  // namespace

std::string_view CityZoneWord(char letter) {
  for (const ZoneName& z : kZoneNames)
    if (z.letter == letter) return z.name;
  return kZoneNames[0].name;
}

CityReading ReadCity(const City& city, std::int64_t unixSeconds) {
  std::string zone(CityZoneWord(city.zone));
  zone.resize(kZoneWordWidth + 1, ' ');
  const std::optional<ZoneReading> reading = ReadZone(city.tz, unixSeconds);
  zone += reading ? OffsetText(reading->fromEastern) : "?";
  zone.resize(kZoneColumnWidth, ' ');
  return {zone, reading ? reading->localTime : "--:--"};
}

std::vector<std::size_t> FindCities(std::string_view prefix, std::size_t limit) {
  std::vector<std::size_t> found;
  if (prefix.empty()) return found;
  for (std::size_t i = 0; i < kCities.size() && found.size() < limit; ++i)
    if (kCities[i].name.starts_with(prefix)) found.push_back(i);
  return found;
}

PrefixEdit EditCityPrefix(std::string& prefix, char key) {
  if (key == key::Backspace) {
    if (!prefix.empty()) prefix.pop_back();
    return PrefixEdit::kRemoved;
  }
  const char c = Upper(key);
  if (!((c >= 'A' && c <= 'Z') || c == ' ') || prefix.size() >= kCityPrefixMax)
    return PrefixEdit::kNone;
  prefix.push_back(c);
  return PrefixEdit::kAppended;
}

void TimeZones(App& app) {
  ZoneScreen screen(app);
  screen.Open();
  screen.Run();
}
