#pragma once
// Code page 437 as a terminal shows it. Every byte becomes a visible glyph (the control range too),
// so no byte of a data file or a modem reply can ever reach the terminal as a control sequence.
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode glyph of a code page 437 byte; 0 and 255 show as blanks.
char32_t Cp437ToUnicode(std::uint8_t code);

// For terminals without UTF-8: a line-drawing (ACS) letter where one fits, else a plain ASCII
// stand-in. `acs` is the VT100 alternate-character-set letter ('q' = horizontal line, ...) or 0;
// `ascii` is always a printable ASCII character.
struct Cp437Fallback {
  char acs;
  char ascii;
};
Cp437Fallback Cp437ToFallback(std::uint8_t code);

// The code page 437 byte of a Unicode character, or -1 when it has none. Printable ASCII maps to
// itself; the control-range glyphs map back to their codes 1-31 and 127.
int UnicodeToCp437(char32_t u);

// Letter case in code page 437: a-z and the pairs the code page holds both letters of (ç Ç, ü Ü,
// é É, ä Ä, å Å, æ Æ, ö Ö, ñ Ñ, σ Σ, φ Φ); every other code is its own upper and lower case.
std::uint8_t Cp437Upper(std::uint8_t code);
std::uint8_t Cp437Lower(std::uint8_t code);

// The capital A-Z that a Latin letter of code page 437 is written with (é and É: E, ñ: N, ß: S,
// æ: A), 0 for any other code.
char Cp437BaseLetter(std::uint8_t code);

// The whole text as UTF-8, every byte through the table.
std::string Cp437ToUtf8(std::string_view cp437);

// Appends the UTF-8 bytes of one Unicode character.
void AppendUtf8(std::string& out, char32_t u);
