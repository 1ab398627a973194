/*
 * Turns the terminfo entry that ncurses has already loaded into a capability record and a
 * 256-entry glyph table for drawing code page 437 text. Both loaders query the entry through one
 * lookup that folds its two failure results into null. Plain strings are stored with padding
 * removed, while parameterised ones become closures that expand and strip on each call. The entry
 * must be loaded before either loader runs, and the glyph choice also depends on the current
 * locale through wcwidth.
 */
#include "platform/terminfo_caps.h"

#include "platform/terminfo_headers.h"

#include <cstring>
#include <cwchar>

#include "platform/cp437.h"

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, white) as ANSI numbers.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// tigetstr returns null for an absent capability and (char*)-1 for a name that is not a string
// capability; both become null here.
const char* Lookup(const char* name) {
  char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

std::string String(const char* name) {
  const char* s = Lookup(name);
  return s == nullptr ? std::string() : WithoutPadding(s);
}

// tigetflag gives -1 for a name that is not a boolean capability, so only a positive result counts
// as set.
bool Flag(const char* name) { return tigetflag(name) > 0; }

// Yields an empty Param when the capability is missing or blank. Otherwise the closure owns a copy
// of the text and applies map, if given, before expansion.
TerminalCaps::Param OneParameter(const char* name, int (*map)(int) = nullptr) {
  const char* s = Lookup(name);
  if (s == nullptr || *s == '\0') return {};
  return [text = std::string(s), map](int n) {
    return WithoutPadding(tiparm(text.c_str(), map != nullptr ? map(n) : n));
  };
}

// The low three bits go through the table and the intensity bit is kept: 12 gives kPcToAnsi[4] + 8
// = 9.
int AnsiColour(int pc) { return kPcToAnsi[pc & 7] + (pc & 8); }

// Bytes beyond the glyph's fixed array are dropped, and size is capped to match.
void Put(Glyph& g, const char* bytes, std::size_t size, bool acs) {
  g = Glyph{};
  for (std::size_t i = 0; i < size && i < g.bytes.size(); ++i) g.bytes[i] = bytes[i];
  g.size = static_cast<std::uint8_t>(size < g.bytes.size() ? size : g.bytes.size());
  g.acs = acs;
}


}  // namespace

std::string WithoutPadding(const char* capability) {
  std::string out;
  if (capability == nullptr) return out;
  for (const char* p = capability; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        // Leaves p on the '>', which the loop's increment then skips. A "$<" with no closing '>'
        // is copied as ordinary text.
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

TerminalCaps LoadTerminalCaps() {
  TerminalCaps c;
  const std::string cup = Lookup("cup") != nullptr ? std::string(Lookup("cup")) : std::string();
  c.cursorAddress = [cup](int row, int col) { return WithoutPadding(tiparm(cup.c_str(), row, col)); };
  c.columnAddress = OneParameter("hpa");
  c.rowAddress = OneParameter("vpa");
  c.cursorRight = OneParameter("cuf");
  c.cursorLeft = OneParameter("cub");
  c.cursorRight1 = String("cuf1");
  c.cursorLeft1 = String("cub1");
  c.carriageReturn = String("cr");
  c.cursorDown1 = String("cud1");
  c.eraseChars = OneParameter("ech");
  c.clearToEnd = String("el");
  c.clearScreen = String("clear");
  c.attrsOff = String("sgr0");
  c.bold = String("bold");
  c.dim = String("dim");
  c.blink = String("blink");
  c.reverse = String("rev");
  c.acsOn = String("smacs");
  c.acsOff = String("rmacs");
  c.cursorHide = String("civis");
  c.cursorNormal = String("cnorm");
  c.cursorBlock = String("cvvis");
  c.autoMarginOff = String("rmam");
  c.autoMarginOn = String("smam");
  c.defaultColours = String("op");
  if (Lookup("setaf") != nullptr && Lookup("setab") != nullptr) {
    c.foreground = OneParameter("setaf", AnsiColour);
    c.background = OneParameter("setab", AnsiColour);
  } else if (Lookup("setf") != nullptr && Lookup("setb") != nullptr) {
    // The older pair numbers colours in the PC's order already.
    c.foreground = OneParameter("setf");
    c.background = OneParameter("setb");
  }
  const int colours = tigetnum("colors");
  // Rounds down to 16, 8 or 0: 256 gives 16, and a missing count, which is negative, gives 0.
  c.colours = colours >= 16 ? 16 : colours >= 8 ? 8 : 0;
  c.autoMargin = Flag("am");
  c.wrapGlitch = Flag("xenl");
  c.eraseInColour = Flag("bce");
  c.moveWithAttrs = Flag("msgr");
  // The empty check matters because find would report an empty string as present in any attrsOff.
  c.attrsOffEndsAcs = !c.acsOff.empty() && c.attrsOff.find(c.acsOff) != std::string::npos;
  return c;
}

GlyphTable LoadGlyphs(bool utf8) {
  GlyphTable table;
  const char* acsc = Lookup("acsc");
  const bool haveAcs = acsc != nullptr && Lookup("smacs") != nullptr;
  for (int code = 0; code < 256; ++code) {
    Glyph& g = table[static_cast<std::size_t>(code)];
    const auto c = static_cast<std::uint8_t>(code);
    const Cp437Fallback fb = Cp437ToFallback(c);
    if (utf8) {
      const char32_t u = Cp437ToUnicode(c);
      // A glyph the locale thinks wide or unprintable would shift the rest of the row.
      if (wcwidth(static_cast<wchar_t>(u)) == 1) {
        std::string bytes;
        AppendUtf8(bytes, u);
        Put(g, bytes.data(), bytes.size(), false);
        continue;
      }
    } else if (fb.acs != 0 && haveAcs) {
      // acsc pairs each line-drawing letter with the character this terminal draws it with.
      const std::size_t n = std::strlen(acsc);
      bool found = false;
      // With acsc "q-x|" and the letter x, the second pair matches and '|' is stored. The bound
      // ignores an unpaired last character.
      for (std::size_t i = 0; i + 1 < n; i += 2) {
        if (acsc[i] == fb.acs) {
          Put(g, &acsc[i + 1], 1, true);
          found = true;
          break;
        }
      }
      if (found) continue;
    }
    // Reached in UTF-8 mode when the width test fails, otherwise when no line-drawing character
    // was found.
    Put(g, &fb.ascii, 1, false);
  }
  return table;
}
