#include "platform/ncurses_terminal.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#else
#include <curses.h>
#include <term.h>
#endif

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <optional>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/signals.h"

// curses.h defines these as macros over stdscr; they collide with ordinary names.
#undef clear
#undef erase
#undef move
#undef refresh
#undef timeout

namespace {

constexpr int kCells = kTermRows * kTermCols;

// PC colour order (black, blue, green, cyan, red, magenta, brown, white) in curses numbers.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// How bright each base colour looks on a monochrome screen.
constexpr int kBrightness[8] = {0, 1, 3, 6, 2, 4, 5, 7};

// ---- leaving the terminal usable from a fatal signal ----
// Everything the handler needs is prepared while the terminal is opened, so the handler itself
// only calls write() and tcsetattr(), both async-signal-safe.
struct EmergencyRestore {
  volatile std::sig_atomic_t armed = 0;
  termios saved{};
  bool haveSaved = false;
  char sequence[512] = {};
  std::size_t length = 0;
};
EmergencyRestore gRestore;

void RestoreTerminalNow() {
  if (!gRestore.armed) return;
  gRestore.armed = 0;
  std::size_t done = 0;
  while (done < gRestore.length) {
    const ssize_t n = write(STDOUT_FILENO, gRestore.sequence + done, gRestore.length - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (gRestore.haveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &gRestore.saved);
}

// Appends a terminfo string without its padding marks ("$<2>"), which are not to be sent.
void AppendCapability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    if (gRestore.length + 1 >= sizeof gRestore.sequence) return;
    gRestore.sequence[gRestore.length++] = *p;
  }
}

bool HasCapability(const char* name) {
  char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<char*>(-1) && *s != '\0';
}

// A name from the environment, safe to print in a message: no control characters, not endless.
std::string Printable(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0' && out.size() < 64; ++p)
    out += (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) ? '?' : *p;
  return out;
}

// The text in lines of at most `width` characters, broken between words; a word longer than a
// line is cut where the line ends.
std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> wrapped;
  if (width <= 0) return wrapped;
  const auto w = static_cast<std::size_t>(width);
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() > w) {
      wrapped.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) wrapped.push_back(line);
  return wrapped;
}

class NcursesTerminal final : public Terminal {
 public:
  explicit NcursesTerminal(bool colourAsked) : colourAsked_(colourAsked) {}
  ~NcursesTerminal() override;
  bool Open(std::string& error);

  void Show(const Cell* image, int cols, int cursorRow, int cursorCol, int cursorSize,
            int cellHeight) override;
  void SetSpareRow(int row) override { spareRow_ = row >= 1 && row <= kTermRows ? row : kTermMinRows; }
  void WriteDirect(int row, int col, std::string_view cp437, std::uint8_t attr) override;
  void ClearDirect() override;
  Key ReadKey(int timeoutMs, int wakeFd) override;
  void Bell() override;
  void Suspend() override;
  void Resume() override;
  void WritePlain(std::string_view utf8, bool clear) override;
  bool Monochrome() const override { return mono_; }

 private:
  struct Style {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    bool blank = false;  // foreground on its own background: nothing to see but the cell
  };
  Style StyleOf(std::uint8_t attr) const;
  void SetUpColours();
  void SetUpGlyphs();
  // Brings the terminal up to date, within the given rows and columns (0-based, end exclusive)
  // or everywhere.
  void Paint(int rowFrom = 0, int rowTo = kTermRows, int colFrom = 0, int colTo = kTermCols);
  void FlushOverlay();
  void PaintTooSmall();
  bool TooSmall() const { return LINES < kTermMinRows || COLS < kTermCols; }
  // The terminal row (0-based) that shows image row `row`, -1 when it is left out.
  int ScreenRowOf(int row) const;
  void PlaceCursor();
  void SetCursorVisibility(int vis);
  void Repaint();  // everything again, the terminal's contents are unknown
  void FollowWindowSize();

  std::optional<TermInput> NextInput();   // non-blocking
  std::optional<TermInput> FetchInput();  // queued input first, then non-blocking
  Key Decode(TermInput in);
  void LoseTerminal();
  static void WaitOn(int fd, int timeoutMs);

  const bool colourAsked_;
  SCREEN* screen_ = nullptr;
  bool utf8_ = false;
  bool mono_ = false;
  int palette_ = 0;        // colours per pair table row: 16, or 8 with bold for the bright half
  bool tightPairs_ = false;  // only pairs 1-63 exist: black on black shares another pair
  bool suspended_ = false;
  bool tooSmall_ = false;
  int spareRow_ = kTermMinRows;  // left out on a terminal one row short
  int paintedSpare_ = 0;         // the row left out in what the terminal shows; 0: none
  bool lost_ = false;
  int emptyReads_ = 0;
  int cursorVis_ = -1;

  std::array<Cell, kCells> image_{};
  std::array<Cell, kCells> overlay_{};
  std::bitset<kCells> overlaid_;
  std::array<Cell, kCells> drawn_{};
  bool drawnValid_ = false;
  bool overlayStale_ = false;  // cells freed by ClearDirect that are not repainted yet
  int cursorRow_ = 0, cursorCol_ = 0, cursorSize_ = 0, cellHeight_ = 16;

  std::array<wchar_t, 256> wide_{};  // glyph per code, UTF-8 terminals
  std::array<chtype, 256> narrow_{}; // glyph per code, other terminals
  std::deque<TermInput> queued_;
};

NcursesTerminal::~NcursesTerminal() {
  if (screen_ == nullptr) return;
  if (!suspended_) {
    SetCursorVisibility(1);
    endwin();
  }
  gRestore.armed = 0;
  SetEmergencyRestore(nullptr);
  delscreen(screen_);
  screen_ = nullptr;
}

bool NcursesTerminal::Open(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set; set it to your terminal's type (for example TERM=xterm-256color)";
    return false;
  }
  // Look the type up quietly first: ncurses would otherwise print its own message.
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    error = "unknown terminal type \"" + Printable(term) + "\"";
    return false;
  }
  const bool addressable = HasCapability("cup");
  del_curterm(cur_term);
  if (!addressable) {
    error = "terminal type \"" + Printable(term) + "\" cannot position the cursor";
    return false;
  }

  gRestore.haveSaved = tcgetattr(STDIN_FILENO, &gRestore.saved) == 0;
  screen_ = newterm(term, stdout, stdin);
  if (screen_ == nullptr) {
    error = "cannot open terminal type \"" + Printable(term) + "\"";
    return false;
  }
  set_term(screen_);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(25);
  // Finish every update even with keys waiting: a key that draws nothing must not leave a
  // half-painted screen behind.
  typeahead(-1);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, TRUE);

  gRestore.length = 0;
  AppendCapability("sgr0");
  AppendCapability("rmkx");
  AppendCapability("cnorm");
  AppendCapability("rmcup");
  gRestore.armed = 1;
  SetEmergencyRestore(RestoreTerminalNow);

  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  SetUpColours();
  SetUpGlyphs();
  SetCursorVisibility(0);
  Repaint();
  return true;
}

void NcursesTerminal::SetUpColours() {
  const char* noColor = std::getenv("NO_COLOR");
  mono_ = (!colourAsked_ && noColor != nullptr && *noColor != '\0') || !has_colors();
  if (!mono_ && start_color() != OK) mono_ = true;
  if (!mono_) {
    if (COLORS >= 16 && COLOR_PAIRS > 8 * 16) {
      palette_ = 16;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 8 * 8) {
      palette_ = 8;
      tightPairs_ = COLOR_PAIRS == 8 * 8;
    } else {
      mono_ = true;
    }
  }
  if (mono_) return;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < palette_; ++fg) {
      const int index = bg * palette_ + fg;
      const int pair = tightPairs_ ? index : index + 1;
      if (pair == 0) continue;
      const short cf = static_cast<short>(kPcToCurses[fg & 7] + (fg & 8));
      init_pair(static_cast<short>(pair), cf, kPcToCurses[bg]);
    }
  }
}

void NcursesTerminal::SetUpGlyphs() {
  const char* acsc = tigetstr("acsc");
  const bool haveAcs = acsc != nullptr && acsc != reinterpret_cast<char*>(-1);
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    const Cp437Fallback fb = Cp437ToFallback(code);
    const char32_t u = Cp437ToUnicode(code);
    // A glyph the locale thinks wide or unprintable would shift the rest of the row.
    const auto glyph = static_cast<wchar_t>(u);
    wide_[static_cast<std::size_t>(c)] =
        wcwidth(glyph) == 1 ? glyph : static_cast<wchar_t>(fb.ascii);
    chtype n = static_cast<chtype>(static_cast<unsigned char>(fb.ascii));
    if (fb.acs != 0 && haveAcs && std::strchr(acsc, fb.acs) != nullptr)
      n = NCURSES_ACS(fb.acs);
    narrow_[static_cast<std::size_t>(c)] = n;
  }
}

NcursesTerminal::Style NcursesTerminal::StyleOf(std::uint8_t attr) const {
  Style s;
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  if (attr & 128) s.attrs |= A_BLINK;
  if (mono_) {
    const int f = kBrightness[fg & 7], b = kBrightness[bg];
    if (f == b) {
      s.blank = true;
      s.attrs = A_NORMAL;
      return s;
    }
    if (b > f) s.attrs |= A_REVERSE;
    if (fg & 8) s.attrs |= A_BOLD;
    return s;
  }
  int f = fg;
  if (palette_ == 8) {
    if (fg & 8) s.attrs |= A_BOLD;
    f = fg & 7;
  }
  const int index = bg * palette_ + f;
  if (!tightPairs_) {
    s.pair = static_cast<short>(index + 1);
  } else if (index != 0) {
    s.pair = static_cast<short>(index);
  } else {
    // Black on black has no pair of its own: white on black, as blanks or dimmed (dark grey).
    s.pair = 7;
    if (s.attrs & A_BOLD) {
      s.attrs = (s.attrs & ~A_BOLD) | A_DIM;
    } else {
      s.blank = true;
    }
  }
  return s;
}

void NcursesTerminal::Show(const Cell* image, int cols, int cursorRow, int cursorCol,
                           int cursorSize, int cellHeight) {
  if (image != nullptr && cols > 0) {
    const int width = cols < kTermCols ? cols : kTermCols;
    for (int r = 0; r < kTermRows; ++r) {
      for (int c = 0; c < kTermCols; ++c)
        image_[static_cast<std::size_t>(r * kTermCols + c)] =
            c < width ? image[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) +
                              static_cast<std::size_t>(c)]
                      : Cell{};
    }
  }
  cursorRow_ = cursorRow;
  cursorCol_ = cursorCol;
  cursorSize_ = cursorSize;
  cellHeight_ = cellHeight > 0 ? cellHeight : 16;
  Paint();
}

void NcursesTerminal::WriteDirect(int row, int col, std::string_view cp437, std::uint8_t attr) {
  if (row < 1 || row > kTermRows || col < 1) return;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    const int c = col - 1 + static_cast<int>(i);
    if (c >= kTermCols) break;
    const auto at = static_cast<std::size_t>((row - 1) * kTermCols + c);
    overlay_[at] = Cell{static_cast<std::uint8_t>(cp437[i]), attr};
    overlaid_.set(at);
  }
  // Only these cells now; cells a ClearDirect freed wait for the next full paint, so the usual
  // clear-then-rewrite of the clock line sends just the digits that changed.
  const int end = col - 1 + static_cast<int>(cp437.size());
  Paint(row - 1, row, col - 1, end < kTermCols ? end : kTermCols);
}

void NcursesTerminal::ClearDirect() {
  if (overlaid_.none()) return;
  overlaid_.reset();
  overlayStale_ = true;
}

void NcursesTerminal::FlushOverlay() {
  if (overlayStale_) Paint();
}

void NcursesTerminal::Paint(int rowFrom, int rowTo, int colFrom, int colTo) {
  if (screen_ == nullptr || suspended_) return;
  if (TooSmall()) {
    PaintTooSmall();
    return;
  }
  const int spare = LINES < kTermRows ? spareRow_ : 0;
  if (tooSmall_ || spare != paintedSpare_) {
    // Every row may now stand somewhere else.
    tooSmall_ = false;
    paintedSpare_ = spare;
    werase(stdscr);
    drawnValid_ = false;
  }
  if (!drawnValid_ || (rowFrom == 0 && rowTo == kTermRows && colFrom == 0 && colTo == kTermCols)) {
    rowFrom = colFrom = 0;
    rowTo = kTermRows;
    colTo = kTermCols;
    overlayStale_ = false;
  }
  std::array<Cell, kCells> want;
  for (int i = 0; i < kCells; ++i) {
    const auto at = static_cast<std::size_t>(i);
    want[at] = overlaid_[at] ? overlay_[at] : image_[at];
  }
  std::array<cchar_t, kTermCols> wideRun{};
  std::array<chtype, kTermCols> narrowRun{};
  for (int r = rowFrom; r < rowTo; ++r) {
    const int screenRow = ScreenRowOf(r);
    if (screenRow < 0) continue;
    const std::size_t rowStart = static_cast<std::size_t>(r) * kTermCols;
    int c = colFrom;
    while (c < colTo) {
      const auto changed = [&](int col) {
        const std::size_t at = rowStart + static_cast<std::size_t>(col);
        return !drawnValid_ || !(drawn_[at] == want[at]);
      };
      if (!changed(c)) {
        ++c;
        continue;
      }
      // A run of changed cells goes out in one call.
      const int start = c;
      int n = 0;
      for (; c < colTo && changed(c); ++c, ++n) {
        const std::size_t at = rowStart + static_cast<std::size_t>(c);
        const Cell cell = want[at];
        drawn_[at] = cell;
        const Style s = StyleOf(cell.attr);
        if (utf8_) {
          wchar_t text[2] = {s.blank ? L' ' : wide_[cell.ch], L'\0'};
          setcchar(&wideRun[static_cast<std::size_t>(n)], text, s.attrs, s.pair, nullptr);
        } else {
          const chtype glyph = s.blank ? static_cast<chtype>(' ') : narrow_[cell.ch];
          narrowRun[static_cast<std::size_t>(n)] =
              glyph | s.attrs | static_cast<chtype>(COLOR_PAIR(s.pair));
        }
      }
      // These calls neither wrap nor move the cursor, so the bottom-right cell is safe too.
      if (utf8_)
        mvwadd_wchnstr(stdscr, screenRow, start, wideRun.data(), n);
      else
        mvwaddchnstr(stdscr, screenRow, start, narrowRun.data(), n);
    }
  }
  drawnValid_ = true;
  PlaceCursor();
  wrefresh(stdscr);
}

int NcursesTerminal::ScreenRowOf(int row) const {
  if (paintedSpare_ == 0) return row;
  const int spare = paintedSpare_ - 1;
  if (row == spare) return -1;
  return row < spare ? row : row - 1;
}

void NcursesTerminal::PaintTooSmall() {
  tooSmall_ = true;
  drawnValid_ = false;
  werase(stdscr);
  const std::string message = "Dolvane needs a terminal of at least " + std::to_string(kTermCols) +
                              "x" + std::to_string(kTermMinRows) + " (now " + std::to_string(COLS) +
                              "x" + std::to_string(LINES) + "). Make the window larger, or press " +
                              "Esc, q or Ctrl-C to quit.";
  const std::vector<std::string> text = WrapWords(message, COLS);
  for (std::size_t i = 0; i < text.size() && static_cast<int>(i) < LINES; ++i)
    mvwaddnstr(stdscr, static_cast<int>(i), 0, text[i].c_str(), COLS);
  SetCursorVisibility(0);
  leaveok(stdscr, TRUE);
  wrefresh(stdscr);
}

void NcursesTerminal::PlaceCursor() {
  if (cursorSize_ <= 0 || cursorRow_ < 1 || cursorRow_ > kTermRows || cursorCol_ < 1 ||
      cursorCol_ > kTermCols || ScreenRowOf(cursorRow_ - 1) < 0) {
    SetCursorVisibility(0);
    leaveok(stdscr, TRUE);
    return;
  }
  // The size counts scan lines up from the bottom of the cell. A terminal has two shapes only: the
  // field editor's insert cursor (3 lines) and anything taller read as a block, 1-2 lines as thin.
  SetCursorVisibility(cursorSize_ >= 3 || cursorSize_ * 2 >= cellHeight_ ? 2 : 1);
  leaveok(stdscr, FALSE);
  wmove(stdscr, ScreenRowOf(cursorRow_ - 1), cursorCol_ - 1);
}

void NcursesTerminal::SetCursorVisibility(int vis) {
  if (vis == cursorVis_) return;
  cursorVis_ = vis;
  // A terminal without the exact shape gets the nearest one it has.
  if (curs_set(vis) == ERR && vis == 2) curs_set(1);
}

void NcursesTerminal::Repaint() {
  clearok(curscr, TRUE);
  drawnValid_ = false;
  Paint();
}

void NcursesTerminal::FollowWindowSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS))
    resize_term(ws.ws_row, ws.ws_col);
}

void NcursesTerminal::Bell() {
  if (screen_ == nullptr || suspended_) return;
  FlushOverlay();
  beep();
}

void NcursesTerminal::Suspend() {
  if (screen_ == nullptr || suspended_) return;
  FlushOverlay();
  suspended_ = true;
  // From here until Resume the terminal is cooked: a Ctrl-C typed now is the next program's, and
  // what a fatal signal would restore is already restored.
  HoldInterruptKeys(true);
  endwin();
  gRestore.armed = 0;
}

void NcursesTerminal::Resume() {
  if (screen_ == nullptr || !suspended_) return;
  suspended_ = false;
  // The other program may have seen the window change size.
  FollowWindowSize();
  cursorVis_ = -1;
  gRestore.armed = 1;
  Repaint();  // raw again
  HoldInterruptKeys(false);
}

void NcursesTerminal::WritePlain(std::string_view utf8, bool clear) {
  if (!suspended_) return;  // would only scribble over the screen ncurses keeps
  std::string out;
  if (clear) out = "\033[H\033[2J";
  out.append(utf8);
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = write(STDOUT_FILENO, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

std::optional<TermInput> NcursesTerminal::NextInput() {
  if (lost_ || suspended_) return std::nullopt;
  wint_t wc = 0;
  const int r = wget_wch(stdscr, &wc);
  if (r == ERR) return std::nullopt;
  if (r == KEY_CODE_YES && wc == KEY_RESIZE) {
    // ncurses has taken the new size already; what was on the terminal is gone.
    Repaint();
    return std::nullopt;
  }
  return TermInput{r == KEY_CODE_YES, static_cast<std::uint32_t>(wc)};
}

std::optional<TermInput> NcursesTerminal::FetchInput() {
  if (!queued_.empty()) {
    const TermInput in = queued_.front();
    queued_.pop_front();
    return in;
  }
  return NextInput();
}

Key NcursesTerminal::Decode(TermInput in) {
  if (in.isKeyCode || in.value != 27) return DecodeTerminalKey(in);
  // An Escape with more input right behind it starts a sequence the terminal description did
  // not name: decoded when it is a common cursor or function key, else dropped whole.
  std::vector<TermInput> following;
  while (following.size() < 32) {
    std::optional<TermInput> next = FetchInput();
    if (!next) break;
    following.push_back(*next);
  }
  const EscapeSequence seq = DecodeEscapeSequence(following);
  for (std::size_t i = following.size(); i > seq.length; --i) queued_.push_front(following[i - 1]);
  return seq.length == 0 ? keys::Esc : seq.key;
}

void NcursesTerminal::WaitOn(int fd, int timeoutMs) {
  if (timeoutMs <= 0) return;
  pollfd p{fd, POLLIN, 0};
  poll(&p, fd >= 0 ? 1 : 0, timeoutMs);
}

void NcursesTerminal::LoseTerminal() {
  if (lost_) return;
  lost_ = true;
  // The terminal has gone away; the program leaves through its hang-up path.
  raise(SIGHUP);
}

Key NcursesTerminal::ReadKey(int timeoutMs, int wakeFd) {
  if (suspended_ || lost_ || screen_ == nullptr) {
    WaitOn(wakeFd, timeoutMs);
    return {};
  }
  FlushOverlay();
  std::optional<TermInput> in = FetchInput();
  if (!in) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (ready == 0) {
      emptyReads_ = 0;
      return {};
    }
    if (ready < 0) {
      // A signal: a window-size change shows up as KEY_RESIZE now.
      if (errno == EINTR) in = NextInput();
      if (!in) return {};
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      LoseTerminal();
      return {};
    } else if (!(fds[0].revents & POLLIN)) {
      return {};  // only the wake descriptor
    } else {
      in = NextInput();
      if (!in) {
        // Readable but nothing to read, again and again: the end of the input.
        if (++emptyReads_ > 200) LoseTerminal();
        return {};
      }
    }
  }
  emptyReads_ = 0;
  const Key key = Decode(*in);
  if (TooSmall()) {
    // The screen cannot be seen: no key may act on it, but the user can still leave.
    if (key == keys::Esc || key == Key::Char('q') || key == Key::Char('Q') || key == Key::Char('\x03'))
      RequestTerminate();
    return {};
  }
  return key;
}

}  // namespace

std::unique_ptr<Terminal> OpenNcursesTerminal(std::string& error, bool colourAsked) {
  auto terminal = std::make_unique<NcursesTerminal>(colourAsked);
  if (!terminal->Open(error)) return nullptr;
  return terminal;
}
