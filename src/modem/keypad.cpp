#include "modem/keypad.h"

#include <string_view>

#include "modem/dialer.h"
#include "platform/ascii_text.h"
#include "platform/cp437.h"
#include "runtime/app.h"
#include "screen/text.h"

namespace {

// The twelve keys by band: letters over the digit or symbol.
struct KeyCap {
  const char* letters;
  const char* symbol;
};
constexpr KeyCap kKeys[4][3] = {
    {{"   ", "1"}, {"ABC", "2"}, {"DEF", "3"}},
    {{"GHI", "4"}, {"JKL", "5"}, {"MNO", "6"}},
    {{"PRS", "7"}, {"TUV", "8"}, {"WXY", "9"}},
    {{"   ", "*"}, {"OPR", "0"}, {"   ", "#"}},
};

struct Legend {
  int row, column, color;
  const char* text;
};
constexpr Legend kLegend[] = {
    {20, 12, kLightCyan, ","},     {20, 14, kBrightWhite, "- 2 Second Delay"},
    {21, 8, kLightCyan, "Del"},    {21, 12, kBrightWhite, "- Restart"},
    {21, 24, kLightCyan, "Esc"},   {21, 28, kBrightWhite, "- Exit"},
    {22, 7, kLightCyan, "Backspace"}, {22, 17, kBrightWhite, "- Erase Last Digit"},
    {23, 3, kLightCyan, "Enter"},  {23, 9, kBrightWhite, "- Dial"},
    {23, 17, kLightCyan, "Tab"},   {23, 21, kBrightWhite, "- Dial With Prefix"},
};

// Letters A-Y in order, each standing on the digit below it.
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXY";
constexpr std::string_view kDigits = "2223334445556667777888999";


void PrintAt(App& app, int row, int col, std::string_view text) {
  app.win.WinPrintAt(kPopupWindow, row, col, text);
}

void DrawKeypad(App& app) {
  WindowLayer& win = app.win;
  app.popups.Open({.column = 41, .row = 2, .width = 39, .height = 23, .textColor = kWhite});
  app.Redraw();
  win.WinSetFrame(kPopupWindow, 2, kYellow, kBlack);

  win.WinSetColor(kPopupWindow, kWhite, kBlack);
  PrintAt(app, 1, 4, "\xC9" + Repeat("\xCD", 31) + "\xBB");
  PrintAt(app, 2, 4, "\xBA" + Repeat(" ", 31) + "\xBA");
  PrintAt(app, 3, 4, "\xC8" + Repeat("\xCD", 31) + "\xBC");

  const std::string gap = "  ";
  const std::string top = "\xDA" + Repeat("\xC4", 5) + "\xBF";
  const std::string middle = "\xB3" + Repeat(" ", 5) + "\xB3";
  const std::string bottom = "\xC0" + Repeat("\xC4", 5) + "\xD9";
  for (int band = 0; band < 4; ++band) {
    const int row = 4 + band * 4;
    PrintAt(app, row, 8, top + gap + top + gap + top);
    PrintAt(app, row + 1, 8, middle + gap + middle + gap + middle);
    PrintAt(app, row + 2, 8, middle + gap + middle + gap + middle);
    PrintAt(app, row + 3, 8, bottom + gap + bottom + gap + bottom);
  }

  win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  for (int band = 0; band < 4; ++band) {
    for (int k = 0; k < 3; ++k) {
      PrintAt(app, 5 + band * 4, 10 + k * 9, kKeys[band][k].letters);
      PrintAt(app, 6 + band * 4, 11 + k * 9, kKeys[band][k].symbol);
    }
  }

  for (const Legend& l : kLegend) {
    win.WinSetColor(kPopupWindow, l.color, kBlack);
    PrintAt(app, l.row, l.column, l.text);
  }
  app.Redraw();
}

void ShowNumber(App& app, const std::string& number) {
  app.win.WinSetColor(kPopupWindow, kLightGreen, kBlack);
  PrintAt(app, 2, 35 - static_cast<int>(number.size()), number);
  app.Redraw();
}

void StartDial(App& app, DialMode mode, const std::string& number) {
  app.dial.mode = mode;
  app.dial.typedNumber = number;
  app.popups.CloseAll();
  DialTypedNumber(app);
}

}  // namespace

char KeypadLetterDigit(char c) {
  const size_t i = kLetters.find(c);
  return i == std::string_view::npos ? '\0' : kDigits[i];
}

bool KeypadNumber::Press(char key) {
  if (const char d = KeypadLetterDigit(key)) key = d;
  if (std::string_view("0123456789*#,").find(key) == std::string_view::npos) return false;
  // The counter stops counting at the limit; it has no other use.
  if (keyCount_ < kMaxLength + 1) ++keyCount_;
  if (keyCount_ > kMaxLength) return false;
  text_ += key;
  return true;
}

void KeypadNumber::EraseLast() {
  if (text_.empty()) return;
  text_.pop_back();
  keyCount_ = static_cast<int>(text_.size());
}

void KeypadNumber::Clear() {
  text_.clear();
  keyCount_ = 0;
}

namespace {

// A character key on the keypad; true when it added to the number.
bool PressKey(App& app, KeypadNumber& number, Key key) {
  if (key.IsUnicode()) {
    // A letter beyond ASCII stands on the digit of the letter it is written with (é on 3);
    // what has no code page 437 form rings the bell.
    const TypedText typed = TextOfKey(key);
    if (typed.refused) app.Bell();
    bool pressed = false;
    for (const char b : typed.bytes) {
      const char base = Cp437BaseLetter(static_cast<std::uint8_t>(b));
      pressed = number.Press(base != 0 ? base : b) || pressed;
    }
    return pressed;
  }
  return key.IsChar() && number.Press(key.Upper());
}

}  // namespace

void ManualDial(App& app) {
  DrawKeypad(app);
  KeypadNumber number;
  static constexpr Key kOwnKeys[] = {keys::Del};
  const ModalKeys modal{.helpTopic = help::kManualDial,
                        .drag = DragLimits{.leftmost = 2, .rightmost = 41, .topmost = 2, .bottom = 2},
                        .own = kOwnKeys};
  for (;;) {
    const Key key = app.ReadModalKey(modal);
    if (key == keys::Enter && !number.text().empty()) {
      StartDial(app, DialMode::Keypad, number.text());
      return;
    }
    if (key == keys::Tab && !number.text().empty()) {
      StartDial(app, DialMode::KeypadWithPrefix, number.text());
      return;
    }
    if (key == keys::Esc) {
      app.popups.CloseAll();
      return;
    }
    if (key == keys::Del) {
      number.Clear();
      PrintAt(app, 2, 5, Repeat(" ", 31));
      app.Redraw();
      continue;
    }
    if (key == keys::Backspace) {
      if (number.text().empty()) continue;
      PrintAt(app, 2, 5, Repeat(" ", 31));
      number.EraseLast();
      ShowNumber(app, number.text());
      continue;
    }
    if (key.IsPaste()) {
      // The paste's first line, as its keys would press (letters on their digits); never Enter.
      bool pressed = false;
      for (const Key k : app.Pasted()) pressed = PressKey(app, number, k) || pressed;
      if (pressed) ShowNumber(app, number.text());
      continue;
    }
    if (PressKey(app, number, key)) ShowNumber(app, number.text());
  }
}
