#pragma once
// Screen texts as a user reads them. The fake terminal holds code page 437 bytes; tests write what
// the screen shows in UTF-8 ("╔══╗") and convert through the program's own code-page table.
#include <cstddef>
#include <string>
#include <string_view>

class FakeTerminal;

// The code page 437 bytes that show this UTF-8 text. U+0000 is byte 0 and U+00A0 byte 255; a
// character the code page lacks, or a malformed sequence, throws std::invalid_argument.
std::string Cp437(std::string_view utf8);

// The UTF-8 text that code page 437 bytes show, one character a byte and no two bytes alike (byte 0
// stays U+0000, byte 255 becomes U+00A0), so comparing two such texts compares their bytes.
std::string ScreenText(std::string_view cp437);

// The character a user sees at (row, col) of the fake terminal, in UTF-8 as ScreenText gives it.
std::string GlyphAt(const FakeTerminal& t, int row, int col);

// `text` written `times` times over.
std::string Repeated(std::string_view text, int times);

// `text` cut or filled with blanks to `width` bytes.
std::string Padded(std::string_view text, size_t width);
std::string TrimBlanks(std::string_view text);          // without blanks at either end
std::string TrimTrailingBlanks(std::string_view text);  // without blanks at the end
