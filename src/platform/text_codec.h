#pragma once
// Text between UTF-8 and code page 437, the one conversion for typing and for imported files.
// A character with a glyph of its own becomes that byte; one without is transliterated by iconv
// (Ł to L, curly quotes to plain ones, € to EUR); one that neither can give is refused.
#include <string>
#include <string_view>

// What happened to one character.
enum class Cp437Fate {
  kExact,           // the byte of its own glyph
  kTransliterated,  // a stand-in: the text is no longer the same
  kRefused,         // nothing in code page 437 stands for it
};

struct Cp437Character {
  Cp437Fate fate = Cp437Fate::kRefused;
  std::string bytes;  // empty when refused; may be several bytes ("EUR")
};

// One Unicode character. Control characters (below U+0020) are refused: they are not text.
Cp437Character ConvertToCp437(char32_t u);

// A whole UTF-8 text. Line ends and tabs become blanks (each field is one line). Refused
// characters and bytes that are not UTF-8 become '?', and the result says so.
struct Cp437Text {
  std::string bytes;
  bool transliterated = false;  // some character became a stand-in
  bool refused = false;         // some character could not be written at all
  std::string refusedCharacters;  // those characters, in UTF-8, in order, for the message
};
Cp437Text Utf8ToCp437(std::string_view utf8);

// Decodes the next UTF-8 character at `pos` and moves past it. An invalid sequence gives
// U+FFFD and moves one byte, so a damaged text is read to its end.
char32_t NextUtf8(std::string_view text, size_t& pos);
bool IsValidUtf8(std::string_view text);

// Converts text from a named character set (as iconv names them: "ISO-8859-1", "WINDOWS-1252",
// "UTF-16") to UTF-8. False when the set is unknown or the text is not in it.
bool ConvertToUtf8(std::string_view text, const std::string& charset, std::string& utf8);
