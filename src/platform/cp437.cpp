#include "platform/cp437.h"

#include <array>

#include "platform/cp437_table.h"

namespace {

// Characters typed that have no glyph of their own in the table but an obvious code.
struct Alias {
  char32_t u;
  std::uint8_t code;
};
// UnicodeToCp437 searches these before the glyph table, so an entry here wins over a glyph.
constexpr Alias kAliases[] = {
    {U'\u00A0', 0xFF},  // no-break space
    {U'\u03B2', 0xE1},  // beta, drawn like sharp s
    {U'\u03BC', 0xE6},  // mu, drawn like micro
    {U'\u2126', 0xEA},  // ohm sign
    {U'\u2211', 0xE4},  // n-ary sum
    {U'\u2205', 0xED},  // empty set, drawn like phi
    {U'\u2208', 0xEE},  // element of, drawn like epsilon
};

// The code must be 179 to 218, as the caller checks: the index into the 40 letters is not tested
// here. Code 205, a double horizontal line, takes entry 26, 'q', and so '-'.
Cp437Fallback BoxFallback(std::uint8_t code) {
  // Box drawing 179-218, double lines folded onto the single-line set.
  static constexpr char kAcs[] = {
      'x', 'u', 'u', 'u', 'k', 'k', 'u', 'x', 'k', 'j', 'j', 'j', 'k',  // 179-191
      'm', 'v', 'w', 't', 'q', 'n', 't', 't', 'm', 'l', 'v', 'w', 't', 'q', 'n', 'v',  // 192-207
      'v', 'w', 'w', 'm', 'm', 'l', 'l', 'n', 'n', 'j', 'l',  // 208-218
  };
  const char acs = kAcs[code - 179];
  // Corners, tees and crossings all become '+', as ASCII has no closer sign.
  const char ascii = acs == 'q' ? '-' : acs == 'x' ? '|' : '+';
  return {acs, ascii};
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) { return kCp437Glyphs[code]; }

// The first value is a letter of the VT100 line-drawing set, or 0 where none is offered; the
// second is the ASCII character to show without that set. Codes with no case of their own give
// '?'.
Cp437Fallback Cp437ToFallback(std::uint8_t code) {
  if (code >= 0x20 && code < 0x7F) return {0, static_cast<char>(code)};
  if (code >= 179 && code <= 218) return BoxFallback(code);
  switch (code) {
    case 0:
    case 255:
      return {0, ' '};
    case 176:
    case 177:
    case 178:
      return {'a', '#'};
    case 219:
    case 220:
    case 221:
    case 222:
    case 223:
    case 254:
      return {'0', '#'};
    case 4:
      return {'`', '*'};
    case 7:
    case 249:
    case 250:
      return {'~', '.'};
    case 24:
      return {'-', '^'};
    case 25:
      return {'.', 'v'};
    case 26:
    case 16:
      return {'+', '>'};
    case 27:
    case 17:
      return {',', '<'};
    case 30:
      return {0, '^'};
    case 31:
      return {0, 'v'};
    case 156:
      return {'}', '#'};
    case 227:
      return {'{', '?'};
    case 241:
      return {'g', '?'};
    case 242:
      return {'z', '>'};
    case 243:
      return {'y', '<'};
    case 248:
      return {'f', '\''};
    default:
      return {0, '?'};
  }
}

// Gives -1 when the code page has no such character, so the result must be tested before it is
// narrowed to a byte.
int UnicodeToCp437(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<int>(u);
  for (const Alias& a : kAliases)
    if (a.u == u) return a.code;
  // Starting at 1 means no character ever turns into a NUL byte. If two codes shared a glyph, the
  // lower would win.
  for (int c = 1; c < 256; ++c)
    if (kCp437Glyphs[static_cast<size_t>(c)] == u) return c;
  return -1;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  // The cast matters where char is signed: a byte from 0x80 up would otherwise become a huge
  // index.
  for (const char ch : cp437) AppendUtf8(out, kCp437Glyphs[static_cast<std::uint8_t>(ch)]);
  return out;
}

// The lead byte tells the length, and each byte after it carries six bits. U+00E9 becomes C3 A9,
// and U+2502 becomes E2 94 82. The value is not checked for being a valid code point.
void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

namespace {

struct CasePair {
  std::uint8_t capital, small;
};
// Both directions read this table, so a new pair serves Cp437Upper and Cp437Lower at once. A
// letter without a partner in the code page, such as 0xA0 (á), stays as it is.
constexpr CasePair kCasePairs[] = {
    {0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84}, {0x8F, 0x86},
    {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4}, {0xE4, 0xE5}, {0xE8, 0xED},
};

}  // namespace

// Code 0x82 (é) becomes 0x90 (É); what is no small letter comes back unchanged.
std::uint8_t Cp437Upper(std::uint8_t code) {
  if (code >= 'a' && code <= 'z') return static_cast<std::uint8_t>(code - 'a' + 'A');
  for (const CasePair& p : kCasePairs)
    if (p.small == code) return p.capital;
  return code;
}

std::uint8_t Cp437Lower(std::uint8_t code) {
  if (code >= 'A' && code <= 'Z') return static_cast<std::uint8_t>(code - 'A' + 'a');
  for (const CasePair& p : kCasePairs)
    if (p.capital == code) return p.small;
  return code;
}

// The result is a capital for either case, so 0x87 (ç) and 'c' both give 'C'; 0 means the code has
// no base letter.
char Cp437BaseLetter(std::uint8_t code) {
  if (code >= 'a' && code <= 'z') return static_cast<char>(code - 'a' + 'A');
  if (code >= 'A' && code <= 'Z') return static_cast<char>(code);
  // The Latin letters of 0x80-0xA7 (ƒ, the ordinals ª and º among them), then ß and the micro
  // sign, which transliterates to u.
  static constexpr char kBase[] = "CUEAAAACEEEIIIAAEAAOOOUUYOU....F";  // 0x80-0x9F
  static constexpr char kBaseA0[] = "AIOUNNAO";                        // 0xA0-0xA7
  // The dots in kBase hold the places of 0x9B to 0x9E, which are no letters, so that 0x9F still
  // lands on 'F'.
  if (code >= 0x80 && code <= 0x9F) return kBase[code - 0x80] == '.' ? '\0' : kBase[code - 0x80];
  if (code >= 0xA0 && code <= 0xA7) return kBaseA0[code - 0xA0];
  if (code == 0xE1) return 'S';
  if (code == 0xE6) return 'U';
  return 0;
}
