#include "accessories/calculator.h"

#include <span>
#include <string>
#include <string_view>

#include "accessories/calculator_engine.h"
#include "runtime/app.h"

namespace {

constexpr int kDisplayColumn = 8;  // the display box's inside: columns 8 to 33
constexpr int kDisplayWidth = 26;
constexpr int kTapeRow = 2;        // rows 2 to 6, oldest line first
constexpr int kEntryRow = 7;

// Read in order: the four function keys, then the keypad row by row.
constexpr const char* kKeyLabels[] = {
    "P(\xE3)",
    "R(\xFB)",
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
constexpr int kFunctionKeyWidths[kFunctionKeys] = {4, 4, 6, 7};

void PrintAt(App& app, int row, int col, std::string_view text) {
  app.win.WinPrintAt(kPopupWindow, row, col, text);
}

std::string Box(char left, char fill, char right, int inner) {
  return left + std::string(static_cast<std::size_t>(inner), fill) + right;
}

void DrawFace(App& app) {
  app.win.WinSetColor(kPopupWindow, kWhite, kBlack);
  PrintAt(app, 1, 7, Box('\xC9', '\xCD', '\xBB', kDisplayWidth));
  for (int row = 2; row <= 7; ++row) PrintAt(app, row, 7, Box('\xBA', ' ', '\xBA', kDisplayWidth));
  PrintAt(app, 8, 7, Box('\xC8', '\xCD', '\xBC', kDisplayWidth));

  std::string tops, bottoms;
  for (int i = 0; i < kFunctionKeys; ++i) {
    const std::string gap = i > 0 ? "  " : "";
    tops += gap + Box('\xDA', '\xC4', '\xBF', kFunctionKeyWidths[i]);
    bottoms += gap + Box('\xC0', '\xC4', '\xD9', kFunctionKeyWidths[i]);
  }
  PrintAt(app, 9, 3, tops);
  PrintAt(app, 11, 3, bottoms);
  PrintAt(app, 10, 3, "\xB3");
  for (int i = 0; i < kFunctionKeys; ++i) {
    app.win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
    app.win.WinPrint(kPopupWindow, kKeyLabels[i]);
    app.win.WinSetColor(kPopupWindow, kWhite, kBlack);
    app.win.WinPrint(kPopupWindow, i + 1 < kFunctionKeys ? "\xB3  \xB3" : "\xB3");
  }

  const std::string top = Box('\xDA', '\xC4', '\xBF', 3);
  const std::string side = Box('\xB3', ' ', '\xB3', 3);
  const std::string bottom = Box('\xC0', '\xC4', '\xD9', 3);
  auto five = [](const std::string& key) { return key + "  " + key + "  " + key + "  " + key + "  " + key; };
  for (int r = 13; r <= 22; r += 3) {
    PrintAt(app, r - 1, 4, five(top));
    PrintAt(app, r, 4, five(side));
    PrintAt(app, r + 1, 4, five(bottom));
  }
  app.win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  int label = kFunctionKeys;
  for (int r = 13; r <= 22; r += 3)
    for (int col = 6; col <= 34; col += 7) PrintAt(app, r, col, kKeyLabels[label++]);
}

// One display row: blanked, then the text against the right edge.
void PrintDisplayRow(App& app, int row, std::string_view text) {
  PrintAt(app, row, kDisplayColumn, std::string(kDisplayWidth, ' '));
  if (text.size() > static_cast<std::size_t>(kDisplayWidth)) text = text.substr(0, kDisplayWidth);
  PrintAt(app, row, kDisplayColumn + kDisplayWidth - static_cast<int>(text.size()), text);
}

void Paint(App& app, const calc::Session& s) {
  app.win.WinSetColor(kPopupWindow, kLightGreen, kBlack);
  if (s.tapeShown)
    for (int i = 0; i < calc::kTapeLines; ++i) PrintDisplayRow(app, kTapeRow + i, s.tape[i]);
  PrintDisplayRow(app, kEntryRow, s.entry);
  if (s.memoryMark) {
    PrintAt(app, 1, 3, "\xDA\xC4\xBF");
    PrintAt(app, 2, 3, "\xB3M\xB3");
    PrintAt(app, 3, 3, "\xC0\xC4\xD9");
  } else {
    for (int row = 1; row <= 3; ++row) PrintAt(app, row, 3, "   ");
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

void Calculator(App& app) {
  app.popups.Open({.column = 41, .row = 2, .width = 39, .height = 23, .textColor = kWhite});
  app.Redraw();
  app.win.WinSetFrame(kPopupWindow, 2, kYellow, kBlack);
  DrawFace(app);
  app.Redraw();

  calc::Session session(app.calculatorTape, app.platform.random);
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
