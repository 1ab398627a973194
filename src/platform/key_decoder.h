#pragma once
// Terminal keys to the program's keys: none (nothing the program knows), an ASCII character, an
// extended key by its PC scan code, or a character beyond ASCII by its code point. Pure: ncurses key codes and characters in,
// keys out, so the whole mapping can be checked without a terminal.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/key.h"

// One result of ncurses' get_wch: a function-key code (KEY_UP, KEY_F(1), ...) when isKeyCode,
// else a character.
struct TermInput {
  bool isKeyCode = false;
  std::uint32_t value = 0;
  bool operator==(const TermInput&) const = default;
};

Key DecodeTerminalKey(TermInput input);

// An Escape arrived together with more input (`following`, what was already waiting after it).
// ESC [ and ESC O start a sequence that the terminal description did not name: the cursor and
// function keys of the common terminals are still recognised in either cursor-key mode (a
// terminal that ignores the keypad switch, or a TERM that does not match); any other sequence
// (Ctrl+Up, a mouse report) is dropped whole, and so is Esc before a key the terminal named
// (Alt+Up). Esc before any other character is a plain Esc, the character following as a key of
// its own. `length` inputs of `following` belong to the sequence (0: a plain Esc key); `key` is
// its key, none when dropped.
struct EscapeSequence {
  std::size_t length = 0;
  Key key;
};
EscapeSequence DecodeEscapeSequence(const std::vector<TermInput>& following);
