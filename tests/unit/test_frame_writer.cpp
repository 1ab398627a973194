// The frame writer against real terminal descriptions: what it sends, played on a small terminal
// emulator, must show every frame exactly; and for the common terminal it must stay at the byte
// floor (only changed cells, colours only where they change, no reset, erases for blanks).
#include <gtest/gtest.h>

#include "platform/terminfo_headers.h"

#include <unistd.h>

#include <array>
#include <clocale>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/frame_writer.h"
#include "platform/terminfo_caps.h"

namespace {

constexpr int kCells = kTermRows * kTermCols;

// ---- a terminal emulator for what the writer sends (ECMA-48 as xterm, tmux and vt100 read it) ----

struct Shown {
  // These defaults serve both as a cleared cell and as a reset pen: Erase stores a fresh Shown and
  // Sgr(0) assigns one, so a changed default affects both.
  std::string text = " ";  // the bytes of the character as sent
  bool acs = false;        // sent in the line-drawing set
  int fg = -1, bg = -1;    // ANSI colour numbers, -1 the default
  bool bold = false, dim = false, blink = false, reverse = false;
};

// Play feeds bytes through Step, which moves the cursor, changes the pen or writes a cell with a
// copy of the pen. Cells, pen and cursor survive between Play calls, so successive updates can be
// played as one session; a sequence split between two calls is not joined again. Rows and columns
// count from 0.
class Emulator {
 public:
  Emulator(bool backColourErase, bool wrapGlitch)
      : bce_(backColourErase), xenl_(wrapGlitch) {}

  void Play(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) i = Step(bytes, i);
  }
  const Shown& At(int row, int col) const { return cells_[static_cast<std::size_t>(row * kTermCols + col)]; }
  int row = 0, col = 0;
  bool cursorVisible = true;
  bool scrolled = false;

 private:
  // Handles one control byte, escape sequence or UTF-8 character at i and returns the index after
  // it. The result must be greater than i, or Play would never finish.
  std::size_t Step(const std::string& b, std::size_t i) {
    const auto c = static_cast<unsigned char>(b[i]);
    if (c == 0x1b) return Escape(b, i);
    if (c == '\b') {
      if (col > 0) --col;
      // With a wrap pending the cursor still stands on the last column, so a backspace goes to the
      // column before it and the wrap is dropped.
      pending_ = false;
      return i + 1;
    }
    if (c == '\r') {
      col = 0;
      pending_ = false;
      return i + 1;
    }
    if (c == '\n') {
      LineFeed();
      return i + 1;
    }
    // 0x0e switches to character set G1 and 0x0f back to G0; Put looks up whether the chosen set
    // is line drawing.
    if (c == 0x0e || c == 0x0f) {
      shifted_ = c == 0x0e;
      return i + 1;
    }
    if (c == 7) return i + 1;
    if (c < 0x20) {
      ADD_FAILURE() << "control byte " << int(c) << " sent";
      return i + 1;
    }
    // The lead byte gives the length: 0xE2, for example, starts a three-byte character. Whatever
    // its length, the character fills one cell.
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    Put(b.substr(i, n));
    return i + n;
  }

  void Put(const std::string& text) {
    // The wrap put off by the previous character happens now, before this one is stored.
    if (pending_) {
      col = 0;
      LineFeed();
    }
    Shown& s = cells_[static_cast<std::size_t>(row * kTermCols + col)];
    s = pen_;
    s.text = text;
    s.acs = shifted_ ? g1Acs_ : g0Acs_;
    if (col == kTermCols - 1) {
      // Three behaviours at the right edge: with margins off the cursor stays and the next
      // character overwrites this cell; with the wrap glitch it stays until another character
      // comes; otherwise it wraps at once, which on the bottom row counts as a scroll.
      if (!autoMargin_) return;
      if (xenl_) {
        pending_ = true;
      } else {
        col = 0;
        LineFeed();
      }
      return;
    }
    ++col;
  }

  // On the bottom row the cells are not shifted, only the flag is set, so cell contents mean
  // nothing once scrolled is true. The column is kept.
  void LineFeed() {
    pending_ = false;
    if (row == kTermRows - 1) {
      scrolled = true;
      return;
    }
    ++row;
  }

  // Erasing leaves the cursor where it is. With back colour erase the cells take the pen's
  // background but none of its other attributes; without it they get the default background.
  void Erase(int from, int to) {  // cells [from, to) of the whole screen
    for (int i = from; i < to; ++i) {
      Shown blank;
      if (bce_) blank.bg = pen_.bg;
      cells_[static_cast<std::size_t>(i)] = blank;
    }
  }

  std::size_t Escape(const std::string& b, std::size_t i) {
    if (i + 1 >= b.size()) return b.size();
    const char k = b[i + 1];
    if (k == '(' || k == ')') {
      // '0' selects line drawing and any other designator, such as 'B', ends it; '(' sets G0 and
      // ')' sets G1.
      const bool acs = i + 2 < b.size() && b[i + 2] == '0';
      (k == '(' ? g0Acs_ : g1Acs_) = acs;
      return i + 3;
    }
    if (k == '=' || k == '>') return i + 2;
    if (k != '[') {
      ADD_FAILURE() << "escape " << k << " sent";
      return i + 2;
    }
    std::size_t j = i + 2;
    bool privateMode = false;
    if (j < b.size() && b[j] == '?') {
      privateMode = true;
      ++j;
    }
    std::vector<int> params;
    // -1 marks a parameter that was left out: "12;40" gives {12, 40}, ";5" gives {-1, 5} and no
    // digits at all give {-1}.
    int value = -1;
    for (; j < b.size() && ((b[j] >= '0' && b[j] <= '9') || b[j] == ';'); ++j) {
      if (b[j] == ';') {
        params.push_back(value);
        value = -1;
      } else {
        value = (value < 0 ? 0 : value * 10) + (b[j] - '0');
      }
    }
    params.push_back(value);
    if (j >= b.size()) return j;
    const char final = b[j];
    // Reads parameter n, or dflt when it is absent or left out, so a bare "H" means row 1, column
    // 1.
    auto p = [&](std::size_t n, int dflt) {
      return n < params.size() && params[n] >= 0 ? params[n] : dflt;
    };
    if (privateMode) {
      // Only cursor visibility (25) and automatic margins (7) are modelled; other private modes
      // are passed over without a failure.
      for (int m : params) {
        if (m == 25) cursorVisible = final == 'h';
        if (m == 7) autoMargin_ = final == 'h';
      }
      return j + 1;
    }
    switch (final) {
      case 'H':
        // Positions are sent counting from 1 and kept counting from 0: "25;51H" gives row 24,
        // column 50. Each cursor move also cancels a pending wrap.
        row = p(0, 1) - 1;
        col = p(1, 1) - 1;
        pending_ = false;
        break;
      case 'G':
        col = p(0, 1) - 1;
        pending_ = false;
        break;
      case 'd':
        row = p(0, 1) - 1;
        pending_ = false;
        break;
      case 'C':
        // Relative moves stop at the screen edge; they never wrap to another row.
        col = std::min(kTermCols - 1, col + p(0, 1));
        pending_ = false;
        break;
      case 'D':
        col = std::max(0, col - p(0, 1));
        pending_ = false;
        break;
      case 'X':
        // The run is cut off at the end of the row, so a count that is too large cannot erase
        // cells of the next one.
        Erase(row * kTermCols + col, row * kTermCols + std::min(kTermCols, col + p(0, 1)));
        break;
      case 'K':
        Erase(row * kTermCols + col, (row + 1) * kTermCols);
        break;
      case 'J':
        if (p(0, 0) == 2) Erase(0, kCells);
        else Erase(row * kTermCols + col, kCells);
        break;
      case 'm':
        // Parameters apply from left to right and one left out counts as 0, so a bare "m" resets
        // the pen.
        for (std::size_t n = 0; n < params.size(); ++n) Sgr(params[n] < 0 ? 0 : params[n]);
        break;
      case 'h':
      case 'l':
      case 'c':
      case 't':
        break;
      default:
        ADD_FAILURE() << "CSI " << final << " sent";
    }
    return j + 1;
  }

  // The accepted codes are deliberately few: anything else fails the test, including 22 or 27,
  // which would end a single attribute. Within this set only 0 clears bold, dim, blink or reverse,
  // and it clears the colours too. Codes 90 to 97 become colours 8 to 15.
  void Sgr(int n) {
    if (n == 0) {
      pen_ = Shown{};
    } else if (n == 1) {
      pen_.bold = true;
    } else if (n == 2) {
      pen_.dim = true;
    } else if (n == 5) {
      pen_.blink = true;
    } else if (n == 7) {
      pen_.reverse = true;
    } else if (n >= 30 && n <= 37) {
      pen_.fg = n - 30;
    } else if (n >= 90 && n <= 97) {
      pen_.fg = n - 90 + 8;
    } else if (n == 39) {
      pen_.fg = -1;
    } else if (n >= 40 && n <= 47) {
      pen_.bg = n - 40;
    } else if (n == 49) {
      pen_.bg = -1;
    } else {
      ADD_FAILURE() << "SGR " << n << " sent";
    }
  }

  std::array<Shown, kCells> cells_{};
  Shown pen_;
  bool bce_, xenl_;
  bool autoMargin_ = true;
  // True while the cursor rests on a last column already written and the wrap is still to come.
  bool pending_ = false;
  // G1 starts as line drawing, so a 0x0e byte alone is enough to reach it.
  bool shifted_ = false, g0Acs_ = false, g1Acs_ = true;
};

// ---- what a cell of the program's image must look like ----

constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Brightness rank of each PC colour, used when there are no colours to send. The ranks are all
// different, so equal ranks mean the same colour.
constexpr int kBrightness[8] = {0, 1, 3, 6, 2, 4, 5, 7};

// How intensity and background can be shown: None has only attributes, Eight shows a bright
// foreground as bold, Sixteen uses the bright colour numbers.
enum class Colours { None, Eight, Sixteen };

// Compares what is visible: the character, and the colours and attributes that show on it.
std::string Expect(const Emulator& e, int at, Cell want, Colours colours, const GlyphTable& glyphs) {
  const Shown& s = e.At(at / kTermCols, at % kTermCols);
  // The attribute byte holds the foreground in bits 0 to 3 (8 is intensity), the background in
  // bits 4 to 6 and blink in bit 7. 0xCF is foreground 15 on background 4, blinking.
  const int fg = want.attr & 15, bg = (want.attr >> 4) & 7;
  const bool blink = (want.attr & 128) != 0;
  Shown w;
  std::uint8_t ch = want.ch;
  switch (colours) {
    case Colours::None: {
      const int f = kBrightness[fg & 7], b = kBrightness[bg];
      // Text in its own background colour is invisible, so a blank is expected, as for 0x77.
      // Intensity is left out of the comparison, so 0x08 is blank too.
      if (f == b) {
        ch = ' ';
        break;
      }
      // A background brighter than the foreground is shown by reverse: 0x70 compares rank 7 with
      // rank 0 and is reversed.
      w.reverse = b > f;
      w.bold = (fg & 8) != 0;
      w.blink = blink;
      break;
    }
    case Colours::Eight:
      // PC and ANSI numbering swap red and blue, so PC 1 becomes ANSI 4; bold carries the
      // intensity bit.
      w.fg = kPcToAnsi[fg & 7];
      w.bold = (fg & 8) != 0;
      w.bg = kPcToAnsi[bg];
      w.blink = blink;
      break;
    case Colours::Sixteen:
      // 0x0E has colour index 6 and intensity, giving 3 + 8 = 11, which the terminal receives as
      // code 93.
      w.fg = kPcToAnsi[fg & 7] + (fg & 8);
      w.bg = kPcToAnsi[bg];
      w.blink = blink;
      break;
  }
  const Glyph& g = glyphs[ch];
  const std::string text(g.bytes.data(), g.size);
  const Glyph& space = glyphs[' '];
  // Decided by the glyph, not the code: any code drawn with the same bytes as a space counts as
  // blank. Foreground, bold and blink are then not compared, which lets the writer erase such
  // cells or keep its current pen.
  const bool blank = text == std::string(space.bytes.data(), space.size) && !g.acs;
  std::string problem;
  if (s.text != text || s.acs != g.acs) problem += " character";
  if (blank && !w.reverse) {
    // A blank shows only its background.
    if (s.bg != w.bg || s.reverse) problem += " background";
  } else if (s.fg != w.fg || s.bg != w.bg || s.bold != w.bold || s.blink != w.blink ||
             s.reverse != w.reverse || s.dim) {
    problem += " style";
  }
  // An empty string means the cell is right; otherwise the message gives row and column counting
  // from 1.
  if (problem.empty()) return "";
  return "row " + std::to_string(at / kTermCols + 1) + " col " + std::to_string(at % kTermCols + 1) +
         ":" + problem + " (cell " + std::to_string(want.ch) + "/" + std::to_string(want.attr) +
         ", shown '" + s.text + "' fg " + std::to_string(s.fg) + " bg " + std::to_string(s.bg) + ")";
}

// What one terminal description yields. The two flags configure the emulator, so it erases and
// wraps the way the writer was told the terminal does.
struct Described {
  TerminalCaps caps;
  GlyphTable glyphs;
  bool bce = false, xenl = false;
};

std::optional<Described> Load(const char* name, bool utf8) {
  int status = 0;
  // Passing a status pointer makes setupterm return an error for an unknown terminal instead of
  // printing a message and ending the program.
  if (setupterm(name, STDOUT_FILENO, &status) != OK) return std::nullopt;
  Described t{LoadTerminalCaps(), LoadGlyphs(utf8)};
  t.bce = t.caps.eraseInColour;
  t.xenl = t.caps.wrapGlitch;
  // The capabilities are already copied into t; terminfo lookups go through cur_term, so this must
  // come after them.
  del_curterm(cur_term);
  return t;
}

// A screen like the program's: a frame, rows of text in a few colours, blanks.
std::array<Cell, kCells> BaseScreen() {
  std::array<Cell, kCells> image{};
  for (int r = 0; r < kTermRows; ++r) {
    for (int c = 0; c < kTermCols; ++c) {
      Cell& cell = image[static_cast<std::size_t>(r * kTermCols + c)];
      const bool edge = r == 0 || r == kTermRows - 1 || c == 0 || c == kTermCols - 1;
      cell.attr = edge ? 0x0E : 0x0F;
      // Corners belong to the first or last row and therefore get 205; only the side columns
      // between them get 186.
      cell.ch = edge ? (r == 0 || r == kTermRows - 1 ? 205 : 186) : ' ';
    }
  }
  // The byte limits of the selection test count on this text: its words of 8, 8 and 17 characters
  // make the 33 sent per row.
  const char* text = "Person 1             555-0001         Notes for entry 1";
  for (int r = 3; r < 17; ++r)
    for (int i = 0; text[i] != '\0'; ++i)
      image[static_cast<std::size_t>(r * kTermCols + 1 + i)].ch = static_cast<std::uint8_t>(text[i]);
  return image;
}

// Changes the image in place, so each frame builds on the last. About one frame in ten gets 40
// runs, the others 1 to 10.
void Scramble(std::array<Cell, kCells>& image, std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 9), row(0, kTermRows - 1), col(0, kTermCols - 1),
      len(1, 40), byte(0, 255);
  // Chosen to reach the special cases: 0x00, 0x08 and 0x77 hide their text without colours, 0x8F
  // and 0xF0 blink, and 0x70 needs reverse.
  const std::uint8_t attrs[] = {0x07, 0x0F, 0x0E, 0x1F, 0x70, 0x4E, 0x8F, 0x08, 0x00, 0x77, 0xF0, 0x3B};
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(attrs)) - 1);
  const int changes = kind(rng) == 0 ? 40 : 1 + kind(rng);
  for (int n = 0; n < changes; ++n) {
    const int r = row(rng), c = col(rng), l = len(rng);
    const std::uint8_t a = attrs[pick(rng)];
    const int what = kind(rng);
    for (int i = c; i < std::min(kTermCols, c + l); ++i) {
      Cell& cell = image[static_cast<std::size_t>(r * kTermCols + i)];
      // Four runs in ten are blanks, four are letters and two are arbitrary codes. A letter
      // depends only on its column, so overlapping text runs can change a cell's colours and leave
      // its character alone.
      if (what < 4) cell = Cell{' ', a};                                  // a blank run
      else if (what < 8) cell = Cell{static_cast<std::uint8_t>('A' + i % 26), a};  // text
      else cell = Cell{static_cast<std::uint8_t>(byte(rng)), a};          // any code
    }
  }
}

// The parameter is a terminal name, optionally followed by a slash and a variant that changes how
// the writer is set up.
class FrameWriterOn : public testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(FrameWriterOn, EveryFrameShowsExactly) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const std::string name = GetParam();
  const bool mono = name == "xterm-256color/NO_COLOR";
  const bool utf8 = name != "vt100/C";
  // Without a slash find returns npos and substr keeps the whole name.
  const std::string term = name.substr(0, name.find('/'));
  std::optional<Described> t = Load(term.c_str(), utf8);
  if (!t) GTEST_SKIP() << "no terminal description for " << term;
  FrameWriter writer(t->caps, t->glyphs, mono);
  // Asks the writer which mode it chose instead of reusing mono, so the expected look follows what
  // it really sends.
  const Colours colours = writer.Monochrome() ? Colours::None
                          : t->caps.colours >= 16 ? Colours::Sixteen : Colours::Eight;
  // One emulator lives through all frames, so a cell the writer wrongly believes up to date still
  // shows the old contents and fails.
  Emulator emulator(t->bce, t->xenl);
  std::mt19937 rng(13);
  std::array<Cell, kCells> image = BaseScreen();
  for (int frame = 0; frame < 300; ++frame) {
    if (frame > 0) Scramble(image, rng);
    // The emulator keeps its old screen and pen here, so the writer has to repaint without relying
    // on either.
    if (frame == 150) writer.Forget();  // as after a resize: all again
    std::string out;
    const bool cursor = frame % 7 == 3;
    writer.Update(image.data(), cursor ? CursorLook::Normal : CursorLook::Hidden, 12, 40, out);
    emulator.Play(out);
    // Checked before the cells because the emulator does not shift them when it scrolls.
    ASSERT_FALSE(emulator.scrolled) << "frame " << frame;
    for (int i = 0; i < kCells; ++i) {
      const std::string problem =
          Expect(emulator, i, image[static_cast<std::size_t>(i)], colours, t->glyphs);
      ASSERT_EQ(problem, "") << "frame " << frame;
    }
    if (cursor) {
      // Update takes the cursor position counting from 1, so 12, 40 is row 11, column 39 here.
      EXPECT_EQ(emulator.row, 11);
      EXPECT_EQ(emulator.col, 39);
    }
    std::string again;
    // The same image and cursor again: the writer has to remember the cursor's look and place as
    // well as the cells.
    writer.Update(image.data(), cursor ? CursorLook::Normal : CursorLook::Hidden, 12, 40, again);
    ASSERT_EQ(again, "") << "an unchanged frame sends nothing (frame " << frame << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, FrameWriterOn,
                         testing::Values("xterm-256color", "xterm-256color/NO_COLOR",
                                         "tmux-256color", "screen", "linux", "vt100", "vt100/C"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           // '-' and '/' are not allowed in a test name; "vt100/C" becomes
                           // "vt100_C".
                           for (char& c : n)
                             if (c == '-' || c == '/') c = '_';
                           return n;
                         });

namespace {

struct Xterm {
  Xterm() {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    loaded = Load("xterm-256color", true);
  }
  std::optional<Described> loaded;
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(FrameWriterBytes, ASelectionMovingDownSendsTwoRowsWithoutResets) {
  Xterm x;
  if (!x.loaded) GTEST_SKIP() << "no xterm-256color description";
  FrameWriter writer(x.loaded->caps, x.loaded->glyphs, false);
  std::array<Cell, kCells> image = BaseScreen();
  // Recolours a row between its side borders and leaves the characters alone.
  auto highlight = [&](int row, std::uint8_t attr) {
    for (int c = 1; c < kTermCols - 1; ++c) image[static_cast<std::size_t>(row * kTermCols + c)].attr = attr;
  };
  highlight(3, 0x70);
  std::string first;
  writer.Update(image.data(), CursorLook::Hidden, 0, 0, first);
  // Both rows change before the next Update, so a single frame carries the old row's loss and the
  // new row's gain.
  highlight(3, 0x0F);
  highlight(4, 0x70);
  std::string down;
  writer.Update(image.data(), CursorLook::Hidden, 0, 0, down);
  SCOPED_TRACE(down);
  EXPECT_EQ(Count(down, "\x1b[m"), 0u) << "no attribute reset";
  // 0x70 is black on white, codes 30 and 47, for row 4; 0x0F brings back bright white, code 97,
  // for row 3. One of each means the colour holds across all words of a row.
  EXPECT_EQ(Count(down, "\x1b[30m"), 1u) << "one colour change for the row gaining the selection";
  EXPECT_EQ(Count(down, "\x1b[47m"), 1u);
  EXPECT_EQ(Count(down, "\x1b[97m"), 1u) << "and one for the row losing it";
  EXPECT_LE(Count(down, "\x1b["), 2u * 6u + 4u)
      << "a row: a move to it, three words with three erased runs after them; four colours";
  // Two rows of 33 characters, their moves, colours and erases: the blanks are not sent.
  EXPECT_LE(down.size(), 2u * 33u + 90u);
}

TEST(FrameWriterBytes, AClockTickSendsTheChangedDigitOnly) {
  Xterm x;
  if (!x.loaded) GTEST_SKIP() << "no xterm-256color description";
  FrameWriter writer(x.loaded->caps, x.loaded->glyphs, false);
  std::array<Cell, kCells> image = BaseScreen();
  // The last digit is at column 43 + 7 = 50 of row 24, hence the move to 25;51 expected below.
  auto clock = [&](const char* time) {
    for (int i = 0; time[i] != '\0'; ++i)
      image[static_cast<std::size_t>(24 * kTermCols + 43 + i)] = Cell{static_cast<std::uint8_t>(time[i]), 0x0F};
  };
  clock("09:00:00");
  std::string out;
  writer.Update(image.data(), CursorLook::Hidden, 0, 0, out);
  clock("09:00:01");
  std::string tick;
  writer.Update(image.data(), CursorLook::Hidden, 0, 0, tick);
  EXPECT_EQ(tick.substr(0, 8), "\x1b[25;51H") << "straight to the digit";
  EXPECT_EQ(tick.back(), '1');
  EXPECT_LE(tick.size(), 8u + 5u + 1u) << "a move, the colour, the digit";
  clock("09:00:02");
  tick.clear();
  writer.Update(image.data(), CursorLook::Hidden, 0, 0, tick);
  // Writing column 50 left the cursor on 51, and the pen already has the digit's colours, so
  // neither an address nor a colour is due.
  EXPECT_EQ(tick, "\b2") << "the cursor stayed beside the digit: one step back";
  clock("09:00:10");
  tick.clear();
  writer.Update(image.data(), CursorLook::Hidden, 0, 0, tick);
  // From "02" to "10" both digits differ: two steps back from column 51 reach 49.
  EXPECT_EQ(tick, "\b\b10");
}

TEST(FrameWriterBytes, TheLastCellOfAScrollingTerminalIsWrittenWithTheMarginOff) {
  TerminalCaps caps;
  caps.cursorAddress = [](int r, int c) { return "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H"; };
  caps.attrsOff = "\x1b[m";
  caps.autoMargin = true;
  caps.wrapGlitch = false;  // the cursor wraps as soon as the last column is written
  caps.autoMarginOff = "\x1b[?7l";
  caps.autoMarginOn = "\x1b[?7h";
  GlyphTable glyphs{};
  for (int c = 0; c < 256; ++c) {
    glyphs[static_cast<std::size_t>(c)].bytes[0] = static_cast<char>(c >= 0x20 && c < 0x7F ? c : '?');
    glyphs[static_cast<std::size_t>(c)].size = 1;
  }
  FrameWriter writer(caps, glyphs, true);
  std::array<Cell, kCells> image{};
  image[kCells - 1] = Cell{'Z', 7};
  std::string out;
  writer.Update(image.data(), CursorLook::Hidden, 0, 0, out);
  // Without the wrap glitch, writing the bottom right cell scrolls at once unless the margin was
  // switched off first, so a missing autoMarginOff shows up in the scrolled flag.
  Emulator emulator(false, false);
  emulator.Play(out);
  EXPECT_FALSE(emulator.scrolled) << out;
  EXPECT_EQ(emulator.At(kTermRows - 1, kTermCols - 1).text, "Z");
}

TEST(FrameWriterBytes, LeavingTurnsAttributesOffAndShowsTheCursorOnTheLastRow) {
  Xterm x;
  if (!x.loaded) GTEST_SKIP() << "no xterm-256color description";
  FrameWriter writer(x.loaded->caps, x.loaded->glyphs, false);
  std::array<Cell, kCells> image = BaseScreen();
  image[100] = Cell{'B', 0xCF};  // blinking
  std::string out;
  writer.Update(image.data(), CursorLook::Hidden, 0, 0, out);
  std::string leave;
  writer.Leave(leave);
  Emulator emulator(true, true);
  emulator.Play(out + leave);
  EXPECT_TRUE(emulator.cursorVisible);
  EXPECT_EQ(emulator.row, kTermRows - 1);
  EXPECT_EQ(emulator.col, 0);
  EXPECT_NE(leave.find("\x1b[m"), std::string::npos);
  // Then everything is sent again: the terminal was somebody else's meanwhile.
  std::string back;
  // The image is the one already sent, so any output comes from Leave having dropped the writer's
  // record of the screen.
  writer.Update(image.data(), CursorLook::Hidden, 0, 0, back);
  EXPECT_NE(back.find("\x1b[H\x1b[2J"), std::string::npos);
}
