#include "accessories/time_zones.h"

#include <array>
#include <string>

#include "accessories/city_table.h"
#include "runtime/app.h"

namespace {

constexpr int kFirstListRow = 11;

// The fixed texts of the finder's window, each at its row and column in its colour on black;
// `times` repeats a one-character text into a rule.
struct Legend {
  int color;
  int row;
  int column;
  std::string_view text;
  int times = 1;
};

constexpr std::array<Legend, 9> kLegend = {{
    {15, 1, 3, "Type in the first few characters of"},
    {15, 2, 3, "the city name you are searching for."},
    {15, 3, 11, "Press"},
    {11, 3, 17, "Escape"},
    {15, 3, 24, "to exit."},
    {11, 8, 29, "TIME ZONE "},
    {11, 9, 9, "CITY NAME          +/- EASTERN"},
    {14, 10, 1, "\xC4", 39},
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

  App& app_;
  std::string prefix_;
};

void ZoneScreen::Open() {
  app_.popups.Open({.column = 41, .row = 2, .width = 39, .height = 23, .textColor = kYellow});
  app_.Redraw();
  WindowLayer& w = app_.win;
  w.WinSetFrame(kPopupWindow, 2, kYellow, kBlack);

  w.WinSetColor(kPopupWindow, kWhite, kBlack);
  w.WinPrintAt(kPopupWindow, 5, 4, '\xC9' + std::string(31, '\xCD') + '\xBB');
  w.WinPrintAt(kPopupWindow, 6, 4, '\xBA' + std::string(31, ' ') + '\xBA');
  w.WinPrintAt(kPopupWindow, 7, 4, '\xC8' + std::string(31, '\xCD') + '\xBC');

  for (const Legend& l : kLegend) {
    w.WinSetColor(kPopupWindow, l.color, kBlack);
    w.WinLocate(kPopupWindow, l.row, l.column);
    std::string text;
    for (int i = 0; i < l.times; ++i) text += l.text;
    w.WinPrint(kPopupWindow, text);
  }
  app_.Redraw();
}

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
  for (int r = 0; r < static_cast<int>(kCityListRows); ++r) {
    w.WinPrintAt(kPopupWindow, kFirstListRow + r, 2, std::string(38, ' '));
  }
  int row = kFirstListRow;
  for (std::size_t i : FindCities(prefix_)) {
    w.WinPrintAt(kPopupWindow, row, 2, kCities[i].name);
    w.WinPrintAt(kPopupWindow, row, 28, CityZoneName(kCities[i].zone));
    ++row;
  }
}

void ZoneScreen::Run() {
  const ModalKeys modal{.helpTopic = "T - Time",
                        .drag = DragLimits{.leftmost = 2, .rightmost = 41, .topmost = 2, .bottom = 2}};
  for (;;) {
    const Key key = app_.ReadModalKey(modal);
    if (!key.IsChar()) continue;
    if (key == keys::Esc) break;
    const PrefixEdit edit = EditCityPrefix(prefix_, key.Character());
    if (edit == PrefixEdit::kNone) continue;
    ShowPrefix(edit);
    // An emptied prefix leaves the last list in place.
    if (!prefix_.empty()) Search();
    app_.Redraw();
  }
  app_.popups.CloseAll();
}

}  // namespace

std::string_view CityZoneName(char letter) {
  for (const ZoneName& z : kZoneNames)
    if (z.letter == letter) return z.name;
  return kZoneNames[0].name;
}

std::vector<std::size_t> FindCities(std::string_view prefix, std::size_t limit) {
  std::vector<std::size_t> found;
  if (prefix.empty()) return found;
  for (std::size_t i = 0; i < kCities.size() && found.size() < limit; ++i)
    if (kCities[i].name.starts_with(prefix)) found.push_back(i);
  return found;
}

PrefixEdit EditCityPrefix(std::string& prefix, char key) {
  if (key == keys::Backspace.Character()) {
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
