/*
 * Keeps a model of what the terminal shows (s_) and emits the bytes that bring it to the wanted
 * picture (want_). Update translates the image into looks, then PaintRows and PaintRow walk the
 * cells that differ, choosing between erasing, rewriting and moving by comparing byte counts. Each
 * helper that emits bytes for a frame also updates the cells, ink or cursor position in s_,
 * because later choices are priced from that state. Drawing goes through out_, which is set just
 * while Update runs; Leave and Note append to their own argument and end by forgetting the model.
 */
#include "platform/frame_writer.h"

#include <optional>
#include <utility>

#include "platform/ascii_text.h"

namespace {

constexpr int kLastCol = kTermCols - 1;
// How bright each base colour looks on a monochrome screen.
constexpr int kBrightness[8] = {0, 1, 3, 6, 2, 4, 5, 7};
// Unchanged cells between two changes that may be sent again instead of moving over them.
constexpr int kRewriteLimit = 8;

}  // namespace

FrameWriter::FrameWriter(TerminalCaps caps, const GlyphTable& glyphs, bool monochrome)
    : caps_(std::move(caps)), glyphs_(glyphs) {
  // An attribute that nothing could turn off again is never turned on.
  if (caps_.attrsOff.empty()) caps_.bold = caps_.dim = caps_.blink = caps_.reverse = "";
  const bool colour = !monochrome && caps_.colours >= 8 && caps_.foreground && caps_.background;
  palette_ = !colour ? Palette::Mono : caps_.colours >= 16 ? Palette::Sixteen : Palette::Eight;

  // Codes with identical glyphs share the lowest code, so swapping one for another counts as no
  // change. If codes 0, 32 and 255 are all drawn as a space, all three become 0, and so does
  // blank_.
  for (int c = 0; c < 256; ++c) {
    canonical_[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
    for (int d = 0; d < c; ++d) {
      if (glyphs_[static_cast<std::size_t>(d)] == glyphs_[static_cast<std::size_t>(c)]) {
        canonical_[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(d);
        break;
      }
    }
  }
  blank_ = canonical_[' '];

  std::uint8_t available = 0;
  if (!caps_.bold.empty()) available |= kBold;
  if (!caps_.dim.empty()) available |= kDim;
  if (!caps_.blink.empty()) available |= kBlink;
  if (!caps_.reverse.empty()) available |= kReverse;
  // Each attribute byte is translated once here: bits 0-3 are the foreground, 4-6 the background
  // and 7 blinking. LookOf then needs just a table lookup per cell.
  for (int a = 0; a < 256; ++a) {
    const int fg = a & 15, bg = (a >> 4) & 7;
    Pen p;
    if (a & 128) p.attrs |= kBlink;
    switch (palette_) {
      case Palette::Mono: {
        // Without colours the brighter side decides: 0x70 has foreground 0 and background 7, so it
        // is reversed, while 0x1E compares 5 with 1 and is drawn bold. Equal brightness, as in
        // 0x77, hides the character, so the cell becomes a plain blank.
        const int f = kBrightness[fg & 7], b = kBrightness[bg];
        if (f == b) {
          blankAttr_[static_cast<std::size_t>(a)] = true;
          p.attrs = 0;
          break;
        }
        if (b > f) p.attrs |= kReverse;
        if (fg & 8) p.attrs |= kBold;
        break;
      }
      case Palette::Eight:
        p.fg = static_cast<std::int8_t>(fg & 7);
        p.bg = static_cast<std::int8_t>(bg);
        if (fg & 8) p.attrs |= kBold;
        break;
      case Palette::Sixteen:
        p.fg = static_cast<std::int8_t>(fg);
        p.bg = static_cast<std::int8_t>(bg);
        break;
    }
    // Attributes the terminal lacks are removed here, so two pens that would look the same also
    // compare equal.
    p.attrs &= available;
    lookOfAttr_[static_cast<std::size_t>(a)].pen = p;
  }
}

FrameWriter::Look FrameWriter::LookOf(Cell cell) const {
  Look l = lookOfAttr_[cell.attr];
  l.glyph = blankAttr_[cell.attr] ? blank_ : canonical_[cell.ch];
  return l;
}

bool FrameWriter::Erasable(const Look& look) const {
  // The foreground does not matter for a blank, but attributes do: a reversed blank shows colour.
  // A coloured background can be erased to only where erasing fills with it.
  return look.glyph == blank_ && look.pen.attrs == 0 &&
         (look.pen.bg == -1 || caps_.eraseInColour);
}

bool FrameWriter::Matches(int at) const {
  const Drawn& d = s_.cells[static_cast<std::size_t>(at)];
  const Look& w = want_[static_cast<std::size_t>(at)];
  switch (d.known) {
    case Known::Yes: return d.look == w;
    // An erased cell has no known foreground, so just the background is compared.
    case Known::Erased: return w.glyph == blank_ && w.pen.attrs == 0 && w.pen.bg == d.look.pen.bg;
    case Known::No: break;
  }
  return false;
}

void FrameWriter::MarkErased(int from, int to, std::int8_t bg) {
  for (int i = from; i < to; ++i)
    s_.cells[static_cast<std::size_t>(i)] = Drawn{Look{blank_, Pen{-1, bg, 0}}, Known::Erased};
}

void FrameWriter::Update(const Cell* image, CursorLook look, int cursorRow, int cursorCol,
                         std::string& out) {
  out_ = &out;
  const int cells = rows_ * kTermCols;
  // The image must hold at least rows_ * kTermCols cells.
  for (int i = 0; i < cells; ++i) want_[static_cast<std::size_t>(i)] = LookOf(image[i]);
  // A cursor that is to go is hidden first, so that it does not wander over the update.
  if (look == CursorLook::Hidden) SetCursorLook(look);
  if (!screenKnown_) {
    PaintRows(true);
  } else {
    int changed = 0;
    for (int i = 0; i < cells; ++i) changed += Matches(i) ? 0 : 1;
    // On 25 rows there are 2000 cells, so the second way is tried from 1001 changes on.
    if (changed * 2 > cells && !caps_.clearScreen.empty()) {
      // Most of the screen changes: clearing it first may be cheaper. Try both.
      trial_ = s_;
      std::string viaDiff;
      out_ = &viaDiff;
      PaintRows(false);
      std::swap(s_, trial_);  // s_ as before, trial_ after the plain update
      std::string viaClear;
      out_ = &viaClear;
      PaintRows(true);
      out_ = &out;
      // On a tie the plain update wins, which avoids blanking the screen. Its end state is in
      // trial_ and has to be swapped back.
      if (viaDiff.size() <= viaClear.size()) {
        std::swap(s_, trial_);
        out += viaDiff;
      } else {
        out += viaClear;
      }
    } else if (changed > 0) {
      PaintRows(false);
    }
  }
  screenKnown_ = true;
  if (look != CursorLook::Hidden && cursorRow >= 1 && cursorRow <= rows_ && cursorCol >= 1 &&
      cursorCol <= kTermCols) {
    // The cursor is moved before it is shown, so it does not appear at the old place first.
    MoveTo(cursorRow - 1, cursorCol - 1, true);
    SetCursorLook(look);
  } else if (caps_.cursorHide.empty()) {
    // A cursor that cannot be hidden waits in the top-left corner, not after the last change
    // (the clock's digits).
    MoveTo(0, 0, true);
  }
  out_ = nullptr;
}

void FrameWriter::PaintRows(bool clearFirst) {
  if (clearFirst) {
    if (caps_.clearScreen.empty()) {
      // With no way to clear, every cell is declared unknown, so Matches fails everywhere and
      // PaintRow writes them all.
      for (Drawn& d : s_.cells) d.known = Known::No;
    } else {
      std::int8_t bg = -1;
      if (caps_.eraseInColour && palette_ != Palette::Mono) {
        // Clear to the background most blanks have.
        std::array<int, 8> count{};
        for (const Look& w : want_)
          if (Erasable(w) && w.pen.bg >= 0) ++count[static_cast<std::uint8_t>(w.pen.bg)];
        int most = 0;
        for (int b = 1; b < 8; ++b)
          if (count[static_cast<std::size_t>(b)] > count[static_cast<std::size_t>(most)]) most = b;
        bg = static_cast<std::int8_t>(most);
      }
      if (caps_.eraseInColour) {
        // The pen has to be set before the clear, because the terminal fills with the background
        // current at that moment.
        SetErasePen(s_.ink, bg, *out_);
      } else if (!s_.ink.penKnown || !(s_.ink.pen == Pen{})) {
        ResetAttrs(s_.ink, *out_);
      }
      out_->append(caps_.clearScreen);
      MarkErased(0, rows_ * kTermCols, bg);
      // Clearing homes the cursor, so the first move can be priced from the top-left corner.
      s_.row = s_.col = 0;
    }
  }
  for (int r = 0; r < rows_; ++r) PaintRow(r);
}

void FrameWriter::PaintRow(int row) {
  const int base = row * kTermCols;
  auto want = [&](int col) -> const Look& { return want_[static_cast<std::size_t>(base + col)]; };
  auto changed = [&](int col) { return !Matches(base + col); };
  int first = -1;
  for (int c = 0; c < kTermCols && first < 0; ++c)
    if (changed(c)) first = c;
  if (first < 0) return;

  // Blanks to the end of the row in one colour: one erase instead of the cells.
  int tailFrom = kTermCols;
  if (!caps_.clearToEnd.empty() && Erasable(want(kLastCol))) {
    const std::int8_t bg = want(kLastCol).pen.bg;
    int t = kLastCol;
    while (t > 0 && Erasable(want(t - 1)) && want(t - 1).pen.bg == bg) --t;
    // The erase starts at the first changed blank, not where the blanks begin. A clearToEnd of 3
    // bytes is used from 4 changed cells on, taking at least one byte for each cell written.
    int firstChanged = -1, count = 0;
    for (int c = t; c < kTermCols; ++c) {
      if (!changed(c)) continue;
      if (firstChanged < 0) firstChanged = c;
      ++count;
    }
    if (firstChanged >= 0 && count > static_cast<int>(caps_.clearToEnd.size())) tailFrom = firstChanged;
  }

  for (int c = first; c < tailFrom;) {
    if (!changed(c)) {
      ++c;
      continue;
    }
    if (caps_.eraseChars && Erasable(want(c))) {
      const std::int8_t bg = want(c).pen.bg;
      // The run covers neighbouring blanks of one background, including those already right.
      // Erasing leaves the cursor at c, while writing leaves it after the last changed cell, so
      // each cost includes its own move to the next change. If erasing 20 cells takes 5 bytes and
      // the move 5, that is 10 against more than 20 for writing.
      int end = c, count = 0, lastChanged = c;
      for (; end < tailFrom && Erasable(want(end)) && want(end).pen.bg == bg; ++end) {
        if (changed(end)) {
          ++count;
          lastChanged = end;
        }
      }
      int next = -1;
      for (int n = end; n < tailFrom && next < 0; ++n)
        if (changed(n)) next = n;
      // Either way the cursor has to reach the next change afterwards.
      const std::size_t erase = caps_.eraseChars(end - c).size() +
                                (next < 0 ? 0 : MoveBytes(row, c, row, next).size());
      const std::size_t write =
          static_cast<std::size_t>(count) + (next < 0 ? 0 : MoveBytes(row, lastChanged + 1, row, next).size());
      if (erase < write) {
        // Move first, then set the pen: MoveTo may rewrite cells or reset attributes, and either
        // would spoil a pen set earlier.
        MoveTo(row, c, true);
        SetErasePen(s_.ink, bg, *out_);
        out_->append(caps_.eraseChars(end - c));
        // The cursor stays at c, so s_.col is not changed and the next MoveTo starts from there.
        MarkErased(base + c, base + end, bg);
        c = end;
        continue;
      }
    }
    MoveTo(row, c, true);
    PutCell(row, c);
    ++c;
  }
  if (tailFrom < kTermCols) {
    MoveTo(row, tailFrom, true);
    const std::int8_t bg = want(kLastCol).pen.bg;
    SetErasePen(s_.ink, bg, *out_);
    out_->append(caps_.clearToEnd);
    MarkErased(base + tailFrom, base + kTermCols, bg);
  }
}

// Expects the cursor to be at this cell already. The cell is recorded as drawn and the cursor
// position advanced along with the bytes.
void FrameWriter::PutCell(int row, int col) {
  const int at = row * kTermCols + col;
  const Look& w = want_[static_cast<std::size_t>(at)];
  s_.cells[static_cast<std::size_t>(at)] = Drawn{w, Known::Yes};
  if (row == rows_ - 1 && col == kLastCol && caps_.autoMargin && !caps_.wrapGlitch) {
    // The last cell would scroll the screen: only with the margin switched off, else left alone.
    if (caps_.autoMarginOff.empty() || caps_.autoMarginOn.empty()) return;
    out_->append(caps_.autoMarginOff);
    AppendCell(w, s_.ink, *out_);
    out_->append(caps_.autoMarginOn);
    // An unknown position makes the next move an absolute one.
    s_.row = s_.col = -1;
    return;
  }
  AppendCell(w, s_.ink, *out_);
  // After the last column terminals disagree on where the cursor is.
  if (col == kLastCol)
    s_.row = s_.col = -1;
  else
    ++s_.col;
}

void FrameWriter::MoveTo(int row, int col, bool mayRewrite) {
  if (s_.row == row && s_.col == col) return;
  std::string move = MoveBytes(s_.row, s_.col, row, col);
  // Rewriting works only forwards within a row, where PaintRow has already made the cells to the
  // left right. It stops before `col`, so it never writes the last column and cannot wrap. Two
  // one-byte glyphs in the current pen, for example, beat a four-byte move.
  if (mayRewrite && s_.row == row && s_.col >= 0 && s_.col < col && col - s_.col <= kRewriteLimit) {
    // The cells in between are right already; sending them again may be shorter than a move.
    if (RunBytes(row, s_.col, col, s_.ink).size() < move.size()) {
      for (int c = s_.col; c < col; ++c) PutCell(row, c);
      return;
    }
  }
  // The reset also drops the colours from the ink, so the next SetPen sends them again.
  if (!caps_.moveWithAttrs && s_.ink.pen.attrs != 0) ResetAttrs(s_.ink, *out_);
  out_->append(move);
  s_.row = row;
  s_.col = col;
}

// The absolute address works from anywhere and is the one to beat; another way replaces it only
// when strictly shorter.
std::string FrameWriter::MoveBytes(int fromRow, int fromCol, int row, int col) const {
  std::string best = caps_.cursorAddress(row, col);
  if (fromRow < 0 || fromCol < 0) return best;
  if (fromRow == row) {
    if (fromCol == col) return "";
    std::string along;
    if (SameRowMove(fromCol, col, along) && along.size() < best.size()) return along;
    return best;
  }
  if (fromRow + 1 == row && !caps_.cursorDown1.empty() && caps_.columnAddress) {
    std::string down = caps_.cursorDown1 + caps_.columnAddress(col);
    if (down.size() < best.size()) best = std::move(down);
  }
  if (caps_.rowAddress) {
    std::string along;
    // Setting the row keeps the column, so the rest is a move along the new row, or nothing if the
    // column is right already.
    if (fromCol == col || SameRowMove(fromCol, col, along)) {
      std::string down = caps_.rowAddress(row) + along;
      if (down.size() < best.size()) best = std::move(down);
    }
  }
  return best;
}

// Returns false when the terminal has no way to move along a row, and `best` then means nothing.
// The callers make sure that `from` and `to` differ. Going left may also start from a carriage
// return; that recursion begins at column 0 and goes right, so it is one level deep.
bool FrameWriter::SameRowMove(int from, int to, std::string& best) const {
  bool found = false;
  auto consider = [&](std::string s) {
    if (!found || s.size() < best.size()) best = std::move(s);
    found = true;
  };
  if (caps_.columnAddress) consider(caps_.columnAddress(to));
  const int n = to > from ? to - from : from - to;
  if (to > from) {
    if (!caps_.cursorRight1.empty() && n <= 4) consider(Repeat(caps_.cursorRight1, n));
    if (caps_.cursorRight) consider(caps_.cursorRight(n));
  } else {
    if (!caps_.cursorLeft1.empty() && n <= 4) consider(Repeat(caps_.cursorLeft1, n));
    if (caps_.cursorLeft) consider(caps_.cursorLeft(n));
    if (!caps_.carriageReturn.empty()) {
      std::string rest;
      if (to == 0)
        consider(caps_.carriageReturn);
      else if (SameRowMove(0, to, rest))
        consider(caps_.carriageReturn + rest);
    }
  }
  return found;
}

// The ink is a copy, so a run can be priced without changing what is known about the terminal.
std::string FrameWriter::RunBytes(int row, int from, int to, Ink ink) const {
  std::string out;
  for (int c = from; c < to; ++c)
    AppendCell(want_[static_cast<std::size_t>(row * kTermCols + c)], ink, out);
  return out;
}

void FrameWriter::AppendCell(const Look& look, Ink& ink, std::string& out) const {
  // The pen comes before the character set, because a reset inside SetPen may end the alternate
  // set, and SetAcs then turns it on again.
  SetPen(ink, look.pen, out);
  const Glyph& g = glyphs_[look.glyph];
  SetAcs(ink, g.acs, out);
  out.append(g.bytes.data(), g.size);
}

void FrameWriter::SetPen(Ink& ink, Pen want, std::string& out) const {
  // Single attributes cannot be switched off, and the default colours are reached only by a reset.
  // Going from bold white on blue to plain white on blue therefore resets and sends both colours
  // again. It also means that foreground and background are never asked for -1.
  const bool attrGoes = (ink.pen.attrs & ~want.attrs) != 0;
  const bool colourGoes = (want.fg < 0 && ink.pen.fg >= 0) || (want.bg < 0 && ink.pen.bg >= 0);
  if (!ink.penKnown || attrGoes || colourGoes) ResetAttrs(ink, out);
  const std::uint8_t on = want.attrs & ~ink.pen.attrs;
  if (on & kBold) out += caps_.bold;
  if (on & kDim) out += caps_.dim;
  if (on & kBlink) out += caps_.blink;
  if (on & kReverse) out += caps_.reverse;
  if (want.fg != ink.pen.fg) out += caps_.foreground(want.fg);
  if (want.bg != ink.pen.bg) out += caps_.background(want.bg);
  ink.pen = want;
}

void FrameWriter::SetErasePen(Ink& ink, std::int8_t bg, std::string& out) const {
  // The foreground is left alone when a colour is erased to, since erased cells do not show it.
  if (!ink.penKnown || ink.pen.attrs != 0 || (bg < 0 && (ink.pen.bg >= 0 || ink.pen.fg >= 0)))
    ResetAttrs(ink, out);
  if (bg != ink.pen.bg) {
    out += caps_.background(bg);
    ink.pen.bg = bg;
  }
}

void FrameWriter::ResetAttrs(Ink& ink, std::string& out) const {
  out += caps_.attrsOff;
  ink.pen = Pen{};
  ink.penKnown = true;
  if (caps_.attrsOffEndsAcs) ink.acs = Acs::Off;
}

void FrameWriter::SetAcs(Ink& ink, bool on, std::string& out) const {
  // An unknown state equals neither side, so the first cell after Forget sends the switch in
  // either case.
  if (on && ink.acs != Acs::On) {
    out += caps_.acsOn;
    ink.acs = Acs::On;
  } else if (!on && ink.acs != Acs::Off) {
    out += caps_.acsOff;
    ink.acs = Acs::Off;
  }
}

void FrameWriter::SetCursorLook(CursorLook look) {
  if (s_.cursorLook == static_cast<int>(look)) return;
  const std::string& cap = look == CursorLook::Hidden ? caps_.cursorHide
                           : look == CursorLook::Block && !caps_.cursorBlock.empty()
                               ? caps_.cursorBlock
                               : caps_.cursorNormal;
  if (cap.empty()) return;  // the terminal cannot: it stays as it is
  out_->append(cap);
  // Recorded only once bytes went out. A terminal without a block cursor gets the normal one, yet
  // Block is recorded, so it is not sent again each frame.
  s_.cursorLook = static_cast<int>(look);
}

void FrameWriter::SetRows(int rows) {
  rows = rows < kTermRows ? kTermRows - 1 : kTermRows;
  // FramePacer calls this for each frame it draws, so an unchanged count must not forget the
  // screen.
  if (rows == rows_) return;
  rows_ = rows;
  Forget();
}

void FrameWriter::Forget() {
  // A fresh State has unknown cells, pen, character set and cursor, so nothing is skipped as
  // already right.
  s_ = State{};
  screenKnown_ = false;
}

void FrameWriter::Leave(std::string& out) {
  // An unknown character set is ended too, not just one known to be on.
  if (s_.ink.acs != Acs::Off) out += caps_.acsOff;
  out += caps_.attrsOff;
  if (palette_ != Palette::Mono) out += caps_.defaultColours;
  out += caps_.cursorNormal;
  out += caps_.cursorAddress(rows_ - 1, 0);
  Forget();
}

void FrameWriter::Note(const std::vector<std::string>& text, std::string& out) {
  // A local ink is enough, since Forget drops the model at the end. The reset comes before the
  // clear so that the screen is not filled with a leftover colour.
  Ink ink;
  ResetAttrs(ink, out);
  out += caps_.clearScreen;
  // One line goes to each row from the top; the caller has to cut the text to the terminal's size.
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += caps_.cursorAddress(static_cast<int>(i), 0);
    out += text[i];
  }
  Forget();
}
