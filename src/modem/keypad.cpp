/*
 * Puts up a telephone keypad, gathers a number from typed or pasted keys and hands it to the
 * dialer. ManualDial runs the key loop; PressKey turns a key into characters for KeypadNumber,
 * which decides what is accepted and how long the number may get, and ShowNumber paints the
 * result. StartDial leaves the mode and the number in app.dial, where the dialer reads them, so
 * both must be set before DialTypedNumber runs.
 */
#include "modem/keypad.h"

#include <string_view>

#include "modem/dialer.h"
#include "platform/ascii_text.h"
#include "platform/cp437.h"
#include "platform/cp437_literal.h"
#include "runtime/app.h"
#include "screen/text.h"

namespace {

// The twelve keys by band: letters over the digit or symbol.
struct KeyCap {
  const char* letters;
  const char* symbol;
};
// Captions only; what a letter dials comes from kLetters and kDigits. Q is on no cap yet dials 7,
// and the letters over 0 are just a label: O, P and R dial 6, 7 and 7.
constexpr KeyCap kKeys[4][3] = {
    {{"   ", "1"}, {"ABC", "2"}, {"DEF", "3"}},
    {{"GHI", "4"}, {"JKL", "5"}, {"MNO", "6"}},
    {{"PRS", "7"}, {"TUV", "8"}, {"WXY", "9"}},
    {{"   ", "*"}, {"OPR", "0"}, {"   ", "#"}},
};

constexpr PlacedText kLegend[] = {
    {20, 12, ",", kLightCyan}, {20, 14, "- 2 Second Delay", kBrightWhite},
    {21, 8, "Del", kLightCyan}, {21, 12, "- Restart", kBrightWhite},
    {21, 24, "Esc", kLightCyan}, {21, 28, "- Exit", kBrightWhite},
    {22, 7, "Backspace", kLightCyan}, {22, 17, "- Erase Last Digit", kBrightWhite},
    {23, 3, "Enter", kLightCyan}, {23, 9, "- Dial", kBrightWhite},
    {23, 17, "Tab", kLightCyan}, {23, 21, "- Dial With Prefix", kBrightWhite},
};

// Letters A-Y in order, each standing on the digit below it.
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXY";
// Paired with kLetters by position, so both must stay the same length: Q is at index 16, where the
// digit is 7. Z is missing and is refused.
constexpr std::string_view kDigits = "2223334445556667777888999";


void DrawKeypad(App& app) {
  WindowLayer& win = app.win;
  app.popups.Open({.column = 41, .row = 2, .width = 39, .height = 23, .textColor = kWhite});
  app.Redraw();
  win.WinSetFrame(kPopupWindow, 2, kYellow, kBlack);

  win.WinSetColor(kPopupWindow, kWhite, kBlack);
  // The frame takes columns 4 to 36, so the number has the 31 columns from 5 to 35, the same ones
  // ManualDial blanks.
  app.popups.PrintAt(1, 4, BoxRow("╔═╗"_cp437, {31}));
  app.popups.PrintAt(2, 4, BoxRow("║ ║"_cp437, {31}));
  app.popups.PrintAt(3, 4, BoxRow("╚═╝"_cp437, {31}));

  const std::string gap = "  ";
  const std::string top = BoxRow("┌─┐"_cp437, {5});
  const std::string middle = BoxRow("│ │"_cp437, {5});
  const std::string bottom = BoxRow("└─┘"_cp437, {5});
  for (int band = 0; band < 4; ++band) {
    // A band is 4 rows high, so the four fill rows 4 to 19 and the legend starts at 20. A key is 7
    // columns wide with a gap of 2, hence the step of 9 for the captions below.
    const int row = 4 + band * 4;
    app.popups.PrintAt(row, 8, top + gap + top + gap + top);
    app.popups.PrintAt(row + 1, 8, middle + gap + middle + gap + middle);
    app.popups.PrintAt(row + 2, 8, middle + gap + middle + gap + middle);
    app.popups.PrintAt(row + 3, 8, bottom + gap + bottom + gap + bottom);
  }

  win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  for (int band = 0; band < 4; ++band) {
    for (int k = 0; k < 3; ++k) {
      app.popups.PrintAt(5 + band * 4, 10 + k * 9, kKeys[band][k].letters);
      app.popups.PrintAt(6 + band * 4, 11 + k * 9, kKeys[band][k].symbol);
    }
  }

  app.popups.PrintAt(kLegend);
  app.Redraw();
}

void ShowNumber(App& app, const std::string& number) {
  app.win.WinSetColor(kPopupWindow, kLightGreen, kBlack);
  // Right-aligned, the last digit always in column 34: "555" starts at 32. A number of 30
  // characters starts at 5, the first column inside the frame; a longer one would run over it.
  app.popups.PrintAt(2, 35 - static_cast<int>(number.size()), number);
  app.Redraw();
}

void StartDial(App& app, DialMode mode, const std::string& number) {
  app.dial.mode = mode;
  app.dial.typedNumber = number;
  // The keypad's window goes before the dialer opens its own.
  app.popups.CloseAll();
  DialTypedNumber(app);
}

}  // namespace

// Knows capitals only; a small letter, a digit or a symbol gives '\0', so callers raise the case
// first.
char KeypadLetterDigit(char c) {
  const size_t i = kLetters.find(c);
  return i == std::string_view::npos ? '\0' : kDigits[i];
}

// True only when the number grew. A letter becomes its digit before the test, and a refused
// character does not count towards the limit.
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
  // Keys pressed at the limit leave the counter one too high. Set back to the real length, it lets
  // one new key in after one erased; merely counted down, it would still refuse.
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
      // Press comes before || so that it runs for all the bytes, even after one was accepted.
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
  // topmost and bottom are the same row, so the window can be dragged sideways only.
  const ModalKeys modal{.helpTopic = help::kManualDial,
                        .drag = DragLimits{.leftmost = 2, .rightmost = 41, .topmost = 2, .bottom = 2},
                        .own = kOwnKeys};
  for (;;) {
    const Key key = app.ReadModalKey(modal);
    // With no number yet, Enter and Tab fall through to PressKey, which accepts neither, so
    // nothing is dialed.
    if (key == keys::Enter && !number.text().empty()) {
      StartDial(app, DialMode::Keypad, number.text());
      return;
    }
    if (key == keys::Tab && !number.text().empty()) {
      // PlanDial sends the prefix in place of ATDT or ATDP; if the prefix is empty, this dials
      // just as Enter does.
      StartDial(app, DialMode::KeypadWithPrefix, number.text());
      return;
    }
    if (key == keys::Esc) {
      app.popups.CloseAll();
      return;
    }
    if (key == keys::Del) {
      number.Clear();
      app.popups.PrintAt(2, 5, Repeat(" ", 31));
      app.Redraw();
      continue;
    }
    if (key == keys::Backspace) {
      if (number.text().empty()) continue;
      // Blanked first because the shorter number starts one column further right: from "555" to
      // "55" the old digit in column 32 would stay. A growing number covers the old one by itself.
      app.popups.PrintAt(2, 5, Repeat(" ", 31));
      number.EraseLast();
      ShowNumber(app, number.text());
      continue;
    }
    if (key.IsPaste()) {
      // The paste's first line, as its keys would press (letters on their digits); never Enter.
      bool pressed = false;
      // PressKey stands before || so that the keys after the first accepted one are pressed too;
      // the number is painted once, after the last.
      for (const Key k : app.Pasted()) pressed = PressKey(app, number, k) || pressed;
      if (pressed) ShowNumber(app, number.text());
      continue;
    }
    if (PressKey(app, number, key)) ShowNumber(app, number.text());
  }
}
