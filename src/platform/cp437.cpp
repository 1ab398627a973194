#include "platform/cp437.h"

#include <array>

namespace {

// Sixteen codes a line, 0x00 to 0xFF. 0x00 is shown blank, 0xFF (no-break space) as a blank too.
constexpr std::array<char32_t, 256> kToUnicode = {
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',  // 00
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',  // 10
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~',
    U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',  // 80
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',  // 90
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',  // A0
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',  // B0
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',  // C0
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',  // D0
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',  // E0
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',  // F0
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U' ',
};
// Catches a line with a code too many or too few.
static_assert(kToUnicode[0x7E] == U'~' && kToUnicode[0x7F] == U'\u2302' &&
              kToUnicode[0x80] == U'\u00C7' && kToUnicode[0xB0] == U'\u2591' &&
              kToUnicode[0xFE] == U'\u25A0' && kToUnicode[0xFF] == U' ');

// Characters typed that have no glyph of their own in the table but an obvious code.
struct Alias {
  char32_t u;
  std::uint8_t code;
};
// Tried before the main table, and one way only: U+03B2 goes to 0xE1, but 0xE1 comes back as
// U+00DF, so a round trip through an alias changes the character.
constexpr Alias kAliases[] = {
    {U'\u00A0', 0xFF},  // no-break space
    {U'\u03B2', 0xE1},  // beta, drawn like sharp s
    {U'\u03BC', 0xE6},  // mu, drawn like micro
    {U'\u2126', 0xEA},  // ohm sign
    {U'\u2211', 0xE4},  // n-ary sum
    {U'\u2205', 0xED},  // empty set, drawn like phi
    {U'\u2208', 0xEE},  // element of, drawn like epsilon
};

// The code must be in 179-218, as it indexes 40 entries without a check. Code 205, a double
// horizontal line, picks entry 26, 'q', and gives {'q', '-'}.
Cp437Fallback BoxFallback(std::uint8_t code) {
  // Box drawing 179-218, double lines folded onto the single-line set.
  static constexpr char kAcs[] = {
      'x', 'u', 'u', 'u', 'k', 'k', 'u', 'x', 'k', 'j', 'j', 'j', 'k',  // 179-191
      'm', 'v', 'w', 't', 'q', 'n', 't', 't', 'm', 'l', 'v', 'w', 't', 'q', 'n', 'v',  // 192-207
      'v', 'w', 'w', 'm', 'm', 'l', 'l', 'n', 'n', 'j', 'l',  // 208-218
  };
  const char acs = kAcs[code - 179];
  const char ascii = acs == 'q' ? '-' : acs == 'x' ? '|' : '+';
  return {acs, ascii};
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) { return kToUnicode[code]; }

Cp437Fallback Cp437ToFallback(std::uint8_t code) {
  // The upper bound leaves out 0x7F, a control character in ASCII; it falls to the default and
  // shows as '?'.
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
      // Unlike 16 and 17, which borrow the arrow letters, these two triangles get no line-drawing
      // letter.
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
      // Accented letters end here too: é (0x82) shows as '?', not as the 'E' of Cp437BaseLetter.
      return {0, '?'};
  }
}

int UnicodeToCp437(char32_t u) {
  // Answering ASCII first also settles the space, which the table holds at 0x00, 0x20 and 0xFF: it
  // gives 0x20.
  if (u >= 0x20 && u < 0x7F) return static_cast<int>(u);
  for (const Alias& a : kAliases)
    if (a.u == u) return a.code;
  // Raw control characters such as U+000A match no entry and end at -1, while the glyph U+25D9
  // gives code 10.
  for (int c = 1; c < 256; ++c)
    if (kToUnicode[static_cast<size_t>(c)] == u) return c;
  return -1;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  // A lower bound only: a glyph outside ASCII takes two or three bytes, so the string may still
  // grow.
  out.reserve(cp437.size());
  // Where char is signed, bytes from 0x80 up would be negative indexes without the cast.
  for (const char ch : cp437) AppendUtf8(out, kToUnicode[static_cast<std::uint8_t>(ch)]);
  return out;
}

// The first byte carries the length mark and the top bits, each later one six bits under the mark
// 0x80. U+2502 splits into 0x2, 0x14 and 0x02, giving E2 94 82.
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
// Each code stands in one pair only, so the two searches undo each other: 0x87 goes up to 0x80,
// and 0x80 down to 0x87. A repeated code would break that.
constexpr CasePair kCasePairs[] = {
    {0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84}, {0x8F, 0x86},
    {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4}, {0xE4, 0xE5}, {0xE8, 0xED},
};

}  // namespace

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

char Cp437BaseLetter(std::uint8_t code) {
  if (code >= 'a' && code <= 'z') return static_cast<char>(code - 'a' + 'A');
  if (code >= 'A' && code <= 'Z') return static_cast<char>(code);
  // The Latin letters of 0x80-0xA7 (ƒ, the ordinals ª and º among them), then ß and the micro
  // sign, which transliterates to u.
  static constexpr char kBase[] = "CUEAAAACEEEIIIAAEAAOOOUUYOU....F";  // 0x80-0x9F
  static constexpr char kBaseA0[] = "AIOUNNAO";                        // 0xA0-0xA7
  // Each string starts at the first code of its range, so 0x82 reads entry 2, 'E'. The dots hold
  // the places of 0x9B-0x9E, which are not letters, and become 0.
  if (code >= 0x80 && code <= 0x9F) return kBase[code - 0x80] == '.' ? '\0' : kBase[code - 0x80];
  if (code >= 0xA0 && code <= 0xA7) return kBaseA0[code - 0xA0];
  if (code == 0xE1) return 'S';
  if (code == 0xE6) return 'U';
  return 0;
}
