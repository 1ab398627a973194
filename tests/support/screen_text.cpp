/*
 * Converts screen texts between UTF-8 and code page 437, and offers small helpers for building and
 * trimming expected rows. Cp437 decodes one code point at a time and looks up its byte, throwing
 * on bad input so that a mistyped expectation cannot pass unnoticed; ScreenText goes the other
 * way, byte by byte.
 */
#include "support/screen_text.h"

#include <cstdio>
#include <stdexcept>

#include "platform/cp437.h"
#include "support/fakes.h"

namespace {

// The code point starting at `at`, which moves past it.
char32_t NextCodePoint(std::string_view utf8, size_t& at) {
  const auto lead = static_cast<unsigned char>(utf8[at++]);
  if (lead < 0x80) return lead;
  // Continuation bytes to follow; -1 marks a continuation byte standing where a lead byte belongs.
  const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0 || at + static_cast<size_t>(more) > utf8.size())
    throw std::invalid_argument("malformed UTF-8 in a screen text");
  // The mask keeps the lead byte's payload bits. For "╔" (E2 95 94) `more` is 2 and the mask 0x0F,
  // leaving 2; the loop then makes 0x95 and 0x2554.
  char32_t u = lead & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    const auto next = static_cast<unsigned char>(utf8[at++]);
    if ((next & 0xC0) != 0x80) throw std::invalid_argument("malformed UTF-8 in a screen text");
    u = (u << 6) | (next & 0x3F);
  }
  return u;
}

}  // namespace

std::string Cp437(std::string_view utf8) {
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    const char32_t u = NextCodePoint(utf8, at);
    const int code = u == 0 ? 0 : UnicodeToCp437(u);
    if (code < 0) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(u));
      throw std::invalid_argument(std::string(name) + " has no code page 437 byte");
    }
    out += static_cast<char>(code);
  }
  return out;
}

std::string ScreenText(std::string_view cp437) {
  std::string out;
  for (const char c : cp437) {
    const auto code = static_cast<std::uint8_t>(c);
    AppendUtf8(out, code == 0 ? U'\0' : code == 0xFF ? U'\u00A0' : Cp437ToUnicode(code));
  }
  return out;
}

std::string GlyphAt(const FakeTerminal& t, int row, int col) { return ScreenText(t.Text(row, col, 1)); }

std::string Repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Width counts bytes, and "╔" takes three in UTF-8, so text with such characters should be padded
// as code page 437 bytes.
std::string Padded(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string TrimTrailingBlanks(std::string_view text) {
  // For blank or empty text find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
  // empty.
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}
