#include "directory/directory_screen.h"

#include <string>
#include <string_view>

#include "platform/ascii_text.h"
#include "runtime/app.h"
#include "screen/text.h"

namespace {


constexpr KeyHelp kKeyHelp[24] = {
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
  win.WinSetColor(kDirectoryWindow, c.screenLinesColor, c.screenBackColor);
  const std::string top = "\xC9" + Repeat("\xCD", 21) + "\xD1" + Repeat("\xCD", 17) + "\xD1" +
                          Repeat("\xCD", 38) + "\xBB";
  const std::string body = "\xBA" + Repeat(" ", 21) + "\xB3" + Repeat(" ", 17) + "\xB3" +
                           Repeat(" ", 38) + "\xBA";
  const std::string sep3 = "\xC7" + Repeat("\xC4", 21) + "\xC5" + Repeat("\xC4", 17) + "\xC5" +
                           Repeat("\xC4", 38) + "\xB6";
  const std::string sep18 = "\xC7" + Repeat("\xC4", 21) + "\xC1" + Repeat("\xC4", 17) + "\xC1" +
                            Repeat("\xC4", 38) + "\xB6";
  const std::string bottom = "\xC8" + Repeat("\xCD", 78) + "\xBC";
  win.WinPrintAt(kDirectoryWindow, 1, 1, top);
  for (int r = 2; r <= 24; ++r) {
    win.WinPrintAt(kDirectoryWindow, r, 1, body);
  }
  win.WinPrintAt(kDirectoryWindow, 3, 1, sep3);
  win.WinPrintAt(kDirectoryWindow, 18, 1, sep18);
  win.WinSetScroll(kDirectoryWindow, false);
  win.WinPrintAt(kDirectoryWindow, 25, 1, bottom);

  win.WinSetColor(kDirectoryWindow, c.titleTextColor, c.titleBackColor);
  win.WinPrintAt(kDirectoryWindow, 2, 2, "         Name        ");
  win.WinPrintAt(kDirectoryWindow, 2, 24, "  Phone Number   ");
  win.WinPrintAt(kDirectoryWindow, 2, 42, "                  Notes               ");

  win.WinLocate(kDirectoryWindow, 19, 2);
  for (int i = 0; i < 24; ++i) {
    win.WinSetColor(kDirectoryWindow, c.highlightTextColor, c.highlightBackColor);
    win.WinPrint(kDirectoryWindow, kKeyHelp[i].key);
    win.WinSetColor(kDirectoryWindow, c.normalTextColor, c.normalBackColor);
    win.WinPrint(kDirectoryWindow, kKeyHelp[i].text);
    if (i % 4 == 3) {
      int row = 1, col = 1;
      win.WinGetCursor(kDirectoryWindow, row, col);
      win.WinLocate(kDirectoryWindow, row + 1, 2);
    }
  }

  win.WinSetColor(kDirectoryWindow, c.normalTextColor, c.normalBackColor);
  win.WinPrintAt(kDirectoryWindow, 1, 5, " - Help ");
  win.WinPrintAt(kDirectoryWindow, 1, 72, " - Exit ");
  win.WinSetColor(kDirectoryWindow, c.highlightTextColor, c.highlightBackColor);
  win.WinPrintAt(kDirectoryWindow, 1, 2, " F1");
  win.WinPrintAt(kDirectoryWindow, 1, 68, " Esc");
  win.WinPrintAt(kDirectoryWindow, 1, 16, " Dolvane V1.3 ");
}

void ShowList(App& app, bool highlight, bool refresh) {
  WindowLayer& win = app.win;
  const AppConfig& c = app.config;
  const int selection = app.directory.selection < 1 ? 1 : app.directory.selection;
  const int top = ((selection - 1) / 14) * 14 + 1;
  auto printRow = [&](int i) {
    const PhoneEntry& e = app.directory.At(i);
    const int row = i - top + 4;
    win.WinPrintAt(kDirectoryWindow, row, 2, VisibleText(e.substr(0, 21)));
    win.WinPrintAt(kDirectoryWindow, row, 24, VisibleText(e.substr(21, 17)));
    win.WinPrintAt(kDirectoryWindow, row, 42, VisibleText(e.substr(51, 38)));
  };
  win.WinSetColor(kDirectoryWindow, c.normalTextColor, c.normalBackColor);
  for (int i = top; i <= top + 13 && i <= kTableSlots; ++i) printRow(i);
  if (highlight && app.directory.HasEntries()) {
    const int bg = c.normalTextColor > 7 ? c.normalTextColor - 8 : c.normalTextColor;
    win.WinSetColor(kDirectoryWindow, c.normalBackColor, bg);
    printRow(selection);
  }
  if (refresh) app.Redraw();
}

std::span<const KeyHelp> DirectoryKeyHelp() { return kKeyHelp; }
