#pragma once
// Terminal keys to the program's key texts: "" (nothing the program knows), one character, or
// character 0 followed by a PC scan code for the extended keys. Pure: ncurses key codes and
// characters in, key texts out, so the whole mapping can be checked without a terminal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One result of ncurses' get_wch: a function-key code (KEY_UP, KEY_F(1), ...) when isKeyCode,
// else a character.
struct TermInput {
  bool isKeyCode = false;
  std::uint32_t value = 0;
  bool operator==(const TermInput&) const = default;
};

std::string DecodeTerminalKey(TermInput input);

// An Escape arrived together with more input (`following`, what was already waiting after it).
// Returns how many of those inputs belong to one sequence the terminal did not recognise (an
// unknown CSI or SS3 sequence such as Ctrl+Up, or an Alt+key), to be dropped together with the
// Escape; 0 means a plain Esc key.
std::size_t EscapeSequenceLength(const std::vector<TermInput>& following);
