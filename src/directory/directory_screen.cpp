/*
 * Paints the directory window in two parts: the fixed surroundings (frame, titles, key help) and
 * the page of entries inside them. DrawDirectoryScreen lays down the box lines first and prints
 * the texts over them, without a refresh. ShowList then fills rows 4-17 from the table and can be
 * called again alone whenever entries or selection change. Both rely on the same column positions,
 * 2, 24 and 42.
 */
#include "directory/directory_screen.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/cp437_literal.h"
#include "records/app_config.h"
#include "records/phone_entry.h"
#include "runtime/popup_screen.h"
#include "screen/text.h"

namespace {

// The key help's grid in rows 19-24: four columns, each with a field for the key (the key and
// dashes after it, up to the field's width) and its whole width.
struct KeyHelpColumn {
  int keyWidth, width;
};
// The widths add up to 78, the room between the left and right borders of the 80-column frame.
constexpr KeyHelpColumn kKeyHelpColumns[] = {{3, 16}, {8, 23}, {5, 23}, {4, 16}};
constexpr int kKeyHelpFirstRow = 19;

}  // namespace

void DrawDirectoryScreen(WindowLayer& win, const AppConfig& c, std::span<const KeyHelp> keyHelp) {
  win.WinSetColor(kDirectoryWindow, c.screenLinesColor, c.screenBackColor);
  // The three columns: name, number, notes.
  win.WinPrintAt(kDirectoryWindow, 1, 1, BoxRow("╔═╤╗"_cp437, {21, 17, 38}));
  // Runs through the key help rows too; the help cells printed later cover the dividers there.
  for (int r = 2; r <= 24; ++r) win.WinPrintAt(kDirectoryWindow, r, 1, BoxRow("║ │║"_cp437, {21, 17, 38}));
  win.WinPrintAt(kDirectoryWindow, 3, 1, BoxRow("╟─┼╢"_cp437, {21, 17, 38}));  // under the titles
  win.WinPrintAt(kDirectoryWindow, 18, 1, BoxRow("╟─┴╢"_cp437, {21, 17, 38}));  // over the key help
  // Set before the bottom border, which fills row 25 up to column 80: with scrolling on, writing
  // that corner could move the window's contents up.
  win.WinSetScroll(kDirectoryWindow, false);
  win.WinPrintAt(kDirectoryWindow, 25, 1, BoxRow("╚═╝"_cp437, {78}));

  win.WinSetColor(kDirectoryWindow, c.titleTextColor, c.titleBackColor);
  win.WinPrintAt(kDirectoryWindow, 2, 2, "         Name        ");
  win.WinPrintAt(kDirectoryWindow, 2, 24, "  Phone Number   ");
  win.WinPrintAt(kDirectoryWindow, 2, 42, "                  Notes               ");

  const int columns = static_cast<int>(std::size(kKeyHelpColumns));
  for (size_t i = 0; i < keyHelp.size() && i < kKeyHelpCells; ++i) {
    const int row = kKeyHelpFirstRow + static_cast<int>(i) / columns;
    int column = 2;
    // Cell 6, for example, falls in row 20 and the third column, which starts at 2 + 16 + 23 = 41.
    for (size_t k = 0; k < i % columns; ++k) column += kKeyHelpColumns[k].width;
    const KeyHelpColumn& shape = kKeyHelpColumns[i % columns];
    const KeyHelp& help = keyHelp[i];
    const int keyLength = static_cast<int>(help.key.size());
    // At least one dash parts key and text, even when the key fills its field. A two-character key
    // in the second column gets 6 dashes, and the text is then cut or padded to 21 so that the
    // cell is 23 wide.
    std::string text(static_cast<size_t>(std::max(1, shape.keyWidth - keyLength)), '-');
    text += help.what;
    text.resize(static_cast<size_t>(std::max(0, shape.width - keyLength)), ' ');
    win.WinSetColor(kDirectoryWindow, c.highlightTextColor, c.highlightBackColor);
    win.WinPrintAt(kDirectoryWindow, row, column, help.key);
    win.WinSetColor(kDirectoryWindow, c.normalTextColor, c.normalBackColor);
    win.WinPrint(kDirectoryWindow, text);
  }

  win.WinSetColor(kDirectoryWindow, c.normalTextColor, c.normalBackColor);
  win.WinPrintAt(kDirectoryWindow, 1, 5, " - Help ");
  win.WinPrintAt(kDirectoryWindow, 1, 72, " - Exit ");
  win.WinSetColor(kDirectoryWindow, c.highlightTextColor, c.highlightBackColor);
  win.WinPrintAt(kDirectoryWindow, 1, 2, " F1");
  win.WinPrintAt(kDirectoryWindow, 1, 68, " Esc");
  win.WinPrintAt(kDirectoryWindow, 1, 16, " Dolvane V1.3 ");
}

void ShowList(DirectoryView view, bool highlight, bool refresh) {
  WindowLayer& win = view.screen.win;
  const AppConfig& c = view.colors;
  const DirectoryTable& table = view.table;
  const int selection = table.selection < 1 ? 1 : table.selection;
  // Pages start at entries 1, 15, 29 and so on: selection 20 gives top 15 and screen row 9.
  // EntryRow in entry_form.cpp works out the same row with its own 14, so the two must agree.
  const int top = ((selection - 1) / kListRows) * kListRows + 1;
  auto printRow = [&](int i) {
    const PhoneEntry& e = table.At(i);
    const int row = i - top + 4;
    win.WinPrintAt(kDirectoryWindow, row, 2, VisibleText(e.substr(0, 21)));
    win.WinPrintAt(kDirectoryWindow, row, 24, VisibleText(e.substr(21, 17)));
    win.WinPrintAt(kDirectoryWindow, row, 42, VisibleText(e.substr(51, 38)));
  };
  win.WinSetColor(kDirectoryWindow, c.normalTextColor, c.normalBackColor);
  // Goes by slots, not by the entry count, so rows past the last entry are repainted as well.
  for (int i = top; i < top + kListRows && i <= kTableSlots; ++i) printRow(i);
  if (highlight && table.HasEntries()) {
    // Colours 8-15 are brought down to their dark forms for use as a background, so 14 becomes 6.
    const int bg = c.normalTextColor > 7 ? c.normalTextColor - 8 : c.normalTextColor;
    win.WinSetColor(kDirectoryWindow, c.normalBackColor, bg);
    printRow(selection);
  }
  if (refresh) view.screen.Redraw();
}

