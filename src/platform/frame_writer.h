#pragma once
// Brings a terminal from what it shows to a new 80x25 cell image in as few bytes as its
// description allows: only the cells that differ, a colour sent only where it changes, blanks
// erased where the terminal erases in the current colour, and no reset at the end. Pure:
// capabilities in, bytes out, so every choice can be checked without a terminal.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

// What the terminal offers for drawing, padding marks removed. An empty string or function is
// something the terminal lacks; only cursorAddress is required. Rows and columns are 0-based.
struct TerminalCaps {
  using Param = std::function<std::string(int)>;
  std::function<std::string(int row, int col)> cursorAddress;
  Param columnAddress, rowAddress;  // absolute, keeping the other coordinate
  Param cursorRight, cursorLeft;    // by n cells
  std::string cursorRight1, cursorLeft1, carriageReturn;
  std::string cursorDown1;          // may be a line feed: used only before an absolute column
  Param eraseChars;                 // n cells from the cursor, which stays
  std::string clearToEnd;           // of the line
  std::string clearScreen;          // also homes the cursor
  std::string attrsOff, bold, dim, blink, reverse;
  std::string acsOn, acsOff;
  std::string cursorHide, cursorNormal, cursorBlock;
  std::string autoMarginOff, autoMarginOn;
  std::string defaultColours;
  Param foreground, background;     // PC colour numbers: 0 black, 1 blue, ... 7 white, 8-15 bright
  int colours = 0;                  // 8 or 16 usable colours; anything else: none
  bool autoMargin = false;          // writing the last column wraps ...
  bool wrapGlitch = false;          // ... only at the next character (so the last cell is safe)
  bool eraseInColour = false;       // erasing fills with the current background
  bool moveWithAttrs = false;       // the cursor may move while attributes are on
  bool attrsOffEndsAcs = false;     // attrsOff also leaves the alternate character set
};

// The bytes of one code page 437 code on this terminal; sent in the alternate character set
// when `acs`.
struct Glyph {
  std::array<char, 4> bytes{};
  std::uint8_t size = 0;
  bool acs = false;
  bool operator==(const Glyph&) const = default;
};
using GlyphTable = std::array<Glyph, 256>;

// How the cursor is to be left: hidden, or shown at a 1-based cell as a normal or a block cursor.
enum class CursorLook : std::uint8_t { Hidden, Normal, Block };

class FrameWriter {
 public:
  // `monochrome` draws without colours even on a terminal that has them.
  FrameWriter(TerminalCaps caps, const GlyphTable& glyphs, bool monochrome);

  bool Monochrome() const { return palette_ == Palette::Mono; }

  // The terminal shows 25 rows, or 24 (one short): Update reads and paints that many rows of its
  // image. A change forgets what the terminal shows.
  void SetRows(int rows);

  // Appends to `out` what turns the terminal into `image` (its rows of 80 cells) with the cursor.
  void Update(const Cell* image, CursorLook look, int cursorRow, int cursorCol, std::string& out);

  // The terminal's contents are unknown (resized, or another program had it): the next Update
  // clears it and paints everything.
  void Forget();

  // Plain attributes, the normal cursor at the start of the last row: the terminal as another
  // program expects to find it. Forgets the contents.
  void Leave(std::string& out);

  // Plain lines of ASCII on a cleared screen (a terminal too small to draw on). Forgets.
  void Note(const std::vector<std::string>& text, std::string& out);

  // The cells the program's images map to, as drawn: a glyph index and a pen.
  struct Pen {
    std::int8_t fg = -1, bg = -1;  // -1: the terminal's default colour
    std::uint8_t attrs = 0;        // kBold | kDim | kBlink | kReverse
    bool operator==(const Pen&) const = default;
  };
  static constexpr std::uint8_t kBold = 1, kDim = 2, kBlink = 4, kReverse = 8;

 private:
  enum class Palette : std::uint8_t { Mono, Eight, Sixteen };
  enum class Acs : std::uint8_t { Off, On, Unknown };
  struct Look {
    std::uint8_t glyph = 0;  // the lowest code drawn with the same bytes
    Pen pen;
    bool operator==(const Look&) const = default;
  };
  enum class Known : std::uint8_t { No, Yes, Erased };  // Erased: a blank in pen.bg, any fg
  struct Drawn {
    Look look;
    Known known = Known::No;
  };
  // The terminal's current attributes and character set.
  struct Ink {
    Pen pen;
    bool penKnown = false;
    Acs acs = Acs::Unknown;
  };
  // Everything an Update changes, kept together so that two ways of painting can be tried.
  struct State {
    std::array<Drawn, kTermRows * kTermCols> cells{};
    Ink ink;
    int row = -1, col = -1;  // the terminal's cursor; -1: unknown
    int cursorLook = -1;     // a CursorLook, or -1: unknown
  };

  Look LookOf(Cell cell) const;
  bool Erasable(const Look& look) const;
  bool Matches(int at) const;
  void MarkErased(int from, int to, std::int8_t bg);
  void PaintRows(bool clearFirst);
  void PaintRow(int row);
  void PutCell(int row, int col);
  void MoveTo(int row, int col, bool mayRewrite);
  std::string MoveBytes(int fromRow, int fromCol, int row, int col) const;
  bool SameRowMove(int from, int to, std::string& best) const;
  // What writing cells [from, to) of a row costs from the given ink, and the ink afterwards.
  std::string RunBytes(int row, int from, int to, Ink ink) const;
  void AppendCell(const Look& look, Ink& ink, std::string& out) const;
  void SetPen(Ink& ink, Pen want, std::string& out) const;
  void SetErasePen(Ink& ink, std::int8_t bg, std::string& out) const;
  void ResetAttrs(Ink& ink, std::string& out) const;
  void SetAcs(Ink& ink, bool on, std::string& out) const;
  void SetCursorLook(CursorLook look);

  TerminalCaps caps_;
  GlyphTable glyphs_;
  std::array<std::uint8_t, 256> canonical_{};
  std::array<Look, 256> lookOfAttr_{};  // glyph left 0
  std::array<bool, 256> blankAttr_{};   // the colour hides the character: drawn as a blank
  std::uint8_t blank_ = ' ';
  Palette palette_;
  int rows_ = kTermRows;
  std::array<Look, kTermRows * kTermCols> want_{};
  State s_;
  State trial_;  // the other way of painting, while both are tried
  bool screenKnown_ = false;
  std::string* out_ = nullptr;
};
