#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>

#include <cctype>
#include <cwctype>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/cp437.h"
#include "platform/cp437_literal.h"
#include "screen/text.h"
#include "support/screen_text.h"

namespace {

bool IsControl(char32_t u) { return u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xAD; }

}  // namespace

TEST(Cp437, GlyphsOfChosenCodes) {
  struct Case {
    int code;
    char32_t glyph;
    char acs, ascii;
  } cases[] = {
      {0, U' ', 0, ' '},           // blank, not NUL
      {1, U'\u263A', 0, '?'},      // smiling face
      {7, U'\u2022', '~', '.'},    // bullet, not the bell
      {13, U'\u266A', 0, '?'},     // note, not a carriage return
      {24, U'\u2191', '-', '^'},   // the key help's arrows
      {25, U'\u2193', '.', 'v'},
      {27, U'\u2190', ',', '<'},   // not an escape
      {65, U'A', 0, 'A'},
      {127, U'\u2302', 0, '?'},    // house, not delete
      {130, U'\u00E9', 0, '?'},
      {176, U'\u2591', 'a', '#'},  // the three shades
      {177, U'\u2592', 'a', '#'},
      {178, U'\u2593', 'a', '#'},
      {179, U'\u2502', 'x', '|'},
      {186, U'\u2551', 'x', '|'},
      {187, U'\u2557', 'k', '+'},
      {188, U'\u255D', 'j', '+'},
      {196, U'\u2500', 'q', '-'},
      {197, U'\u253C', 'n', '+'},
      {199, U'\u255F', 't', '+'},
      {200, U'\u255A', 'm', '+'},
      {201, U'\u2554', 'l', '+'},
      {205, U'\u2550', 'q', '-'},
      {209, U'\u2564', 'w', '+'},
      {218, U'\u250C', 'l', '+'},
      {219, U'\u2588', '0', '#'},  // full block
      {221, U'\u258C', '0', '#'},
      {227, U'\u03C0', '{', '?'},
      {254, U'\u25A0', '0', '#'},
      {255, U' ', 0, ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const auto code = static_cast<std::uint8_t>(c.code);
    EXPECT_EQ(Cp437ToUnicode(code), c.glyph);
    const Cp437Fallback fb = Cp437ToFallback(code);
    EXPECT_EQ(fb.acs, c.acs);
    EXPECT_EQ(fb.ascii, c.ascii);
  }
}

TEST(Cp437, NoCodeReachesTheTerminalAsControl) {
  const std::string acsLetters = "`afghjklmnopqrstuvwxyz{|}~,+-.0";
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    const auto code = static_cast<std::uint8_t>(c);
    EXPECT_FALSE(IsControl(Cp437ToUnicode(code)));
    const Cp437Fallback fb = Cp437ToFallback(code);
    EXPECT_GE(fb.ascii, 0x20);
    EXPECT_LT(fb.ascii, 0x7F);
    if (fb.acs != 0) {
      EXPECT_NE(acsLetters.find(fb.acs), std::string::npos);
    }
  }
  // Every byte, the whole range at once, as UTF-8: no byte below 0x20 and no C1 code point.
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string utf8 = Cp437ToUtf8(all);
  for (const char ch : utf8) EXPECT_GE(static_cast<unsigned char>(ch), 0x20);
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB"), "╔═╗");
  EXPECT_EQ(Cp437ToUtf8("Ab\x82"), "Abé");
}

TEST(Cp437, UnicodeBackToCodes) {
  // Each glyph names one code only, so every code but the blanks comes back.
  std::set<char32_t> seen;
  for (int c = 1; c < 255; ++c) {
    const char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(c));
    EXPECT_TRUE(seen.insert(u).second) << "glyph of " << c << " used twice";
    EXPECT_EQ(UnicodeToCp437(u), c) << c;
  }
  struct Case {
    char32_t u;
    int code;
  } cases[] = {
      {U' ', 32},      {U'~', 126},     {U'\u00A0', 255}, {U'\u03B2', 225}, {U'\u00DF', 225},
      {U'\u00F1', 164}, {U'\u20AC', -1}, {U'\u4E2D', -1},  {U'\x85', -1},    {0, -1},
      {0x110000, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(UnicodeToCp437(c.u), c.code) << static_cast<unsigned>(c.u);
}

namespace {

// The system's own view of a character, under C.UTF-8 whatever the test runs in.
class Utf8Ctype {
 public:
  Utf8Ctype() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
    if (locale_ != nullptr) previous_ = uselocale(locale_);
  }
  ~Utf8Ctype() {
    if (previous_ != nullptr) uselocale(previous_);
    if (locale_ != nullptr) freelocale(locale_);
  }
  bool ok() const { return locale_ != nullptr; }

 private:
  locale_t locale_ = nullptr;
  locale_t previous_ = nullptr;
};

// What iconv's transliteration to ASCII makes of a code page 437 character ("e" for é).
std::string AsciiTransliteration(std::uint8_t code) {
  std::string in = Cp437ToUtf8(std::string(1, static_cast<char>(code)));
  const iconv_t cd = iconv_open("ASCII//TRANSLIT", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
  char out[16] = {};
  char* ip = in.data();
  char* op = out;
  size_t inLeft = in.size(), outLeft = sizeof out - 1;
  const size_t r = iconv(cd, &ip, &inLeft, &op, &outLeft);
  iconv_close(cd);
  return r == static_cast<size_t>(-1) ? "?" : std::string(out, static_cast<size_t>(op - out));
}

}  // namespace

// The case pairs and base letters are tables; the system's character data checks every code.
TEST(Cp437Letters, CaseAndBaseLettersAgreeWithTheSystem) {
  Utf8Ctype ctype;
  ASSERT_TRUE(ctype.ok()) << "no C.UTF-8 locale";
  for (int c = 0x20; c < 0x100; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    const char32_t u = Cp437ToUnicode(code);
    SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << c);
    // The other case when the code page has it, else the code itself.
    auto other = [&](wint_t w) {
      const int found = UnicodeToCp437(static_cast<char32_t>(w));
      return w == static_cast<wint_t>(u) || found <= 0 ? c : found;
    };
    EXPECT_EQ(Cp437Upper(code), other(towupper(static_cast<wint_t>(u))));
    EXPECT_EQ(Cp437Lower(code), other(towlower(static_cast<wint_t>(u))));
    // A Latin letter's base is the first letter of its transliteration (é: e, æ: ae, ß: ss);
    // Greek letters and everything else have none.
    const std::string ascii = AsciiTransliteration(code);
    const bool latin = u < 0x250 && iswalpha(static_cast<wint_t>(u)) && !ascii.empty() &&
                       std::isalpha(static_cast<unsigned char>(ascii[0]));
    const char base = latin ? static_cast<char>(std::toupper(static_cast<unsigned char>(ascii[0]))) : 0;
    EXPECT_EQ(Cp437BaseLetter(code), base) << "transliterated: " << ascii;
  }
}

// Golden rows are written in UTF-8 and compared through these two, so both must keep every byte.
TEST(ScreenText, EveryByteIsItsOwnCharacterBothWays) {
  std::set<std::string> seen;
  for (int c = 0; c < 256; ++c) {
    const std::string byte(1, static_cast<char>(c));
    const std::string shown = ScreenText(byte);
    EXPECT_TRUE(seen.insert(shown).second) << "byte " << c << " shows like another";
    EXPECT_EQ(Cp437(shown), byte) << c;
  }
  EXPECT_EQ(Cp437("╔═╗ │↑"), "\xC9\xCD\xBB \xB3\x18");
  EXPECT_EQ(ScreenText("\xDA\xC4\xBF"), "┌─┐");
  EXPECT_THROW(Cp437("€"), std::invalid_argument);  // no euro sign in the code page
  EXPECT_THROW(Cp437("\xE2\x95"), std::invalid_argument);  // a cut sequence
}

// Text written in the source as it shows: each character becomes the byte whose glyph it is (a
// character the code page lacks does not compile), and a box row is drawn from four of them.
TEST(Cp437, LiteralsAndBoxRowsAsTheyShow) {
  static_assert("╔═╤╗"_cp437 == "\xC9\xCD\xD1\xBB");
  static_assert("↑↓│Moving"_cp437 == "\x18\x19\xB3Moving");
  static_assert("█▌▐▒π√"_cp437 == "\xDB\xDD\xDE\xB1\xE3\xFB");
  static_assert(""_cp437.empty());
  const std::string_view shown = "╟─┼╢ ⌂ ☺ é ñ ß £ ½";
  EXPECT_EQ(Cp437ToUtf8("╟─┼╢ ⌂ ☺ é ñ ß £ ½"_cp437), shown);
  const struct {
    std::string_view shape;
    std::initializer_list<int> spans;
    const char* row;
  } rows[] = {
      {"╔═╤╗"_cp437, {3, 2, 1}, "╔═══╤══╤═╗"},
      {"║ │║"_cp437, {0, 2}, "║│  ║"},
      {"╚═╝"_cp437, {4}, "╚════╝"},
      {"└─┘"_cp437, {}, "└┘"},
  };
  for (const auto& r : rows) EXPECT_EQ(Cp437ToUtf8(BoxRow(r.shape, r.spans)), r.row) << r.row;
}
