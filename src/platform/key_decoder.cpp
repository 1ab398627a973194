#include "platform/key_decoder.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#else
#include <curses.h>
#endif

#include "platform/cp437.h"

namespace {

std::string Extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

struct KeyCodeMapping {
  int curses;
  int scanCode;
};

// Keypad corners are the same keys as the cursor block (num lock off on a PC).
constexpr KeyCodeMapping kExtended[] = {
    {KEY_HOME, 71}, {KEY_UP, 72},   {KEY_PPAGE, 73}, {KEY_LEFT, 75}, {KEY_RIGHT, 77},
    {KEY_END, 79},  {KEY_DOWN, 80}, {KEY_NPAGE, 81}, {KEY_IC, 82},   {KEY_DC, 83},
    {KEY_A1, 71},   {KEY_A3, 73},   {KEY_C1, 79},    {KEY_C3, 81},   {KEY_BTAB, 15},
};

constexpr std::uint32_t kEsc = 27;

}  // namespace

std::string DecodeTerminalKey(TermInput in) {
  if (in.isKeyCode) {
    const int code = static_cast<int>(in.value);
    if (code >= KEY_F(1) && code <= KEY_F(10)) return Extended(59 + code - KEY_F(1));
    if (code == KEY_F(11)) return Extended(133);
    if (code == KEY_F(12)) return Extended(134);
    if (code == KEY_BACKSPACE) return "\x08";
    if (code == KEY_ENTER) return "\r";
    for (const KeyCodeMapping& m : kExtended)
      if (m.curses == code) return Extended(m.scanCode);
    return "";
  }
  const std::uint32_t c = in.value;
  switch (c) {
    case 0:
      return "";  // Ctrl+Space: a lone character 0 would read as a broken extended key
    case 10:
    case 13:
      return "\r";
    case 8:
    case 127:
      return "\x08";
    default:
      break;
  }
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  const int code = UnicodeToCp437(static_cast<char32_t>(c));
  // Only the upper half: a typed glyph of the control range must not turn into a control key.
  if (code < 0x80) return "";
  return std::string(1, static_cast<char>(code));
}

std::size_t EscapeSequenceLength(const std::vector<TermInput>& following) {
  if (following.empty()) return 0;
  const TermInput& first = following[0];
  if (first.isKeyCode) return 1;  // Alt with a key the terminal did recognise
  if (first.value == kEsc) return 0;  // Esc pressed twice
  const bool csi = first.value == '[';
  const bool ss3 = first.value == 'O';
  if (!csi && !ss3) return 1;  // Alt+character
  if (ss3) return following.size() >= 2 && !following[1].isKeyCode ? 2 : 1;
  // CSI: parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte 0x40-0x7E.
  std::size_t i = 1;
  while (i < following.size() && !following[i].isKeyCode && following[i].value >= 0x20 &&
         following[i].value <= 0x3F)
    ++i;
  if (i < following.size() && !following[i].isKeyCode && following[i].value >= 0x40 &&
      following[i].value <= 0x7E)
    ++i;
  return i;
}
