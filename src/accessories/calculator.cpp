#include "accessories/calculator.h"

#include <span>
#include <string>
#include <string_view>

#include "accessories/calculator_engine.h"
#include "platform/cp437_literal.h"
#include "runtime/popup_screen.h"
#include "screen/text.h"

namespace {

constexpr int kDisplayColumn = 8;  // the display box's inside: columns 8 to 33
constexpr int kDisplayWidth = 26;
constexpr int kTapeRow = 2;        // rows 2 to 6, oldest line first
constexpr int kEntryRow = 7;

// Read in order: the four function keys, then the keypad row by row.
constexpr std::string_view kKeyLabels[] = {
    "P(π)"_cp437,
    "R(√)"_cp437,
    "S(+/-)",
    "N(RND#)",
    "7",
    "8",
    "9",
    "!",
    "C",
    "4",
    "5",
    "6",
    "X",
    "/",
    "1",
    "2",
    "3",
    "+",
    "-",
    "0",
    ".",
    "^",
    "=",
    "M",
};
constexpr int kFunctionKeys = 4;
// Inner box widths, equal to the label lengths: "N(RND#)" has 7 characters. A changed label needs
// its width changed too, or row 10 no longer lines up with the borders above and below.
constexpr int kFunctionKeyWidths[kFunctionKeys] = {4, 4, 6, 7};

void DrawFace(PopupScreen& app) {
  app.win.WinSetColor(kPopupWindow, kWhite, kBlack);
  app.popups.PrintAt(1, 7, BoxRow("╔═╗"_cp437, {kDisplayWidth}));
  for (int row = 2; row <= 7; ++row) app.popups.PrintAt(row, 7, BoxRow("║ ║"_cp437, {kDisplayWidth}));
  app.popups.PrintAt(8, 7, BoxRow("╚═╝"_cp437, {kDisplayWidth}));

  std::string tops, bottoms;
  for (int i = 0; i < kFunctionKeys; ++i) {
    const std::string gap = i > 0 ? "  " : "";
    tops += gap + BoxRow("┌─┐"_cp437, {kFunctionKeyWidths[i]});
    bottoms += gap + BoxRow("└─┘"_cp437, {kFunctionKeyWidths[i]});
  }
  app.popups.PrintAt(9, 3, tops);
  app.popups.PrintAt(11, 3, bottoms);
  app.popups.PrintAt(10, 3, "│"_cp437);
  for (int i = 0; i < kFunctionKeys; ++i) {
    app.win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
    app.win.WinPrint(kPopupWindow, kKeyLabels[i]);
    app.win.WinSetColor(kPopupWindow, kWhite, kBlack);
    app.win.WinPrint(kPopupWindow, i + 1 < kFunctionKeys ? "│  │"_cp437 : "│"_cp437);
  }

  const std::string top = BoxRow("┌─┐"_cp437, {3});
  const std::string side = BoxRow("│ │"_cp437, {3});
  const std::string bottom = BoxRow("└─┘"_cp437, {3});
  auto five = [](const std::string& key) { return key + "  " + key + "  " + key + "  " + key + "  " + key; };
  for (int r = 13; r <= 22; r += 3) {
    app.popups.PrintAt(r - 1, 4, five(top));
    app.popups.PrintAt(r, 4, five(side));
    app.popups.PrintAt(r + 1, 4, five(bottom));
  }
  app.win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  int label = kFunctionKeys;
  for (int r = 13; r <= 22; r += 3)
    for (int col = 6; col <= 34; col += 7) app.popups.PrintAt(r, col, kKeyLabels[label++]);
}

// One display row: blanked, then the text against the right edge.
void PrintDisplayRow(PopupScreen& app, int row, std::string_view text) {
  app.popups.PrintAt(row, kDisplayColumn, std::string(kDisplayWidth, ' '));
  if (text.size() > static_cast<std::size_t>(kDisplayWidth)) text = text.substr(0, kDisplayWidth);
  app.popups.PrintAt(row, kDisplayColumn + kDisplayWidth - static_cast<int>(text.size()), text);
}

void Paint(PopupScreen& app, const calc::Session& s) {
  app.win.WinSetColor(kPopupWindow, kLightGreen, kBlack);
  if (s.tapeShown)
    for (int i = 0; i < calc::kTapeLines; ++i) PrintDisplayRow(app, kTapeRow + i, s.tape[i]);
  PrintDisplayRow(app, kEntryRow, s.entry);
  if (s.memoryMark) {
    app.popups.PrintAt(1, 3, "┌─┐"_cp437);
    app.popups.PrintAt(2, 3, "│M│"_cp437);
    app.popups.PrintAt(3, 3, "└─┘"_cp437);
  } else {
    for (int row = 1; row <= 3; ++row) app.popups.PrintAt(row, 3, "   ");
  }
  app.Redraw();
}

constexpr DragLimits kDragLimits{.leftmost = 2, .rightmost = 41, .topmost = 2, .bottom = 2};

// The number a paste starts with (blanks before it, thousands commas in it): its digits and
// decimal point pressed; false when it starts with no number.
bool EnterPastedNumber(calc::Session& session, std::span<const Key> pasted) {
  std::size_t i = 0;
  while (i < pasted.size() && pasted[i] == Key::Char(' ')) ++i;
  bool entered = false, point = false;
  for (; i < pasted.size(); ++i) {
    const char c = pasted[i].Character();
    if (c == ',' && entered) continue;
    if (c == '.' && !point) point = true;
    else if (c < '0' || c > '9') break;
    calc::PressKey(session, Key::Char(c));
    entered = true;
  }
  return entered;
}

}  // namespace

void Calculator(PopupScreen& app, calc::Tape& tape) {
  app.popups.Open({.column = 41, .row = 2, .width = 39, .height = 23, .textColor = kWhite});
  app.Redraw();
  app.win.WinSetFrame(kPopupWindow, 2, kYellow, kBlack);
  DrawFace(app);
  app.Redraw();

  calc::Session session(tape, app.random);
  Paint(app, session);
  for (;;) {
    // F1 is an ordinary key here: the calculator reads the keyboard itself.
    const Key key = app.ReadKey();
    if (key.IsPaste()) {
      // A pasted number is entered as its digits would be: no operator, no Enter, no command.
      if (!EnterPastedNumber(session, app.Pasted())) app.Bell();
      Paint(app, session);
      continue;
    }
    if (key.IsMouse()) continue;
    switch (calc::PressKey(session, key)) {
      case calc::Outcome::Ignored: break;
      case calc::Outcome::Changed: Paint(app, session); break;
      case calc::Outcome::Drag: app.popups.Drag(key.ScanCode(), kDragLimits); break;
      case calc::Outcome::Leave: app.popups.CloseAll(); return;
    }
  }
}
