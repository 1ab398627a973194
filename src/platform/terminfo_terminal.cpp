#include "platform/terminfo_terminal.h"

#include "platform/terminfo_headers.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/frame_pacer.h"
#include "platform/frame_writer.h"
#include "platform/key_decoder.h"
#include "platform/key_reader.h"
#include "platform/signals.h"
#include "platform/terminal_signals.h"
#include "platform/terminfo_caps.h"
#include "platform/shown_text.h"
#include "platform/text_codec.h"

namespace {

// How long the rest of a key's sequence may take to arrive after its first bytes.
constexpr int kEscapeDelayMs = 25;
// A paste whose bytes stop this long without its end marker (a cut connection) ends as if closed.
constexpr int kPasteStallMs = 500;
// Mouse reports of button presses and the wheel (1000), in the form that has no limit on the
// column (1006).
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1000l";

bool HasCapability(const char* name) {
  char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<char*>(-1) && *s != '\0';
}

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<char*>(-1) ? std::string() : WithoutPadding(s);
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
    // ESC [ 1 ~ and ESC [ 4 ~ are Home and End on every terminal (a vt220 description calls
    // them Find and Select), as ESC [ 7 ~ and ESC [ 8 ~ are where nothing else claims them.
    if (sequence == "\x1b[1~") code = KEY_HOME;
    if (sequence == "\x1b[4~") code = KEY_END;
    if (code == 0 && sequence == "\x1b[7~") code = KEY_HOME;
    if (code == 0 && sequence == "\x1b[8~") code = KEY_END;
    keys.emplace_back(sequence, code);
  }
  return keys;
}

// Bytes beyond ASCII as the locale's character set has them: UTF-8 and the other multibyte sets
// through the C library, a single-byte set (ISO-8859-1, -15, KOI8-R ...) through the same iconv
// conversion as imported files, and none at all under C/POSIX.
KeyCharset LocaleCharset() {
  KeyCharset charset;
  const char* codeset = nl_langinfo(CODESET);
  const std::string name = codeset != nullptr ? codeset : "";
  if (name == "UTF-8" || MB_CUR_MAX > 1) return charset;
  if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII") {
    charset.kind = KeyCharset::Kind::Ascii;
    return charset;
  }
  charset.kind = KeyCharset::Kind::SingleByte;
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string utf8;
    if (!ConvertToUtf8(std::string(1, static_cast<char>(b)), name, utf8) || utf8.empty()) continue;
    std::size_t at = 0;
    const char32_t u = NextUtf8(utf8, at);
    if (at == utf8.size() && u != 0xFFFD) charset.upper[static_cast<std::size_t>(b - 0x80)] = u;
  }
  return charset;
}

// The terminal on its terminfo description in raw mode. The screen goes out through a FramePacer;
// keys are read by a KeyReader.
class TerminfoTerminal final : public Terminal {
 public:
  explicit TerminfoTerminal(bool colourAsked)
      : colourAsked_(colourAsked), reader_(KeyReader::KeyTable{}) {}
  ~TerminfoTerminal() override;
  TerminfoTerminal(const TerminfoTerminal&) = delete;
  TerminfoTerminal& operator=(const TerminfoTerminal&) = delete;
  bool Open(std::string& error);

  void Show(const Cell* image, int cols, int cursorRow, int cursorCol, int cursorSize,
            int cellHeight) override {
    pacer_->Show(image, cols, cursorRow, cursorCol, cursorSize, cellHeight);
  }
  void SetSpareRow(int row) override { pacer_->SetSpareRow(row); }
  void WriteDirect(int row, int col, std::string_view cp437, std::uint8_t attr) override {
    pacer_->WriteDirect(row, col, cp437, attr);
  }
  void ClearDirect() override { pacer_->ClearDirect(); }
  void Flush() override { pacer_->Send(); }
  Key ReadKey(int timeoutMs, std::span<WatchedFd> watched) override;
  void Bell() override {
    if (open_) pacer_->Bell();
  }
  void Suspend() override;
  void Resume() override;
  void WritePlain(std::string_view utf8, bool clear) override;
  bool Monochrome() const override { return mono_; }
  std::vector<Key> TakePaste() override { return std::exchange(paste_, {}); }
  void SetMouse(bool on) override;
  bool PauseUntilEsc(int ms) override;

 private:
  void SetModes();     // what entering and leaving the program's modes send, for its mouse
  void RepaintAll();   // the terminal's contents are unknown
  void TakeSignals();  // a size change or a stop since the last look
  void Size(int& rows, int& cols) const;

  bool ReadAvailable();                   // what has arrived, without waiting
  std::optional<TermInput> FetchInput();  // queued input first, then what has arrived
  std::optional<TermInput> AfterEscapeDelay();
  Key Decode(TermInput in);
  // The key as the program gets it: a mouse press on its image row, or nothing (the mouse off,
  // outside the image); a paste with its text taken; nothing while the screen cannot be seen.
  Key ForProgram(Key key);
  std::vector<Key> PasteKeys();  // the reader's last paste as the keys that type it
  void LoseTerminal();
  // One wait on the keyboard (when `keyboard`) and the watched descriptors; marks those ready and
  // says whether the keyboard has something.
  bool Wait(std::span<WatchedFd> watched, bool keyboard, int timeoutMs);

  const bool colourAsked_;
  TERMINAL* description_ = nullptr;
  bool open_ = false;
  bool mono_ = false;
  bool lost_ = false;
  bool suspended_ = false;
  KeyReader reader_;
  std::deque<TermInput> queued_;
  std::optional<FramePacer> pacer_;
  std::vector<pollfd> pollSet_;
  termios saved_{}, raw_{};
  std::string enter_, leave_;  // without the mouse
  bool mouse_ = false;
  std::vector<Key> paste_;  // the text of the last Key::Paste given out
  // Keys read during a pause that only an Esc ends, for the next reads.
  struct Ahead {
    Key key;
    std::vector<Key> paste;
  };
  std::deque<Ahead> ahead_;
};

TerminfoTerminal::~TerminfoTerminal() {
  if (open_) {
    if (!suspended_) {
      pacer_->Close();
      LeaveProgramModes();
    }
    RemoveTerminalHandlers();
  }
  pacer_.reset();  // its watch ends before the description goes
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
    error = "unknown terminal type \"" + Shown(term) + "\"";
    return false;
  }
  description_ = cur_term;
  if (!HasCapability("cup")) {
    error = "terminal type \"" + Shown(term) + "\" cannot position the cursor";
    return false;
  }

  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) {
    error = "cannot read the terminal's modes";
    return false;
  }
  // Raw: every key as it is typed, no echo, no signals from keys, no line-end translation.
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | ISTRIP);
  raw.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  saved_ = saved;
  raw_ = raw;
  // Bracketed paste where the description says the terminal has it: a paste then comes marked, so
  // that it is never taken for typed command keys.
  enter_ = Capability("smcup") + Capability("enacs") + Capability("smkx") + Capability("BE");
  leave_ = Capability("BD") + Capability("sgr0") + Capability("op") + Capability("rmkx") +
           Capability("cnorm") + Capability("rmcup");
  SetModes();

  const char* noColor = std::getenv("NO_COLOR");
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  std::string bellBytes = Capability("bel");
  if (bellBytes.empty()) bellBytes = Capability("flash");
  pacer_.emplace(LoadTerminalCaps(), LoadGlyphs(utf8), !colourAsked_ && noColor != nullptr && *noColor != '\0',
                 bellBytes, STDOUT_FILENO);
  mono_ = pacer_->Monochrome();
  reader_ = KeyReader(TerminalKeys(), LocaleCharset());

  InstallTerminalHandlers();
  EnterProgramModes();
  open_ = true;
  int rows = 0, cols = 0;
  Size(rows, cols);
  pacer_->SetSize(rows, cols);
  pacer_->StartWatch();
  return true;
}

void TerminfoTerminal::SetModes() {
  SetTerminalModes(saved_, raw_, enter_ + (mouse_ ? kMouseOn : ""),
                   (mouse_ ? kMouseOff : "") + leave_);
}

void TerminfoTerminal::SetMouse(bool on) {
  if (on == mouse_) return;
  mouse_ = on;
  SetModes();
  if (open_ && !suspended_) WriteFully(STDOUT_FILENO, on ? kMouseOn : kMouseOff);
}

std::vector<Key> TerminfoTerminal::PasteKeys() {
  std::vector<Key> typed;
  for (const char32_t c : reader_.TakePaste()) {
    if (c == '\t') {
      typed.push_back(Key::Char(' '));
      continue;
    }
    if (c < 0x20 || c == 0x7F) continue;  // never an editing or control key
    const Key key = DecodeTerminalKey(TermInput{false, static_cast<std::uint32_t>(c)});
    if (key.IsChar() || key.IsUnicode()) typed.push_back(key);
  }
  return typed;
}

void TerminfoTerminal::Size(int& rows, int& cols) const {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  } else {
    rows = tigetnum("lines");
    cols = tigetnum("cols");
  }
}

void TerminfoTerminal::RepaintAll() {
  int rows = 0, cols = 0;
  Size(rows, cols);
  pacer_->Repaint(rows, cols);
}

void TerminfoTerminal::TakeSignals() {
  if (TakeTerminalChange()) RepaintAll();
}

void TerminfoTerminal::Suspend() {
  if (!open_ || suspended_) return;
  pacer_->Suspend();
  // From here until Resume the terminal is cooked: a Ctrl-C typed now is the next program's, and
  // what a fatal signal would restore is already restored.
  HoldInterruptKeys(true);
  LeaveProgramModes();
  suspended_ = true;
}

void TerminfoTerminal::Resume() {
  if (!open_ || !suspended_) return;
  // The other program may have changed the modes it found: take the program's own again.
  EnterProgramModes();
  suspended_ = false;
  pacer_->Resume();
  HoldInterruptKeys(false);
  // It may also have seen the window change size; what it left on the screen is repainted.
  ForgetSizeChange();
  RepaintAll();
}

void TerminfoTerminal::WritePlain(std::string_view utf8, bool clear) {
  if (!suspended_) return;  // would only scribble over the screen the pacer keeps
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
  char buf[4096];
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
    const int wait = reader_.InPaste() ? kPasteStallMs : kEscapeDelayMs;
    if (poll(&p, 1, wait) <= 0 || !ReadAvailable()) return reader_.Next(true);
    if (std::optional<TermInput> in = reader_.Next()) return in;
  }
  return std::nullopt;
}

Key TerminfoTerminal::Decode(TermInput in) {
  if (in.isKeyCode || in.event != TermInput::Event::None || in.value != 27) return DecodeTerminalKey(in);
  // An Escape with more input right behind it starts a sequence the terminal description did
  // not name: decoded when it is a common cursor or function key, else dropped whole.
  std::vector<TermInput> following;
  while (following.size() < 32) {
    std::optional<TermInput> next = FetchInput();
    if (!next) break;
    following.push_back(*next);
    if (next->event != TermInput::Event::None) break;  // a paste's text is held until it is read
  }
  const EscapeSequence seq = DecodeEscapeSequence(following);
  for (std::size_t i = following.size(); i > seq.length; --i) queued_.push_front(following[i - 1]);
  return seq.length == 0 ? keys::Esc : seq.key;
}

bool TerminfoTerminal::Wait(std::span<WatchedFd> watched, bool keyboard, int timeoutMs) {
  pollSet_.clear();
  if (keyboard) pollSet_.push_back({STDIN_FILENO, POLLIN, 0});
  for (const WatchedFd& w : watched) pollSet_.push_back({w.fd, POLLIN, 0});  // fd < 0: skipped
  if (pollSet_.empty() && timeoutMs <= 0) return false;
  if (poll(pollSet_.data(), pollSet_.size(), timeoutMs < 0 ? 0 : timeoutMs) <= 0) return false;
  constexpr short kInput = POLLIN | POLLHUP | POLLERR | POLLNVAL;
  std::size_t at = 0;
  const bool typed = keyboard && (pollSet_[at++].revents & kInput) != 0;
  for (WatchedFd& w : watched) w.ready = (pollSet_[at++].revents & kInput) != 0;  // -1: never
  return typed;
}

void TerminfoTerminal::LoseTerminal() {
  if (lost_) return;
  lost_ = true;
  // The terminal has gone away; the program leaves through its hang-up path.
  raise(SIGHUP);
}

Key TerminfoTerminal::ReadKey(int timeoutMs, std::span<WatchedFd> watched) {
  for (WatchedFd& w : watched) w.ready = false;
  if (suspended_ || lost_ || !open_) {
    if (timeoutMs > 0) Wait(watched, false, timeoutMs);
    return {};
  }
  TakeSignals();
  if (!ahead_.empty()) {
    const Key key = ahead_.front().key;
    if (key.IsPaste()) paste_ = std::move(ahead_.front().paste);
    ahead_.pop_front();
    return key;
  }
  std::optional<TermInput> in = FetchInput();
  if (in) {
    pacer_->KeepHolding();
  } else {
    // Nothing waiting: the program is about to wait, so the screen goes out now.
    Flush();
    if (reader_.Incomplete()) in = AfterEscapeDelay();
    if (!in) {
      if (!Wait(watched, true, timeoutMs)) {
        TakeSignals();  // a size change cuts the wait short
        return {};
      }
      in = FetchInput();
      if (!in && reader_.Incomplete()) in = AfterEscapeDelay();
      if (!in) return {};
    }
  }
  return ForProgram(Decode(*in));
}

Key TerminfoTerminal::ForProgram(Key key) {
  if (key.IsMouse()) {
    // Only on the image's cells, and only while the mouse is on.
    const int row = pacer_->ImageRowOf(key.MouseRow());
    key = mouse_ && row != 0 ? Key::Mouse(key.Button(), row, key.MouseCol()) : Key();
  }
  if (key.IsPaste()) paste_ = PasteKeys();
  if (pacer_->TooSmall()) {
    // The screen cannot be seen: no key may act on it, but the user can still leave.
    if (key == keys::Esc || key == Key::Char('q') || key == Key::Char('Q') || key == Key::Char('\x03'))
      RequestTerminate();
    return {};
  }
  return key;
}

bool TerminfoTerminal::PauseUntilEsc(int ms) {
  if (suspended_ || lost_ || !open_) {
    poll(nullptr, 0, ms);
    return false;
  }
  Flush();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    TakeSignals();
    // What has been typed: an Esc ends the pause, the rest waits for the program's next reads.
    for (;;) {
      std::optional<TermInput> in = FetchInput();
      if (!in && reader_.Incomplete()) in = AfterEscapeDelay();
      if (!in) break;
      const Key key = ForProgram(Decode(*in));
      if (key == keys::Esc) return true;
      if (!key.IsNone()) ahead_.push_back({key, key.IsPaste() ? std::move(paste_) : std::vector<Key>{}});
    }
    Flush();  // a bell, a repaint after a size change
    if (TerminateSignalled() || lost_) return false;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
}

}  // namespace

std::unique_ptr<Terminal> OpenTerminfoTerminal(std::string& error, bool colourAsked) {
  auto terminal = std::make_unique<TerminfoTerminal>(colourAsked);
  if (!terminal->Open(error)) return nullptr;
  return terminal;
}
