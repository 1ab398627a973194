#include "platform/ncurses_terminal.h"

#include "platform/terminfo_headers.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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

#include "platform/files.h"
#include "platform/frame_writer.h"
#include "platform/key_decoder.h"
#include "platform/key_reader.h"
#include "platform/signals.h"
#include "platform/terminfo_caps.h"

namespace {

constexpr int kCells = kTermRows * kTermCols;
// A screen held back this long while the program reads no key goes out anyway: the program is
// working (a slow disk, a printer), and what it shows meanwhile is meant to be seen.
constexpr auto kHoldLimit = std::chrono::milliseconds(40);
// How long the rest of a key's sequence may take to arrive after its first bytes.
constexpr int kEscapeDelayMs = 25;

// ---- the terminal's modes and sequences, also for signal handlers ----
// Everything a handler needs is prepared while the terminal is opened, so the handlers only call
// write(), tcsetattr() and sigaction(), all async-signal-safe.
struct Sequence {
  char bytes[512] = {};
  std::size_t length = 0;
};
struct TerminalModes {
  volatile std::sig_atomic_t armed = 0;
  termios saved{};  // as the terminal was found
  termios raw{};    // as the program uses it
  bool haveSaved = false;
  Sequence leave;   // attributes off, normal cursor, keypad and alternate screen left
  Sequence enter;   // alternate screen, line drawing set, keypad
};
TerminalModes gModes;
volatile std::sig_atomic_t gResized = 0;    // the window changed size
volatile std::sig_atomic_t gContinued = 0;  // back from a stop: the screen is to be redrawn

void WriteSequence(const Sequence& s) {
  std::size_t done = 0;
  while (done < s.length) {
    const ssize_t n = write(STDOUT_FILENO, s.bytes + done, s.length - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
}

void Append(Sequence& s, const std::string& text) {
  if (s.length + text.size() >= sizeof s.bytes) return;
  std::memcpy(s.bytes + s.length, text.data(), text.size());
  s.length += text.size();
}

struct sigaction gPreviousWinch {}, gPreviousStop {};
bool gHandlersInstalled = false;

void RestoreTerminalNow() {
  if (!gModes.armed) return;
  gModes.armed = 0;
  WriteSequence(gModes.leave);
  if (gModes.haveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &gModes.saved);
}

void OnWindowChange(int) { gResized = 1; }

void OnStop(int);

void CatchStop() {
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
}

// Stopped from outside (the keyboard's stop key is off in raw mode): the terminal as it was found
// while stopped, the program's modes again when continued.
void OnStop(int) {
  const int saved = errno;
  const bool armed = gModes.armed != 0;
  if (armed) {
    WriteSequence(gModes.leave);
    if (gModes.haveSaved) tcsetattr(STDIN_FILENO, TCSADRAIN, &gModes.saved);
  }
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Continued.
  CatchStop();
  if (armed && gModes.armed) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &gModes.raw);
    WriteSequence(gModes.enter);
    gContinued = 1;
  }
  errno = saved;
}

// The window's size and stops from outside; the signals that end the program are the signal
// module's, which restores the terminal through RestoreTerminalNow.
void InstallHandlers() {
  if (gHandlersInstalled) return;
  gHandlersInstalled = true;
  struct sigaction winch {};
  winch.sa_handler = OnWindowChange;
  sigemptyset(&winch.sa_mask);
  sigaction(SIGWINCH, &winch, &gPreviousWinch);
  sigaction(SIGTSTP, nullptr, &gPreviousStop);
  // A stop the caller ignores stays ignored.
  if (gPreviousStop.sa_handler != SIG_IGN) CatchStop();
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
  if (!line.empty()) wrapped.push_back(line.substr(0, w));
  for (std::string& l : wrapped) l.resize(std::min(l.size(), w));
  return wrapped;
}

// The keys the terminal description names, with the key codes the decoder knows them by; every
// other key it names is dropped whole.
KeyReader::KeyTable TerminalKeys() {
  struct Named {
    const char* name;
    std::uint32_t code;
  };
  static const Named kKnown[] = {
      {"kcuu1", KEY_UP},   {"kcud1", KEY_DOWN},     {"kcub1", KEY_LEFT}, {"kcuf1", KEY_RIGHT},
      {"khome", KEY_HOME}, {"kend", KEY_END},       {"kpp", KEY_PPAGE},  {"knp", KEY_NPAGE},
      {"kich1", KEY_IC},   {"kdch1", KEY_DC},       {"kbs", KEY_BACKSPACE}, {"kent", KEY_ENTER},
      {"kcbt", KEY_BTAB},  {"ka1", KEY_A1},         {"ka3", KEY_A3},     {"kc1", KEY_C1},
      {"kc3", KEY_C3},
  };
  KeyReader::KeyTable keys;
  for (int i = 0; strnames[i] != nullptr; ++i) {
    const char* name = strnames[i];
    if (name[0] != 'k') continue;
    const std::string sequence = Capability(name);
    if (sequence.empty()) continue;
    std::uint32_t code = 0;
    for (const Named& k : kKnown)
      if (std::strcmp(k.name, name) == 0) code = k.code;
    if (name[1] == 'f') {
      const int n = std::atoi(name + 2);
      if (n >= 1 && n <= 12) code = static_cast<std::uint32_t>(KEY_F(n));
    }
    keys.emplace_back(sequence, code);
  }
  return keys;
}

// The terminal on its terminfo description in raw mode. The screen is drawn by a FrameWriter with
// as few bytes as the description allows; keys are read by a KeyReader.
//
// Frames are held back: Show and WriteDirect only record, and the frame goes out when the program
// waits for a key with none pending (a paste costs one frame), at Flush (before a pause), at
// Suspend, or from the watch thread once the program has read no key for kHoldLimit. The mutex
// guards the recorded frame, the writer and the output.
class TerminfoTerminal final : public Terminal {
 public:
  explicit TerminfoTerminal(bool colourAsked)
      : colourAsked_(colourAsked), reader_(KeyReader::KeyTable{}) {}
  ~TerminfoTerminal() override;
  bool Open(std::string& error);

  void Show(const Cell* image, int cols, int cursorRow, int cursorCol, int cursorSize,
            int cellHeight) override;
  void SetSpareRow(int row) override;
  void WriteDirect(int row, int col, std::string_view cp437, std::uint8_t attr) override;
  void ClearDirect() override;
  void Flush() override;
  Key ReadKey(int timeoutMs, int wakeFd) override;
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
  void TakeSignals();  // a size change or a stop since the last look
  void ReadSize();

  bool ReadAvailable();                   // what has arrived, without waiting
  std::optional<TermInput> FetchInput();  // queued input first, then what has arrived
  std::optional<TermInput> AfterEscapeDelay();
  Key Decode(TermInput in);
  void LoseTerminal();
  static void WaitOn(int fd, int timeoutMs);

  bool TooSmallLocked() const { return rows_ < kTermMinRows || cols_ < kTermCols; }
  // The terminal row (0-based) that shows image row `row` (0-based), -1 when it is left out.
  int ScreenRowOfLocked(int row) const;

  const bool colourAsked_;
  TERMINAL* description_ = nullptr;
  bool open_ = false;
  bool mono_ = false;
  bool lost_ = false;
  KeyReader reader_;
  std::deque<TermInput> queued_;

  std::mutex mu_;
  // --- guarded by mu_ ---
  std::optional<FrameWriter> writer_;
  bool suspended_ = false;
  bool tooSmall_ = false;
  int rows_ = 0, cols_ = 0;
  int spareRow_ = kTermMinRows;  // the image row (1-based) left out on a terminal one row short
  int shownSpare_ = 0;           // the row left out in what the terminal shows; 0: none
  bool pending_ = false;
  int bells_ = 0;  // rung since the last frame went out, sent after it
  std::array<Cell, kCells> image_{};
  std::array<Cell, kCells> overlay_{};
  std::array<Cell, kCells> frame_{};
  std::bitset<kCells> overlaid_;
  int cursorRow_ = 0, cursorCol_ = 0, cursorSize_ = 0, cellHeight_ = 16;
  std::string bellBytes_;
  std::string out_;
  std::chrono::steady_clock::time_point armed_{};

  int timerFd_ = -1, stopFd_ = -1;
  std::thread watcher_;
};

TerminfoTerminal::~TerminfoTerminal() {
  StopWatch();
  if (open_) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!suspended_) {
      SendLocked();
      out_.clear();
      writer_->Leave(out_);
      WriteFully(STDOUT_FILENO, out_);  // a gone terminal: the input side ends the program
      WriteSequence(gModes.leave);
      if (gModes.haveSaved) tcsetattr(STDIN_FILENO, TCSADRAIN, &gModes.saved);
    }
    gModes.armed = 0;
    SetEmergencyRestore(nullptr);
    sigaction(SIGWINCH, &gPreviousWinch, nullptr);
    if (gPreviousStop.sa_handler != SIG_IGN) sigaction(SIGTSTP, &gPreviousStop, nullptr);
    gHandlersInstalled = false;
  }
  if (description_ != nullptr) del_curterm(description_);
}

bool TerminfoTerminal::Open(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set; set it to your terminal's type (for example TERM=xterm-256color)";
    return false;
  }
  // The status argument keeps the library from printing a message of its own.
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    error = "unknown terminal type \"" + Printable(term) + "\"";
    return false;
  }
  description_ = cur_term;
  if (!HasCapability("cup")) {
    error = "terminal type \"" + Printable(term) + "\" cannot position the cursor";
    return false;
  }

  gModes.haveSaved = tcgetattr(STDIN_FILENO, &gModes.saved) == 0;
  if (!gModes.haveSaved) {
    error = "cannot read the terminal's modes";
    return false;
  }
  // Raw: every key as it is typed, no echo, no signals from keys, no line-end translation.
  termios raw = gModes.saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | ISTRIP);
  raw.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  gModes.raw = raw;

  gModes.enter = Sequence{};
  Append(gModes.enter, Capability("smcup"));
  Append(gModes.enter, Capability("enacs"));
  Append(gModes.enter, Capability("smkx"));
  gModes.leave = Sequence{};
  Append(gModes.leave, Capability("sgr0"));
  Append(gModes.leave, Capability("op"));
  Append(gModes.leave, Capability("rmkx"));
  Append(gModes.leave, Capability("cnorm"));
  Append(gModes.leave, Capability("rmcup"));

  const char* noColor = std::getenv("NO_COLOR");
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  writer_.emplace(LoadTerminalCaps(), LoadGlyphs(utf8),
                  !colourAsked_ && noColor != nullptr && *noColor != '\0');
  mono_ = writer_->Monochrome();
  bellBytes_ = Capability("bel");
  if (bellBytes_.empty()) bellBytes_ = Capability("flash");
  reader_ = KeyReader(TerminalKeys());

  InstallHandlers();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &gModes.raw);
  WriteSequence(gModes.enter);
  gModes.armed = 1;
  SetEmergencyRestore(RestoreTerminalNow);
  open_ = true;
  ReadSize();
  StartWatch();
  std::lock_guard<std::mutex> lock(mu_);
  HoldLocked();
  return true;
}

void TerminfoTerminal::ReadSize() {
  winsize ws{};
  int rows = 0, cols = 0;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  } else {
    rows = tigetnum("lines");
    cols = tigetnum("cols");
  }
  std::lock_guard<std::mutex> lock(mu_);
  rows_ = rows;
  cols_ = cols;
}

void TerminfoTerminal::StartWatch() {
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

void TerminfoTerminal::StopWatch() {
  if (watcher_.joinable()) {
    const std::uint64_t one = 1;
    if (write(stopFd_, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) watcher_.detach();
    if (watcher_.joinable()) watcher_.join();
  }
  if (timerFd_ >= 0) close(timerFd_);
  if (stopFd_ >= 0) close(stopFd_);
  timerFd_ = stopFd_ = -1;
}

void TerminfoTerminal::Watch() {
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

void TerminfoTerminal::HoldLocked() {
  if (pending_) return;
  pending_ = true;
  if (timerFd_ < 0) return;
  itimerspec when{};
  when.it_value.tv_nsec = std::chrono::nanoseconds(kHoldLimit).count();
  timerfd_settime(timerFd_, 0, &when, nullptr);
  armed_ = std::chrono::steady_clock::now();
}

void TerminfoTerminal::KeepHolding() {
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

void TerminfoTerminal::SendLocked() {
  if (!pending_ || suspended_ || !writer_) return;
  pending_ = false;
  if (timerFd_ >= 0) {
    const itimerspec off{};
    timerfd_settime(timerFd_, 0, &off, nullptr);
  }
  out_.clear();
  if (TooSmallLocked()) {
    if (!tooSmall_) {
      tooSmall_ = true;
      const std::string message =
          "Dolvane needs a terminal of at least " + std::to_string(kTermCols) + "x" +
          std::to_string(kTermMinRows) + " (now " + std::to_string(cols_) + "x" +
          std::to_string(rows_) + "). Make the window larger, or press Esc, q or Ctrl-C to quit.";
      std::vector<std::string> note = WrapWords(message, cols_);
      if (static_cast<int>(note.size()) > rows_) note.resize(static_cast<std::size_t>(std::max(rows_, 0)));
      writer_->Note(note, out_);
    }
  } else {
    tooSmall_ = false;
    // One row short: the spare row is left out and the rows below it move up one.
    const int spare = rows_ < kTermRows ? spareRow_ : 0;
    if (spare != shownSpare_) {
      shownSpare_ = spare;
      writer_->Forget();  // every row may now stand somewhere else
    }
    writer_->SetRows(spare != 0 ? kTermMinRows : kTermRows);
    for (int r = 0; r < kTermRows; ++r) {
      const int to = ScreenRowOfLocked(r);
      if (to < 0) continue;
      for (int c = 0; c < kTermCols; ++c) {
        const auto from = static_cast<std::size_t>(r * kTermCols + c);
        frame_[static_cast<std::size_t>(to * kTermCols + c)] = overlaid_[from] ? overlay_[from] : image_[from];
      }
    }
    CursorLook look = CursorLook::Hidden;
    const int cursorRow = cursorRow_ >= 1 && cursorRow_ <= kTermRows ? ScreenRowOfLocked(cursorRow_ - 1) + 1 : 0;
    if (cursorSize_ > 0 && cursorRow >= 1 && cursorCol_ >= 1 && cursorCol_ <= kTermCols) {
      // The size counts scan lines up from the bottom of the cell. A terminal has two shapes only:
      // the field editor's insert cursor (3 lines) and anything taller read as a block, 1-2 lines
      // as the normal one.
      look = cursorSize_ >= 3 || cursorSize_ * 2 >= cellHeight_ ? CursorLook::Block
                                                                : CursorLook::Normal;
    }
    writer_->Update(frame_.data(), look, cursorRow, cursorCol_, out_);
  }
  for (; bells_ > 0; --bells_) out_ += bellBytes_;
  WriteFully(STDOUT_FILENO, out_);
}

void TerminfoTerminal::Show(const Cell* image, int cols, int cursorRow, int cursorCol,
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

void TerminfoTerminal::SetSpareRow(int row) {
  std::lock_guard<std::mutex> lock(mu_);
  spareRow_ = row >= 1 && row <= kTermRows ? row : kTermMinRows;
}

int TerminfoTerminal::ScreenRowOfLocked(int row) const {
  if (shownSpare_ == 0) return row;
  const int spare = shownSpare_ - 1;
  if (row == spare) return -1;
  return row < spare ? row : row - 1;
}

void TerminfoTerminal::WriteDirect(int row, int col, std::string_view cp437, std::uint8_t attr) {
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

void TerminfoTerminal::ClearDirect() {
  std::lock_guard<std::mutex> lock(mu_);
  if (overlaid_.none()) return;
  overlaid_.reset();
  HoldLocked();
}

void TerminfoTerminal::Flush() {
  std::lock_guard<std::mutex> lock(mu_);
  SendLocked();
}

void TerminfoTerminal::RepaintAll() {
  ReadSize();
  std::lock_guard<std::mutex> lock(mu_);
  if (writer_) writer_->Forget();
  tooSmall_ = false;
  HoldLocked();
}

void TerminfoTerminal::TakeSignals() {
  if (gResized || gContinued) {
    gResized = 0;
    gContinued = 0;
    RepaintAll();
  }
}

void TerminfoTerminal::Bell() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!open_ || suspended_) return;
  ++bells_;
  HoldLocked();
}

void TerminfoTerminal::Suspend() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!open_ || suspended_) return;
  SendLocked();
  out_.clear();
  writer_->Leave(out_);
  WriteFully(STDOUT_FILENO, out_);
  WriteSequence(gModes.leave);
  // From here until Resume the terminal is cooked: a Ctrl-C typed now is the next program's, and
  // what a fatal signal would restore is already restored.
  HoldInterruptKeys(true);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &gModes.saved);
  gModes.armed = 0;
  suspended_ = true;
}

void TerminfoTerminal::Resume() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!open_ || !suspended_) return;
    // The other program may have changed the modes it found: take the program's own again.
    tcsetattr(STDIN_FILENO, TCSADRAIN, &gModes.raw);
    WriteSequence(gModes.enter);
    gModes.armed = 1;
    suspended_ = false;
  }
  HoldInterruptKeys(false);
  // It may also have seen the window change size; what it left on the screen is repainted.
  gResized = 0;
  RepaintAll();
}

void TerminfoTerminal::WritePlain(std::string_view utf8, bool clear) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!suspended_) return;  // would only scribble over the screen the writer keeps
  }
  std::string out;
  if (clear) out = "\033[H\033[2J";
  out.append(utf8);
  WriteFully(STDOUT_FILENO, out);
}

bool TerminfoTerminal::ReadAvailable() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  if (!(p.revents & POLLIN)) {
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) LoseTerminal();
    return false;
  }
  char buf[1024];
  const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  if (n > 0) {
    reader_.Feed(buf, static_cast<std::size_t>(n));
    return true;
  }
  // The end of the input (a closed pseudo-terminal reads as 0 or EIO).
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) LoseTerminal();
  return false;
}

std::optional<TermInput> TerminfoTerminal::FetchInput() {
  if (!queued_.empty()) {
    const TermInput in = queued_.front();
    queued_.pop_front();
    return in;
  }
  if (lost_ || suspended_) return std::nullopt;
  if (std::optional<TermInput> in = reader_.Next()) return in;
  if (ReadAvailable()) return reader_.Next();
  return std::nullopt;
}

std::optional<TermInput> TerminfoTerminal::AfterEscapeDelay() {
  // The start of a key: its rest comes within the escape delay, or it was meant as it is.
  while (reader_.Incomplete()) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, kEscapeDelayMs) <= 0 || !ReadAvailable()) return reader_.Next(true);
    if (std::optional<TermInput> in = reader_.Next()) return in;
  }
  return std::nullopt;
}

Key TerminfoTerminal::Decode(TermInput in) {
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

void TerminfoTerminal::WaitOn(int fd, int timeoutMs) {
  if (timeoutMs <= 0) return;
  pollfd p{fd, POLLIN, 0};
  poll(&p, fd >= 0 ? 1 : 0, timeoutMs);
}

void TerminfoTerminal::LoseTerminal() {
  if (lost_) return;
  lost_ = true;
  // The terminal has gone away; the program leaves through its hang-up path.
  raise(SIGHUP);
}

Key TerminfoTerminal::ReadKey(int timeoutMs, int wakeFd) {
  if (suspended_ || lost_ || !open_) {
    WaitOn(wakeFd, timeoutMs);
    return {};
  }
  TakeSignals();
  std::optional<TermInput> in = FetchInput();
  if (in) {
    KeepHolding();
  } else {
    // Nothing waiting: the program is about to wait, so the screen goes out now.
    Flush();
    if (reader_.Incomplete()) in = AfterEscapeDelay();
    if (!in) {
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeFd, POLLIN, 0}};
      const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs < 0 ? 0 : timeoutMs);
      if (ready <= 0) {
        TakeSignals();  // a size change cuts the wait short
        return {};
      }
      if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return {};  // only the wake
      in = FetchInput();
      if (!in && reader_.Incomplete()) in = AfterEscapeDelay();
      if (!in) return {};
    }
  }
  const Key key = Decode(*in);
  bool tooSmall = false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    tooSmall = TooSmallLocked();
  }
  if (tooSmall) {
    // The screen cannot be seen: no key may act on it, but the user can still leave.
    if (key == keys::Esc || key == Key::Char('q') || key == Key::Char('Q') || key == Key::Char('\x03'))
      RequestTerminate();
    return {};
  }
  return key;
}

}  // namespace

std::unique_ptr<Terminal> OpenNcursesTerminal(std::string& error, bool colourAsked) {
  auto terminal = std::make_unique<TerminfoTerminal>(colourAsked);
  if (!terminal->Open(error)) return nullptr;
  return terminal;
}
