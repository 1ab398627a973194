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
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <bitset>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/frame_writer.h"
#include "platform/key_decoder.h"
#include "platform/terminfo_caps.h"

// curses.h defines these as macros over stdscr; they collide with ordinary names.
#undef clear
#undef erase
#undef move
#undef refresh
#undef timeout

namespace {

constexpr int kCells = kTermRows * kTermCols;
// A screen held back this long while the program reads no key goes out anyway: the program is
// working (a slow disk, a printer), and what it shows meanwhile is meant to be seen.
constexpr auto kHoldLimit = std::chrono::milliseconds(40);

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

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGINT, SIGQUIT};
struct sigaction gPrevious[std::size(kFatalSignals)];
bool gHandlersInstalled = false;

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

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  const int saved = errno;
  RestoreTerminalNow();
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    if (kFatalSignals[i] == sig) sigaction(sig, &gPrevious[i], nullptr);
  errno = saved;
  // A fault repeats when the instruction runs again and reaches the previous handler; a signal
  // sent by someone has to be raised again.
  if (info == nullptr || info->si_code <= 0 || sig == SIGINT || sig == SIGQUIT) raise(sig);
}

void InstallFatalHandlers() {
  if (gHandlersInstalled) return;
  gHandlersInstalled = true;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    struct sigaction sa {};
    sa.sa_sigaction = OnFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    sigaction(kFatalSignals[i], &sa, &gPrevious[i]);
    // Keep an ignored SIGINT ignored.
    if (gPrevious[i].sa_handler == SIG_IGN) sigaction(kFatalSignals[i], &gPrevious[i], nullptr);
  }
  std::atexit(RestoreTerminalNow);
}

// Appends a terminfo string without its padding marks to the emergency sequence.
void AppendCapability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  const std::string text = WithoutPadding(s);
  if (gRestore.length + text.size() >= sizeof gRestore.sequence) return;
  std::memcpy(gRestore.sequence + gRestore.length, text.data(), text.size());
  gRestore.length += text.size();
}

bool HasCapability(const char* name) {
  char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<char*>(-1) && *s != '\0';
}

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<char*>(-1) ? std::string() : WithoutPadding(s);
}

// A name from the environment, safe to print in a message: no control characters, not endless.
std::string Printable(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0' && out.size() < 64; ++p)
    out += (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) ? '?' : *p;
  return out;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the terminal has gone; the input side notices and ends the program
    done += static_cast<std::size_t>(n);
  }
}

// ncurses keeps the terminal's modes and reads the keys; the screen is drawn by a FrameWriter,
// which sends far fewer bytes than ncurses' own refresh. ncurses is never asked to draw, so its
// idea of the screen stays blank and it writes nothing behind the writer's back.
//
// Frames are held back: Show and WriteDirect only record, and the frame goes out when the program
// waits for a key with none pending (a paste costs one frame), at Flush (before a pause), at
// Suspend, or from the watch thread once the program has read no key for kHoldLimit. The mutex
// guards the recorded frame, the writer and the output; only the main thread calls ncurses.
class NcursesTerminal final : public Terminal {
 public:
  ~NcursesTerminal() override;
  bool Open(std::string& error);

  void Show(const Cell* image, int cols, int cursorRow, int cursorCol, int cursorSize,
            int cellHeight) override;
  void WriteDirect(int row, int col, std::string_view cp437, std::uint8_t attr) override;
  void ClearDirect() override;
  void Flush() override;
  std::string ReadKey(int timeoutMs, int wakeFd) override;
  void Bell() override;
  void Suspend() override;
  void Resume() override;
  void WritePlain(std::string_view utf8, bool clear) override;
  bool Monochrome() const override { return mono_; }

 private:
  void HoldLocked();   // a frame is waiting: start the watch
  void SendLocked();   // sends the waiting frame, if any
  void KeepHolding();  // keys are being read: the watch starts again
  void Watch();        // the watch thread
  void StartWatch();
  void StopWatch();
  void RepaintAll();   // the terminal's contents are unknown
  void FollowWindowSize();

  std::optional<TermInput> NextInput();   // non-blocking
  std::optional<TermInput> FetchInput();  // queued input first, then non-blocking
  std::string Decode(TermInput in);
  void LoseTerminal();
  static void WaitOn(int fd, int timeoutMs);

  SCREEN* screen_ = nullptr;
  bool mono_ = false;
  bool lost_ = false;
  int emptyReads_ = 0;
  std::deque<TermInput> queued_;

  std::mutex mu_;
  // --- guarded by mu_ ---
  std::optional<FrameWriter> writer_;
  bool suspended_ = false;
  bool tooSmall_ = false;
  int rows_ = 0, cols_ = 0;
  bool pending_ = false;
  bool bell_ = false;
  std::array<Cell, kCells> image_{};
  std::array<Cell, kCells> overlay_{};
  std::bitset<kCells> overlaid_;
  int cursorRow_ = 0, cursorCol_ = 0, cursorSize_ = 0, cellHeight_ = 16;
  std::string bellBytes_;
  std::string out_;
  std::chrono::steady_clock::time_point armed_{};

  int timerFd_ = -1, stopFd_ = -1;
  std::thread watcher_;
};

NcursesTerminal::~NcursesTerminal() {
  StopWatch();
  if (screen_ == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!suspended_) {
      SendLocked();
      out_.clear();
      writer_->Leave(out_);
      WriteAll(STDOUT_FILENO, out_);
      endwin();
    }
  }
  gRestore.armed = 0;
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
  scrollok(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  // ncurses' own first refresh (its start-up sequences and a clear), so that reading keys never
  // finds stdscr touched and refreshes over the writer's screen.
  wrefresh(stdscr);

  gRestore.length = 0;
  AppendCapability("sgr0");
  AppendCapability("op");
  AppendCapability("rmkx");
  AppendCapability("cnorm");
  AppendCapability("rmcup");
  gRestore.armed = 1;
  InstallFatalHandlers();

  const char* noColor = std::getenv("NO_COLOR");
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  writer_.emplace(LoadTerminalCaps(), LoadGlyphs(utf8), noColor != nullptr && *noColor != '\0');
  mono_ = writer_->Monochrome();
  bellBytes_ = Capability("bel");
  if (bellBytes_.empty()) bellBytes_ = Capability("flash");
  rows_ = LINES;
  cols_ = COLS;
  StartWatch();
  std::lock_guard<std::mutex> lock(mu_);
  HoldLocked();
  return true;
}

void NcursesTerminal::StartWatch() {
  timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  stopFd_ = eventfd(0, EFD_CLOEXEC);
  if (timerFd_ < 0 || stopFd_ < 0) return;  // frames then wait for the next key read or pause
  // Signals belong to the main thread: its waits are what they are meant to cut short.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  watcher_ = std::thread([this] { Watch(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void NcursesTerminal::StopWatch() {
  if (watcher_.joinable()) {
    const std::uint64_t one = 1;
    if (write(stopFd_, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) watcher_.detach();
    if (watcher_.joinable()) watcher_.join();
  }
  if (timerFd_ >= 0) close(timerFd_);
  if (stopFd_ >= 0) close(stopFd_);
  timerFd_ = stopFd_ = -1;
}

void NcursesTerminal::Watch() {
  for (;;) {
    pollfd fds[2] = {{timerFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;
    if (fds[0].revents & POLLIN) {
      std::uint64_t expirations = 0;
      if (read(timerFd_, &expirations, sizeof expirations) < 0 && errno != EAGAIN) return;
      std::lock_guard<std::mutex> lock(mu_);
      SendLocked();
    }
  }
}

void NcursesTerminal::HoldLocked() {
  if (pending_) return;
  pending_ = true;
  if (timerFd_ < 0) return;
  itimerspec when{};
  when.it_value.tv_nsec = std::chrono::nanoseconds(kHoldLimit).count();
  timerfd_settime(timerFd_, 0, &when, nullptr);
  armed_ = std::chrono::steady_clock::now();
}

void NcursesTerminal::KeepHolding() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!pending_ || timerFd_ < 0) return;
  // Restarting the watch for every key of a paste would cost a system call each; a few a
  // hold limit are enough.
  const auto now = std::chrono::steady_clock::now();
  if (now - armed_ < kHoldLimit / 4) return;
  itimerspec when{};
  when.it_value.tv_nsec = std::chrono::nanoseconds(kHoldLimit).count();
  timerfd_settime(timerFd_, 0, &when, nullptr);
  armed_ = now;
}

void NcursesTerminal::SendLocked() {
  if (!pending_ || suspended_ || !writer_) return;
  pending_ = false;
  if (timerFd_ >= 0) {
    const itimerspec off{};
    timerfd_settime(timerFd_, 0, &off, nullptr);
  }
  out_.clear();
  if (rows_ < kTermRows || cols_ < kTermCols) {
    if (!tooSmall_) {
      tooSmall_ = true;
      const std::string note = "Dolvane needs a terminal of at least 80x25 (now " +
                               std::to_string(cols_) + "x" + std::to_string(rows_) + ").";
      writer_->Note(note.substr(0, cols_ > 0 ? static_cast<std::size_t>(cols_) : 0), out_);
    }
  } else {
    tooSmall_ = false;
    std::array<Cell, kCells> frame = image_;
    for (int i = 0; i < kCells; ++i)
      if (overlaid_[static_cast<std::size_t>(i)]) frame[static_cast<std::size_t>(i)] = overlay_[static_cast<std::size_t>(i)];
    CursorLook look = CursorLook::Hidden;
    if (cursorSize_ > 0 && cursorRow_ >= 1 && cursorRow_ <= kTermRows && cursorCol_ >= 1 &&
        cursorCol_ <= kTermCols) {
      // The size counts scan lines up from the bottom of the cell. A terminal has two shapes only:
      // the field editor's insert cursor (3 lines) and anything taller read as a block, 1-2 lines
      // as the normal one.
      look = cursorSize_ >= 3 || cursorSize_ * 2 >= cellHeight_ ? CursorLook::Block
                                                                : CursorLook::Normal;
    }
    writer_->Update(frame.data(), look, cursorRow_, cursorCol_, out_);
  }
  if (bell_) {
    bell_ = false;
    out_ += bellBytes_;
  }
  WriteAll(STDOUT_FILENO, out_);
}

void NcursesTerminal::Show(const Cell* image, int cols, int cursorRow, int cursorCol,
                           int cursorSize, int cellHeight) {
  std::lock_guard<std::mutex> lock(mu_);
  if (image != nullptr && cols > 0) {
    const int width = cols < kTermCols ? cols : kTermCols;
    for (int r = 0; r < kTermRows; ++r) {
      const Cell* from = image + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
      Cell* to = image_.data() + static_cast<std::size_t>(r) * kTermCols;
      std::copy(from, from + width, to);
      std::fill(to + width, to + kTermCols, Cell{});
    }
  }
  cursorRow_ = cursorRow;
  cursorCol_ = cursorCol;
  cursorSize_ = cursorSize;
  cellHeight_ = cellHeight > 0 ? cellHeight : 16;
  HoldLocked();
}

void NcursesTerminal::WriteDirect(int row, int col, std::string_view cp437, std::uint8_t attr) {
  if (row < 1 || row > kTermRows || col < 1) return;
  std::lock_guard<std::mutex> lock(mu_);
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    const int c = col - 1 + static_cast<int>(i);
    if (c >= kTermCols) break;
    const auto at = static_cast<std::size_t>((row - 1) * kTermCols + c);
    overlay_[at] = Cell{static_cast<std::uint8_t>(cp437[i]), attr};
    overlaid_.set(at);
  }
  HoldLocked();
}

void NcursesTerminal::ClearDirect() {
  std::lock_guard<std::mutex> lock(mu_);
  if (overlaid_.none()) return;
  overlaid_.reset();
  HoldLocked();
}

void NcursesTerminal::Flush() {
  std::lock_guard<std::mutex> lock(mu_);
  SendLocked();
}

void NcursesTerminal::RepaintAll() {
  std::lock_guard<std::mutex> lock(mu_);
  rows_ = LINES;
  cols_ = COLS;
  if (writer_) writer_->Forget();
  tooSmall_ = false;
  HoldLocked();
}

void NcursesTerminal::FollowWindowSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS))
    resize_term(ws.ws_row, ws.ws_col);
}

void NcursesTerminal::Bell() {
  std::lock_guard<std::mutex> lock(mu_);
  if (screen_ == nullptr || suspended_) return;
  bell_ = true;
  HoldLocked();
}

void NcursesTerminal::Suspend() {
  std::lock_guard<std::mutex> lock(mu_);
  if (screen_ == nullptr || suspended_) return;
  SendLocked();
  out_.clear();
  writer_->Leave(out_);
  WriteAll(STDOUT_FILENO, out_);
  suspended_ = true;
  endwin();
}

void NcursesTerminal::Resume() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (screen_ == nullptr || !suspended_) return;
    // The other program may have seen the window change size.
    FollowWindowSize();
    // ncurses takes its modes back; the screen it clears is repainted at the next wait.
    clearok(curscr, TRUE);
    wrefresh(stdscr);
    suspended_ = false;
  }
  RepaintAll();
}

void NcursesTerminal::WritePlain(std::string_view utf8, bool clear) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!suspended_) return;  // would only scribble over the screen the writer keeps
  }
  std::string out;
  if (clear) out = "\033[H\033[2J";
  out.append(utf8);
  WriteAll(STDOUT_FILENO, out);
}

std::optional<TermInput> NcursesTerminal::NextInput() {
  if (lost_ || suspended_) return std::nullopt;
  wint_t wc = 0;
  const int r = wget_wch(stdscr, &wc);
  if (r == ERR) return std::nullopt;
  if (r == KEY_CODE_YES && wc == KEY_RESIZE) {
    // ncurses has taken the new size already and touched stdscr; untouch it without drawing, so
    // that the next read does not refresh. What was on the terminal is gone.
    wnoutrefresh(stdscr);
    RepaintAll();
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

std::string NcursesTerminal::Decode(TermInput in) {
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
  return seq.length == 0 ? std::string("\x1b") : seq.key;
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

std::string NcursesTerminal::ReadKey(int timeoutMs, int wakeFd) {
  if (suspended_ || lost_ || screen_ == nullptr) {
    WaitOn(wakeFd, timeoutMs);
    return "";
  }
  std::optional<TermInput> in = FetchInput();
  if (in) {
    KeepHolding();
  } else {
    // Nothing waiting: the program is about to wait, so the screen goes out now.
    Flush();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (ready == 0) {
      emptyReads_ = 0;
      return "";
    }
    if (ready < 0) {
      // A signal: a window-size change shows up as KEY_RESIZE now.
      if (errno == EINTR) in = NextInput();
      if (!in) return "";
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      LoseTerminal();
      return "";
    } else if (!(fds[0].revents & POLLIN)) {
      return "";  // only the wake descriptor
    } else {
      in = NextInput();
      if (!in) {
        // Readable but nothing to read, again and again: the end of the input.
        if (++emptyReads_ > 200) LoseTerminal();
        return "";
      }
    }
  }
  emptyReads_ = 0;
  return Decode(*in);
}

}  // namespace

std::unique_ptr<Terminal> OpenNcursesTerminal(std::string& error) {
  auto terminal = std::make_unique<NcursesTerminal>();
  if (!terminal->Open(error)) return nullptr;
  return terminal;
}
