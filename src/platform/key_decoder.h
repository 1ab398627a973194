#pragma once
// Terminal keys to the program's keys: none (nothing the program knows), an ASCII character, an
// extended key by its PC scan code, a character beyond ASCII by its code point, a paste or a mouse
// press. Pure: ncurses key codes, characters and events in, keys out, so the whole mapping can be
// checked without a terminal.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/key.h"

// One input from the key reader: a function-key code (KEY_UP, KEY_F(1), ...) when isKeyCode, else
// a character; or an event: a mouse press (value: MouseInputValue) or a whole paste (its text is
// the reader's).
struct TermInput {
  enum class Event : std::uint8_t { None, Mouse, Paste };
  bool isKeyCode = false;
  std::uint32_t value = 0;
  Event event = Event::None;
  bool operator==(const TermInput&) const = default;
};

// A mouse press as the reader packs it into TermInput::value: the button and the terminal's
// 1-based row and column.
constexpr std::uint32_t MouseInputValue(MouseButton button, int row, int col) {
  return static_cast<std::uint32_t>(button) | (static_cast<std::uint32_t>(row & 0xFF) << 8) |
         (static_cast<std::uint32_t>(col & 0xFF) << 16);
}

// A mouse press becomes a key only on a cell of the 80x25 image; a paste becomes Key::Paste.
Key DecodeTerminalKey(TermInput input);

// An Escape arrived together with more input (`following`, what was already waiting after it, or
// came within the escape wait). ESC [ and ESC O start a sequence that the terminal description did
// not name: the cursor and function keys of the common terminals are still recognised in either
// cursor-key mode (a terminal that ignores the keypad switch, or a TERM that does not match); any
// other sequence (Ctrl+Up) is dropped whole, and so is Esc before a key the terminal named
// (Alt+Up). Esc before a letter, a digit or a punctuation key is Alt and that key: one extended key
// with the PC's scan code of Alt+key (Alt+A 30, Alt+1 120); before a character the PC has no Alt
// code for, both are dropped. Esc before Esc, or before an event, is a plain Esc. `length`
// inputs of `following` belong to the sequence (0: a plain Esc key); `key` is its key, none when
// dropped.
struct EscapeSequence {
  std::size_t length = 0;
  Key key;
};
EscapeSequence DecodeEscapeSequence(const std::vector<TermInput>& following);

// The PC keyboard's scan code of Alt and the key that types `c` (either case, shifted or not); 0
// for a character the PC has none for.
int AltScanCode(std::uint32_t c);
