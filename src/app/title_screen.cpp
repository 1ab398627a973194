/*
 * Builds four windows one after another and slides each into place over a patterned background,
 * then waits for one randomly chosen letter. Each window gets its text before its slide, and the
 * prompt with the letter comes last, after a pause. Other screens use the same windows, so they
 * are cleared and hidden again before the return.
 */
#include "app/title_screen.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/cp437_literal.h"
#include "runtime/popup_screen.h"
#include "screen/text.h"

namespace {

// Block letters, five rows each.
struct Glyph {
  char letter;
  // Each string is seven cells wide, blanks included; the letters line up from row to row only
  // while that holds.
  std::array<std::string_view, 5> rows;
};

// Holds just the letters of the two words printed below; a new word may need new glyphs.
constexpr Glyph kGlyphs[] = {
    {'D', {"█████▌ "_cp437, "██  ▐██"_cp437, "██   ██"_cp437, "██  ▐██"_cp437, "█████▌ "_cp437}},
    {'O', {"▐█████▌"_cp437, "██   ██"_cp437, "██   ██"_cp437, "██   ██"_cp437, "▐█████▌"_cp437}},
    {'L', {"██     "_cp437, "██     "_cp437, "██     "_cp437, "██     "_cp437, "███████"_cp437}},
    {'V', {"██   ██"_cp437, "██   ██"_cp437, "▐█▌ ▐█▌"_cp437, " ▐█ █▌ "_cp437, "  ▐█▌  "_cp437}},
    {'A', {"▐█████▌"_cp437, "██   ██"_cp437, "███████"_cp437, "██   ██"_cp437, "██   ██"_cp437}},
    {'N', {"██▌  ██"_cp437, "███▌ ██"_cp437, "██▐█▌██"_cp437, "██ ▐███"_cp437, "██   ██"_cp437}},
    {'E', {"███████"_cp437, "██     "_cp437, "█████  "_cp437, "██     "_cp437, "███████"_cp437}},
};

// Joins the given row (0 to 4) of each letter, with one blank between letters. A letter without a
// glyph adds nothing, not even the blank.
std::string BlockRow(const std::string& word, int row) {
  std::string out;
  for (char letter : word) {
    for (const Glyph& g : kGlyphs) {
      if (g.letter != letter) continue;
      if (!out.empty()) out += ' ';
      out += g.rows[static_cast<size_t>(row)];
    }
  }
  return out;
}

void PrintBlockWord(PopupScreen& app, const std::string& word, int firstLine) {
  for (int r = 0; r < 5; ++r) {
    const std::string row = BlockRow(word, r);
    // Centres the row in 58 columns from column 2, counting one byte per cell. "DOL" is 3 * 7 + 2
    // = 23 wide and starts at 2 + 35 / 2 = 19; "VANE" is 31 wide and starts at 15.
    const int col = 2 + (58 - static_cast<int>(row.size())) / 2;
    app.win.WinPrintAt(kPopupWindow, firstLine + r, col, row);
  }
}

void DrawKeyCaps(PopupScreen& app) {
  const std::string cap = BoxRow("┌─┐"_cp437, {5});
  const std::string side = BoxRow("│ │"_cp437, {5});
  const std::string base = BoxRow("└─┘"_cp437, {5});
  app.win.WinSetColor(kHintWindow, kWhite, kBlack);
  for (int band = 0; band < 4; ++band) {
    // Bands start at rows 1, 5, 9 and 13 and fill the window's 16 rows. The labels below sit on
    // the two middle rows of each band, so the first band has them on rows 2 and 3.
    const int top = band * 4 + 1;
    const std::string* rows[4] = {&cap, &side, &side, &base};
    for (int r = 0; r < 4; ++r) {
      app.win.WinPrintAt(kHintWindow, top + r, 2, *rows[r] + " " + *rows[r] + " " + *rows[r]);
    }
  }
  static constexpr PlacedText kLabels[] = {
      {2, 12, "ABC"}, {2, 20, "DEF"}, {3, 5, "1"},    {3, 13, "2"},   {3, 21, "3"},
      {6, 4, "GHI"},  {6, 12, "JKL"}, {6, 20, "MNO"}, {7, 5, "4"},    {7, 13, "5"},
      {7, 21, "6"},   {10, 4, "PRS"}, {10, 12, "TUV"}, {10, 20, "WXY"}, {11, 5, "7"},
      {11, 13, "8"},  {11, 21, "9"},  {14, 12, "OPR"}, {15, 5, "*"},  {15, 13, "0"},
      {15, 21, "#"},
  };
  app.win.WinSetColor(kHintWindow, kBrightWhite, kBlack);
  app.win.WinPrintAt(kHintWindow, kLabels);
}

// Parks a window below the visible screen (row 27), from where it slides in.
void PlaceBelowScreen(PopupScreen& app, int window, int column, int textColor) {
  app.popups.Place(window, 27, column, textColor);
}

}  // namespace

void TitleScreen(PopupScreen& app) {
  WindowLayer& win = app.win;

  win.WinSetColor(kDirectoryWindow, kLightCyan, kBlack);
  // 2000 cells cover 25 rows of 80 columns.
  win.WinPrintAt(kDirectoryWindow, 1, 1, Repeat("▒"_cp437, 2000));

  win.WinShow(kPopupWindow);
  win.WinSetColor(kPopupWindow, kBrightWhite, kBlue);
  win.WinClear(kPopupWindow);
  PrintBlockWord(app, "DOL", 1);
  PrintBlockWord(app, "VANE", 7);
  win.WinSetColor(kPopupWindow, kLightCyan, kBlue);
  win.WinPrintAt(kPopupWindow, 12, 48, "Version 1.3");
  win.WinSetFrame(kPopupWindow, 2, kBrightWhite, kBlue);
  win.WinSetShadow(kPopupWindow, kShadowOverText, kGray, kBlack);
  app.popups.SlideIn(1, 2, 17);

  PlaceBelowScreen(app, 2, 2, 7);
  win.WinShow(kHintWindow);
  win.WinSetFrame(kHintWindow, 2, kBrightWhite, kBlack);
  DrawKeyCaps(app);
  app.popups.SlideIn(2, 8, 3);

  PlaceBelowScreen(app, 3, 32, 11);
  win.WinShow(kFieldWindow);
  win.WinSetFrame(kFieldWindow, 2, kYellow, kBlack);
  win.WinSetColor(kFieldWindow, kBrightWhite, kBlack);
  win.WinLocate(kFieldWindow, 1, 2);
  win.WinPrintLine(kFieldWindow, "Load Toggles: /M(Mono) /C(Color) /N(No Modem)");
  win.WinPrintAt(kFieldWindow, 2, 1, " /S(Remove Snow) /300 /1200 /2400 /9600(BPS).");
  app.popups.SlideIn(3, 15, 32);

  PlaceBelowScreen(app, 4, 5, 14);
  win.WinSetFrame(kPromptWindow, 2, kLightRed, kBlack);
  win.WinPrintAt(kPromptWindow, 1, 1, " PRESS   TO CONTINUE");
  // A generator that strays outside [0, 1) (1.0, or NaN, whose conversion is undefined) asks
  // for "B" rather than "[" or worse.
  double fraction = app.random();
  // Written as a negated range because comparisons with NaN are false, so NaN is caught too.
  if (!(fraction >= 0.0 && fraction < 1.0)) fraction = 0.0;
  // Gives "B" to "Z", never "A": 0.5 * 25 is cut to 12, and 12 + 66 is 78, "N".
  const char letter = static_cast<char>(static_cast<int>(fraction * 25) + 66);
  // Column 8 is the middle of the three blanks between PRESS and TO.
  win.WinLocate(kPromptWindow, 1, 8);
  win.WinSetColor(kPromptWindow, kBlink | kBrightWhite, kBlack);
  win.WinPrint(kPromptWindow, std::string(1, letter));

  app.Delay(6000);
  win.WinShow(kPromptWindow);
  app.popups.SlideIn(4, 16, 5);

  // Either case of the letter ends the wait; other keys are read and dropped.
  while (app.ReadKey().Upper() != letter) {
  }

  // Last shown goes first, with a redraw after each, so the windows vanish one by one.
  for (int w : {kPromptWindow, kFieldWindow, kHintWindow, kPopupWindow}) {
    win.WinClear(w);
    win.WinHide(w);
    app.Redraw();
  }
  app.Redraw();
}
