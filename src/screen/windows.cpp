/*
 * Keeps text windows as cell buffers and paints them back to front into one screen image. Print
 * calls go through PutChar, which changes the window's buffer and cursor; nothing reaches the
 * screen until WinRefresh runs Compose and passes the image to the terminal. The order of painting
 * is stack_, with window 0 at the bottom and the kept-on-top window moved back to the end after
 * each change. WinInit must succeed first, since it sizes the image and creates window 0. Public
 * calls take 1-based positions and store them 0-based; setters ignore an unknown window.
 */
#include "screen/windows.h"

#include <algorithm>

namespace {

// One row per frame style, in the order Compose reads it: top-left, top, top-right, left, right,
// bottom-left, bottom, bottom-right.
constexpr std::uint8_t kFrames[10][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {218, 196, 191, 179, 179, 192, 196, 217},
    {201, 205, 187, 186, 186, 200, 205, 188},
    {214, 196, 183, 186, 186, 211, 196, 189},
    {213, 205, 184, 179, 179, 212, 205, 190},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

// Brightness order used to turn colours into monochrome.
constexpr int kBrightness[8] = {0, 1, 3, 6, 2, 4, 5, 7};

bool InByteRange(int v) { return v >= 1 && v <= 255; }

// A buffer of cells must fit a 64 KB segment with room for its header.
bool FitsSegment(int rows, int cols) { return rows * cols * 2 <= 65504; }

}  // namespace

// The blink bit is also the top bit of the background half, so a background of 8-15 sets it too.
// Foreground 20 on background 1 gives 4 + 16 + 128 = 148.
std::uint8_t MakeAttr(int fg, int bg) {
  return static_cast<std::uint8_t>((fg & 15) | ((bg & 15) << 4) | ((fg & 16) ? 128 : 0));
}

// Null for a number out of range or a slot not in use; the methods rely on this check instead of
// testing the number themselves.
WindowLayer::Window* WindowLayer::Get(int w) {
  if (w < 0 || w >= kMaxWindows || !windows_[static_cast<size_t>(w)].used) return nullptr;
  return &windows_[static_cast<size_t>(w)];
}

const WindowLayer::Window* WindowLayer::Get(int w) const {
  if (w < 0 || w >= kMaxWindows || !windows_[static_cast<size_t>(w)].used) return nullptr;
  return &windows_[static_cast<size_t>(w)];
}

bool WindowLayer::Exists(int w) const { return Get(w) != nullptr; }
bool WindowLayer::Hidden(int w) const {
  const Window* win = Get(w);
  return win == nullptr || win->hidden;
}

// In monochrome only the brightness order of the two colours counts: a darker background gives 7,
// a lighter one 112, equal ones 0. Intensity and blink are kept except in the equal case.
// Attribute 30 compares 13 with 1 and becomes 7 + 8 = 15.
std::uint8_t WindowLayer::MapAttr(std::uint8_t attr) const {
  if (color_) return attr;
  const int keep = attr & 136;
  const int f = kBrightness[attr & 7] | (attr & 8);
  const int b = kBrightness[(attr >> 4) & 7];
  if (b < f) return static_cast<std::uint8_t>(7 | keep);
  if (b > f) return static_cast<std::uint8_t>(112 | keep);
  return 0;
}

// Both checks come before any change, so a refused size leaves the current screen intact. Success
// discards every existing window, but the kept-on-top number and the monochrome setting stay.
int WindowLayer::WinInit(int rows, int cols) {
  if (!InByteRange(rows) || !InByteRange(cols)) return 1;
  if (!FitsSegment(rows, cols)) return 3;
  rows_ = rows;
  cols_ = cols;
  image_.assign(static_cast<size_t>(rows * cols), Cell{});
  windows_ = {};
  stack_.clear();
  Window& w = windows_[0];
  w.used = true;
  w.bufRows = rows;
  w.bufCols = cols;
  w.viewRows = rows;
  w.viewCols = cols;
  w.buf.assign(static_cast<size_t>(rows * cols), Cell{' ', 7});
  stack_.push_back(0);
  cellHeight_ = 8;
  return 0;
}

int WindowLayer::WinCreate(int bufRows, int bufCols, int top, int left, int bottom, int right,
                           int& w) {
  // Slot 0 belongs to WinInit, so the search starts at 1 and the lowest free number wins. Callers
  // that count on fixed window numbers must therefore create them in order.
  int slot = -1;
  for (int i = 1; i < kMaxWindows; ++i)
    if (!windows_[static_cast<size_t>(i)].used) {
      slot = i;
      break;
    }
  if (slot < 0) return 1;
  // The corners are inclusive screen cells: top 5 and bottom 8 give 4 view rows, stored from row
  // 4. They are not compared with the screen size, as painting clips. On any error `w` is left
  // untouched.
  for (int v : {bufRows, bufCols, top, left, bottom, right})
    if (!InByteRange(v)) return 2;
  if (bottom < top || right < left) return 2;
  if (!FitsSegment(bufRows, bufCols)) return 4;
  Window& win = windows_[static_cast<size_t>(slot)];
  win.used = true;
  win.bufRows = bufRows;
  win.bufCols = bufCols;
  win.attr = 7;
  win.curRow = win.curCol = 0;
  win.cursorSize = 0;
  win.buf.assign(static_cast<size_t>(bufRows * bufCols), Cell{' ', MapAttr(7)});
  win.viewRows = bottom - top + 1;
  win.viewCols = right - left + 1;
  win.originRow = win.originCol = 0;
  win.screenRow = top - 1;
  win.screenCol = left - 1;
  win.title.clear();
  win.shadowChar = 0;
  win.hidden = false;
  win.scroll = true;
  stack_.push_back(slot);
  RaiseOnTop();
  w = slot;
  return 0;
}

void WindowLayer::WinSetViewSize(int w, int rows, int cols) {
  Window* win = w == 0 ? nullptr : Get(w);
  if (!win || !InByteRange(rows) || !InByteRange(cols)) return;
  if (rows > win->bufRows || cols > win->bufCols) return;
  win->viewRows = rows;
  win->viewCols = cols;
}

void WindowLayer::WinMove(int w, int row, int col) {
  Window* win = w == 0 ? nullptr : Get(w);
  if (!win || !InByteRange(row) || !InByteRange(col)) return;
  // The whole view must stay on the screen, frame not counted: a view 20 wide on 80 columns may
  // start at column 61 at most. A place beyond that is ignored, not clamped, so shrink a view
  // before moving it to where only the smaller size fits.
  if (col > cols_ - win->viewCols + 1 || row > rows_ - win->viewRows + 1) return;
  win->screenRow = row - 1;
  win->screenCol = col - 1;
}

void WindowLayer::WinSetOrigin(int w, int row, int col) {
  Window* win = Get(w);
  if (!win || !InByteRange(row)) return;
  // The view may not run past the buffer: 50 buffer rows and 20 view rows allow row 31 at most.
  // The column is judged separately, so a bad column still lets the row change.
  if (row - 1 > win->bufRows - win->viewRows) return;
  win->originRow = row - 1;
  if (InByteRange(col) && col - 1 <= win->bufCols - win->viewCols) win->originCol = col - 1;
}

void WindowLayer::WinHide(int w) {
  if (Window* win = Get(w)) win->hidden = true;
}

void WindowLayer::WinShow(int w) {
  if (Window* win = Get(w)) win->hidden = false;
}

void WindowLayer::WinToTop(int w) {
  if (w == 0 || !Get(w)) return;
  // Removing the number first keeps it in the stack once. With 5 kept on top, raising 1 in {0, 1,
  // 5} gives {0, 5, 1}, and RaiseOnTop then restores {0, 1, 5}.
  stack_.erase(std::remove(stack_.begin(), stack_.end(), w), stack_.end());
  stack_.push_back(w);
  RaiseOnTop();
}

void WindowLayer::RaiseOnTop() {
  // WinKeepOnTop only stores the number; the stack changes here, at the next WinCreate or
  // WinToTop. The number may be set before its window exists, in which case the search finds
  // nothing.
  if (onTop_ <= 0 || stack_.empty() || stack_.back() == onTop_) return;
  const auto it = std::find(stack_.begin(), stack_.end(), onTop_);
  if (it == stack_.end()) return;
  stack_.erase(it);
  stack_.push_back(onTop_);
}

// Hidden windows keep their place in the stack, so the result may be one that is not showing.
int WindowLayer::WinTopmost() const { return stack_.empty() ? 0 : stack_.back(); }

// Affects only cells written from now on; text already in the buffer keeps its attribute.
void WindowLayer::WinSetColor(int w, int fg, int bg) {
  if (Window* win = Get(w)) win->attr = MakeAttr(fg, bg);
}

void WindowLayer::WinSetFrame(int w, int style, int fg, int bg) {
  Window* win = w == 0 ? nullptr : Get(w);
  if (!win) return;
  // A style outside 0-9 keeps the present one while the colours still change.
  if (style >= 0 && style <= 9) win->frameStyle = style;
  win->frameAttr = MakeAttr(fg, bg);
}

void WindowLayer::WinSetTitle(int w, std::string_view text, int fg, int bg) {
  Window* win = w == 0 ? nullptr : Get(w);
  if (!win) return;
  win->title = std::string(text.substr(0, 70));
  win->titleAttr = MakeAttr(fg, bg);
}

void WindowLayer::WinSetShadow(int w, std::string_view text, int fg, int bg) {
  Window* win = w == 0 ? nullptr : Get(w);
  if (!win) return;
  win->shadowChar = text.empty() ? 0 : static_cast<std::uint8_t>(text[0]);
  win->shadowAttr = MakeAttr(fg, bg);
}

void WindowLayer::WinSetScroll(int w, bool on) {
  if (Window* win = Get(w)) win->scroll = on;
}

// A bad row changes nothing, but a bad column still moves the row and keeps the old column.
// WinPrintAt prints in either case, from wherever the cursor then is.
void WindowLayer::WinLocate(int w, int row, int col) {
  Window* win = Get(w);
  if (!win || row < 1 || row > win->bufRows) return;
  win->curRow = row - 1;
  if (col >= 1 && col <= win->bufCols) win->curCol = col - 1;
}

void WindowLayer::WinSetCursorSize(int w, int lines) {
  if (Window* win = Get(w)) win->cursorSize = std::clamp(lines, 0, cellHeight_);
}

// The cursor stays where it was, so clearing a window does not send the next print to the top.
void WindowLayer::Fill(Window& win) {
  std::fill(win.buf.begin(), win.buf.end(), Cell{' ', MapAttr(win.attr)});
}

void WindowLayer::WinClear(int w) {
  if (Window* win = Get(w)) Fill(*win);
}

// On the last row with scrolling off the cursor returns to the start of that same row, so further
// text overwrites it.
void WindowLayer::NewLine(Window& win) {
  win.curCol = 0;
  if (win.curRow + 1 < win.bufRows) {
    ++win.curRow;
  } else if (win.scroll) {
    const auto width = static_cast<std::ptrdiff_t>(win.bufCols);
    std::move(win.buf.begin() + width, win.buf.end(), win.buf.begin());
    std::fill(win.buf.end() - width, win.buf.end(), Cell{' ', MapAttr(win.attr)});
  }
}

void WindowLayer::PutChar(Window& win, std::uint8_t c) {
  if (c <= 13) {  // the control codes a window acts on
    switch (c) {
      case 10: {
        // A line feed moves down without changing the column; text needs a carriage return as well
        // to start at the left.
        const int col = win.curCol;
        NewLine(win);
        win.curCol = col;
        return;
      }
      case 13:
        win.curCol = 0;
        return;
      case 8:
        if (win.curCol > 0) --win.curCol;
        return;
      case 9:
        if (win.curCol + 1 >= win.bufCols) {
          NewLine(win);
        } else {
          // Blanks up to the next multiple of 8, overwriting what is there: from column 10
          // (0-based) 8 - 2 = 6 blanks lead to 16. They go through PutChar, so a narrow buffer can
          // wrap midway.
          for (int n = 8 - (win.curCol % 8); n > 0; --n) PutChar(win, ' ');
        }
        return;
      case 12:
        Fill(win);
        return;
      case 7:
        if (terminal_) terminal_->Bell();
        return;
      case 11:
        return;
      default:
        break;  // 0-6 are stored like any character
    }
  }
  win.buf[static_cast<size_t>(win.curRow * win.bufCols + win.curCol)] = Cell{c, MapAttr(win.attr)};
  // The wrap happens as soon as the last column is filled, not at the next character. Writing the
  // bottom-right cell therefore scrolls the buffer unless scrolling is off.
  if (++win.curCol >= win.bufCols) NewLine(win);
}

void WindowLayer::WinPrint(int w, std::string_view text) {
  Window* win = Get(w);
  if (!win) return;
  for (char c : text) PutChar(*win, static_cast<std::uint8_t>(c));
}

void WindowLayer::WinPrintLine(int w, std::string_view text) {
  Window* win = Get(w);
  if (!win) return;
  WinPrint(w, text);
  // A text that exactly fills the row has already wrapped, so this adds an empty line after it.
  NewLine(*win);
}

void WindowLayer::WinPrintAt(int w, int row, int col, std::string_view text) {
  WinLocate(w, row, col);
  WinPrint(w, text);
}

void WindowLayer::WinPrintAt(int w, std::span<const PlacedText> texts) {
  for (const PlacedText& t : texts) {
    // The colour stays set after the call, and later entries with kWindowColor take the last one
    // given here.
    if (t.color != kWindowColor) WinSetColor(w, t.color, kBlack);
    WinPrintAt(w, t.row, t.column, t.text);
  }
}

void WindowLayer::SetImage(int row, int col, Cell cell) {
  if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return;
  image_[static_cast<size_t>(row * cols_ + col)] = cell;
}

// The image is not cleared first: window 0, when shown, covers the full screen and repaints every
// cell, erasing the previous picture.
void WindowLayer::Compose() {
  for (int n : stack_) {
    const Window& w = windows_[static_cast<size_t>(n)];
    if (!w.used || w.hidden) continue;
    for (int r = 0; r < w.viewRows; ++r)
      for (int c = 0; c < w.viewCols; ++c) {
        const int br = w.originRow + r, bc = w.originCol + c;
        // View cells beyond the buffer are skipped, so what lies underneath shows through.
        if (br >= w.bufRows || bc >= w.bufCols) continue;
        SetImage(w.screenRow + r, w.screenCol + c, w.buf[static_cast<size_t>(br * w.bufCols + bc)]);
      }
    const int top = w.screenRow, left = w.screenCol;
    const int bottom = top + w.viewRows - 1, right = left + w.viewCols - 1;
    bool framed = false;
    // The frame lies one cell outside the view, so the view must leave room for it and may not
    // start in the first row or column.
    if (w.frameStyle != 0 && cols_ >= w.viewCols + 2 && rows_ >= w.viewRows + 2 && top > 0 &&
        left > 0) {
      framed = true;
      const auto* f = kFrames[w.frameStyle];
      const std::uint8_t a = MapAttr(w.frameAttr);
      SetImage(top - 1, left - 1, {f[0], a});
      SetImage(top - 1, right + 1, {f[2], a});
      SetImage(bottom + 1, left - 1, {f[5], a});
      SetImage(bottom + 1, right + 1, {f[7], a});
      for (int c = left; c <= right; ++c) {
        SetImage(top - 1, c, {f[1], a});
        SetImage(bottom + 1, c, {f[6], a});
      }
      for (int r = top; r <= bottom; ++r) {
        SetImage(r, left - 1, {f[3], a});
        SetImage(r, right + 1, {f[4], a});
      }
    }
    // The shadow falls just outside the frame, shifted one cell down and right. For view rows 5-8
    // and columns 10-19 (0-based) it covers column 21 from row 5 and row 10 from column 10. It
    // changes the image rather than a buffer, so it darkens only what lower windows have already
    // painted.
    if (framed && w.shadowChar != 0 && cols_ >= w.viewCols + 3 && rows_ >= w.viewRows + 3) {
      const std::uint8_t a = MapAttr(w.shadowAttr);
      auto shade = [&](int r, int c) {
        if (r < 0 || c < 0 || r >= rows_ || c >= cols_) return;
        Cell& cell = image_[static_cast<size_t>(r * cols_ + c)];
        cell.attr = a;
        if (w.shadowChar != static_cast<std::uint8_t>(kShadowOverText[0])) cell.ch = w.shadowChar;
      };
      const int shadowCol = right + 2;
      for (int r = top; r <= bottom + 1; ++r) shade(r, shadowCol);
      for (int c = left; c <= shadowCol; ++c) shade(bottom + 2, c);
    }
    // Painted after the frame because it overwrites the top edge; the cut to two less than the
    // view width leaves a cell of edge at both ends. A window without a frame gets its title too.
    if (!w.title.empty() && top > 0 && w.viewCols > 2) {
      const int len = std::min(static_cast<int>(w.title.size()), w.viewCols - 2);
      const std::uint8_t a = MapAttr(w.titleAttr);
      for (int i = 0; i < len; ++i)
        SetImage(top - 1, left + 1 + i, {static_cast<std::uint8_t>(w.title[static_cast<size_t>(i)]), a});
    }
  }
}

int WindowLayer::SpareRow() const {
  constexpr int kKeyHelpRow = kTermMinRows - 1;  // 0-based
  for (int n : stack_) {
    const Window& w = windows_[static_cast<size_t>(n)];
    if (n == kDirectoryWindow || !w.used || w.hidden) continue;
    // A frame widens the window by a cell on each side, so a border alone touching the key-help
    // row is enough to choose row 1.
    const int frame = w.frameStyle != 0 ? 1 : 0;
    const int top = w.screenRow - frame, bottom = w.screenRow + w.viewRows - 1 + frame;
    const int left = w.screenCol - frame, right = w.screenCol + w.viewCols - 1 + frame;
    if (top <= kKeyHelpRow && bottom >= kKeyHelpRow && left < cols_ && right >= 0) return 1;
  }
  return kKeyHelpRow + 1;
}

void WindowLayer::WinRefresh() {
  if (image_.empty()) return;
  // Composing comes before the terminal test so that Image() is current even with no terminal
  // attached.
  Compose();
  if (!terminal_) return;
  terminal_->SetSpareRow(SpareRow());
  // The cursor comes from the highest visible window other than the kept-on-top one, with window 0
  // as the fallback. If that window's cursor has size 0, lower windows are not tried.
  const Window* top = Get(0);
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    const Window& w = windows_[static_cast<size_t>(*it)];
    if (w.used && !w.hidden && *it != onTop_) {
      top = &w;
      break;
    }
  }
  int row = 0, col = 0, size = 0;
  if (top && top->cursorSize > 0) {
    // Buffer position to screen position: cursor row 12 with origin 10 is view row 2, and with the
    // view at screen row 4 it is shown at 1-based row 7. A cursor scrolled out of the view is sent
    // as size 0.
    const int vr = top->curRow - top->originRow, vc = top->curCol - top->originCol;
    if (vr >= 0 && vr < top->viewRows && vc >= 0 && vc < top->viewCols) {
      row = top->screenRow + vr + 1;
      col = top->screenCol + vc + 1;
      size = top->cursorSize;
    }
  }
  terminal_->Show(image_.data(), cols_, row, col, size, cellHeight_);
}

// Buffer cells were mapped when written and keep their attributes; frames, titles and shadows are
// mapped in Compose and follow the change at the next refresh.
void WindowLayer::WinSetMono(bool on) { color_ = !on; }

// Afterwards no window exists and WinRefresh returns at once, until WinInit is called again.
void WindowLayer::WinShutdown() {
  windows_ = {};
  stack_.clear();
  image_.clear();
  rows_ = cols_ = 0;
}

// For an unknown window the outputs keep the caller's values, as in the other getters with
// reference outputs, so initialise them first.
void WindowLayer::WinGetCursor(int w, int& row, int& col) const {
  if (const Window* win = Get(w)) {
    row = win->curRow + 1;
    col = win->curCol + 1;
  }
}

int WindowLayer::WinGetCursorSize(int w) const {
  const Window* win = Get(w);
  return win ? win->cursorSize : 0;
}

void WindowLayer::WinGetViewSize(int w, int& rows, int& cols) const {
  if (const Window* win = Get(w)) {
    rows = win->viewRows;
    cols = win->viewCols;
  }
}

void WindowLayer::WinGetOrigin(int w, int& row, int& col) const {
  if (const Window* win = Get(w)) {
    row = win->originRow + 1;
    col = win->originCol + 1;
  }
}

void WindowLayer::WinGetBufferSize(int w, int& rows, int& cols) const {
  if (const Window* win = Get(w)) {
    rows = win->bufRows;
    cols = win->bufCols;
  }
}

void WindowLayer::WinGetPosition(int w, int& row, int& col) const {
  if (const Window* win = Get(w)) {
    row = win->screenRow + 1;
    col = win->screenCol + 1;
  }
}

// The shared blank cell gives the reference something lasting to point at when the place is
// outside. A reference to a real cell ends with its buffer, at the next successful WinInit or at
// WinShutdown.
const Cell& WindowLayer::BufferCell(int w, int row, int col) const {
  static const Cell blank{};
  const Window* win = Get(w);
  if (!win || row < 1 || col < 1 || row > win->bufRows || col > win->bufCols) return blank;
  return win->buf[static_cast<size_t>((row - 1) * win->bufCols + (col - 1))];
}
