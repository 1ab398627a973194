/*
 * Paints the main screen into window 0: DrawDirectoryScreen lays down the fixed frame, titles and
 * key help, and ShowList fills rows 4 to 17 with the page of entries around the selection. The
 * frame has to come first, because its blank body rows would wipe the list. Both share one column
 * layout: text starts at columns 2, 24 and 42, with dividers at 23 and 41.
 */
#include "shell/directory_screen.h"

#include <string>
#include <string_view>

#include "screen/services.h"
#include "shell/app.h"

namespace {

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

struct HelpPair {
  const char* key;
  const char* text;
};

// Six rows of four pairs. The padding makes each row 78 characters wide (16 + 23 + 23 + 16), which
// fills columns 2 to 79 and covers the dividers that the body rows leave there; keep the widths
// when changing a text.
constexpr HelpPair kKeyHelp[24] = {
    {"\x18", "--Up 1 Line    "},   {"Pg Up", "---Up 1 Page      "},
    {"Home", "-Top Of List       "}, {"Ins", "-Insert Entry"},
    {"\x19", "--Down 1 Line  "},   {"Pg Down", "-Down 1 Page    "},
    {"End", "--Bottom Of List    "}, {"Del", "-Delete Entry"},
    {"F", "--Find Entry   "},      {"Enter", "---Dial Entry     "},
    {"E/N", "--Edit Entry/Notes  "}, {"S", "---Sort Entries"},
    {"P", "--PrintDIR     "},      {"F10", "-----Clear Elapsed  "},
    {"Z", "----Zippy Calendar    "}, {"Q", "---Quick Memo  "},
    {"A", "--Area Codes   "},      {"C", "-------Calculator     "},
    {"D", "----DOS Shell         "}, {"G", "---Hangman Game"},
    {"M", "--Manual Dial  "},      {"T", "-------Time Zones     "},
    {"V", "----View Log          "}, {"X", "---Configure   "},
};

}  // namespace

void DrawDirectoryScreen(App& app) {
  WindowLayer& win = app.win;
  const AppConfig& c = app.config;
  win.WinSetColor(0, c.screenLinesColor, c.screenBackColor);
  const std::string top = "\xC9" + Repeat('\xCD', 21) + "\xD1" + Repeat('\xCD', 17) + "\xD1" +
                          Repeat('\xCD', 38) + "\xBB";
  const std::string body = "\xBA" + Repeat(' ', 21) + "\xB3" + Repeat(' ', 17) + "\xB3" +
                           Repeat(' ', 38) + "\xBA";
  const std::string sep3 = "\xC7" + Repeat('\xC4', 21) + "\xC5" + Repeat('\xC4', 17) + "\xC5" +
                           Repeat('\xC4', 38) + "\xB6";
  // Uses upward tees where sep3 has crosses, since the column dividers end at this line.
  const std::string sep18 = "\xC7" + Repeat('\xC4', 21) + "\xC1" + Repeat('\xC4', 17) + "\xC1" +
                            Repeat('\xC4', 38) + "\xB6";
  const std::string bottom = "\xC8" + Repeat('\xCD', 78) + "\xBC";
  win.WinLocate(0, 1, 1);
  win.WinPrint(0, top);
  for (int r = 2; r <= 24; ++r) {
    win.WinLocate(0, r, 1);
    win.WinPrint(0, body);
  }
  win.WinLocate(0, 3, 1);
  win.WinPrint(0, sep3);
  win.WinLocate(0, 18, 1);
  win.WinPrint(0, sep18);
  // The bottom line fills row 25 up to column 80; with scrolling off, its last cell cannot push
  // the screen up.
  win.WinSetScroll(0, 0);
  win.WinLocate(0, 25, 1);
  win.WinPrint(0, bottom);

  win.WinSetColor(0, c.titleTextColor, c.titleBackColor);
  win.WinLocate(0, 2, 2);
  win.WinPrint(0, "         Name        ");
  win.WinLocate(0, 2, 24);
  win.WinPrint(0, "  Phone Number   ");
  win.WinLocate(0, 2, 42);
  win.WinPrint(0, "                  Notes               ");

  win.WinLocate(0, 19, 2);
  for (int i = 0; i < 24; ++i) {
    win.WinSetColor(0, c.highlightTextColor, c.highlightBackColor);
    win.WinPrint(0, kKeyHelp[i].key);
    win.WinSetColor(0, c.normalTextColor, c.normalBackColor);
    win.WinPrint(0, kKeyHelp[i].text);
    // After every fourth pair, go to column 2 of the next row, so the help runs from row 19 to row
    // 24.
    if (i % 4 == 3) {
      int row = 1, col = 1;
      win.WinGetCursor(0, row, col);
      win.WinLocate(0, row + 1, 2);
    }
  }

  win.WinSetColor(0, c.normalTextColor, c.normalBackColor);
  win.WinLocate(0, 1, 5);
  win.WinPrint(0, " - Help ");
  win.WinLocate(0, 1, 72);
  win.WinPrint(0, " - Exit ");
  win.WinSetColor(0, c.highlightTextColor, c.highlightBackColor);
  win.WinLocate(0, 1, 2);
  win.WinPrint(0, " F1");
  win.WinLocate(0, 1, 68);
  win.WinPrint(0, " Esc");
  win.WinLocate(0, 1, 16);
  win.WinPrint(0, " Dolvane V1.3 ");
}

void ShowList(App& app, bool highlight, bool refresh) {
  WindowLayer& win = app.win;
  const AppConfig& c = app.config;
  const int selection = app.state.selection < 1 ? 1 : app.state.selection;
  // Pages are fixed blocks of 14 rather than a sliding window: selection 20 gives (19 / 14) * 14 +
  // 1 = 15, and entry 20 then lands on row 20 - 15 + 4 = 9.
  const int top = ((selection - 1) / 14) * 14 + 1;
  auto printRow = [&](int i) {
    const PhoneEntry& e = app.directory.At(i);
    const int row = i - top + 4;
    win.WinLocate(0, row, 2);
    win.WinPrint(0, VisibleText(e.substr(0, 21)));
    win.WinLocate(0, row, 24);
    win.WinPrint(0, VisibleText(e.substr(21, 17)));
    win.WinLocate(0, row, 42);
    win.WinPrint(0, VisibleText(e.substr(51, 38)));
  };
  win.WinSetColor(0, c.normalTextColor, c.normalBackColor);
  // Bounded by the table's slots, not by entryCount, so rows below the last entry are repainted
  // too.
  for (int i = top; i <= top + 13 && i <= kTableSlots; ++i) printRow(i);
  if (highlight && app.state.entryCount > 0) {
    // The selected row swaps the normal colours. A bright text colour is brought down to its dark
    // counterpart for use as a background, so 14 becomes 6.
    const int bg = c.normalTextColor > 7 ? c.normalTextColor - 8 : c.normalTextColor;
    win.WinSetColor(0, c.normalBackColor, bg);
    printRow(selection);
  }
  if (refresh) app.Redraw();
}
