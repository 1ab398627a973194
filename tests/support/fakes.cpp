/*
 * Lets a scenario run without real waiting: the terminal's waits and pauses move a FakeClock, and
 * serial bytes and background programs fall due by a clock of the same kind. Tests queue steps in
 * the terminal's script; ReadKey takes them from the front, runs callbacks on the way and throws
 * ScriptDone once none is left. The screen is an image with an overlay on top, and the reading
 * functions see the two together. The file fake checks its failure switches first and otherwise
 * does the real disk work.
 */
#include "support/fakes.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/cp437.h"
#include "platform/text_codec.h"

namespace {

int TwoDigits(const std::string& s, size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

}  // namespace

FakeClock::FakeClock(const std::string& hhmmss, const std::string& mmddyyyy) { Set(hhmmss, mmddyyyy); }

// Digits are read at fixed places, so both texts need leading zeros; the separators are not looked
// at. "09:00:00" gives 32,400,000 ms.
void FakeClock::Set(const std::string& hhmmss, const std::string& mmddyyyy) {
  ms_ = (TwoDigits(hhmmss, 0) * 3600 + TwoDigits(hhmmss, 3) * 60 + TwoDigits(hhmmss, 6)) * 1000.0;
  month_ = TwoDigits(mmddyyyy, 0);
  day_ = TwoDigits(mmddyyyy, 3);
  year_ = std::stoi(mmddyyyy.substr(6, 4));
}

// A zero or negative step is ignored, so virtual time cannot run backwards here.
void FakeClock::Advance(double ms) {
  if (ms > 0) ms_ += ms;
}

// ms_ keeps growing past midnight, so the day is taken off here: 90,000,000 ms reads as 3600 s.
double FakeClock::SecondsSinceMidnight() { return std::fmod(ms_, 86400000.0) / 1000.0; }

std::int64_t FakeClock::UnixSeconds() {
  using namespace std::chrono;
  const sys_days start{year{year_} / month{static_cast<unsigned>(month_)} /
                       day{static_cast<unsigned>(day_)}};
  // ms_ still holds the days gone by, so adding it whole to the start date needs no separate day
  // count.
  return duration_cast<seconds>(start.time_since_epoch()).count() +
         static_cast<std::int64_t>(std::floor(ms_ / 1000.0));
}

std::string FakeClock::TimeText() {
  const auto s = static_cast<int>(SecondsSinceMidnight()) % 86400;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60);
  return buf;
}

std::string FakeClock::DateText() {
  using namespace std::chrono;
  // Whole days in ms_ move the date on: 90,000,000 ms is one day, so 01-15-1994 reads 01-16-1994.
  // Adding them to sys_days carries over month and year ends.
  const auto days = static_cast<int>(std::floor(ms_ / 86400000.0));
  const year_month_day ymd{sys_days{year{year_} / month{static_cast<unsigned>(month_)} /
                                    day{static_cast<unsigned>(day_)}} +
                           std::chrono::days{days}};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u-%02u-%04d", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
  return buf;
}

FakeTerminal& FakeTerminal::Press(::Key key) {
  script_.push_back({Step::KeyStep, key, 0, {}});
  return *this;
}

FakeTerminal& FakeTerminal::Type(const std::string& text) {
  for (char c : text) Press(::Key::Char(c));
  return *this;
}

FakeTerminal& FakeTerminal::TypeUtf8(const std::string& utf8) {
  size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t u = NextUtf8(utf8, pos);
    Press(u < 0x80 ? ::Key::Char(static_cast<char>(u)) : ::Key::Unicode(u));
  }
  return *this;
}

FakeTerminal& FakeTerminal::Ext(int scanCode) { return Press(::Key::Extended(scanCode)); }

// The text waits in pastes_ while only a Paste key enters the script; ReadKey pairs the two by
// order. A tab becomes a space, and the other control characters, DEL and 0x80-0x9F are dropped.
FakeTerminal& FakeTerminal::Paste(const std::string& firstLine) {
  std::vector<::Key> typed;
  size_t pos = 0;
  while (pos < firstLine.size()) {
    const char32_t u = NextUtf8(firstLine, pos);
    if (u == '\t') typed.push_back(::Key::Char(' '));
    else if (u >= 0x20 && u < 0x7F) typed.push_back(::Key::Char(static_cast<char>(u)));
    else if (u >= 0xA0) typed.push_back(::Key::Unicode(u));
  }
  pastes_.push_back(std::move(typed));
  return Press(::Key::Paste());
}

bool FakeTerminal::PauseUntilEsc(int ms) {
  ++flushCount;
  showsAtFlush = showCount;
  // Only the very next step counts: a callback or a wait queued before the Esc makes the pause run
  // its full length.
  if (!script_.empty() && script_.front().kind == Step::KeyStep && script_.front().key == keys::Esc) {
    script_.pop_front();
    return true;
  }
  // SleepMs rather than Advance, so that the clock's onSleep sees the pause.
  clock_.SleepMs(ms);
  return false;
}

FakeTerminal& FakeTerminal::Wait(double ms) {
  script_.push_back({Step::WaitStep, {}, ms, {}});
  return *this;
}

FakeTerminal& FakeTerminal::Input(int fd) {
  // The descriptor travels in the step's ms field; ReadKey casts it back.
  script_.push_back({Step::InputStep, {}, static_cast<double>(fd), {}});
  return *this;
}

FakeTerminal& FakeTerminal::Then(std::function<void()> fn) {
  script_.push_back({Step::Callback, {}, 0, std::move(fn)});
  return *this;
}

::Key FakeTerminal::ReadKey(int timeoutMs, std::span<WatchedFd> watched) {
  for (WatchedFd& w : watched) w.ready = false;
  for (;;) {
    if (script_.empty()) throw ScriptDone{};
    Step& s = script_.front();
    if (s.kind == Step::Callback) {
      // The step is taken off the script before its function runs: a function that reads a key
      // itself would otherwise start this same step again.
      auto fn = std::move(s.fn);
      script_.pop_front();
      fn();
      continue;
    }
    if (s.kind == Step::KeyStep) {
      const ::Key k = s.key;
      script_.pop_front();
      if (k.IsPaste() && !pastes_.empty()) {
        pasted_ = std::move(pastes_.front());
        pastes_.pop_front();
      }
      return k;
    }
    if (s.kind == Step::InputStep) {
      const int fd = static_cast<int>(s.ms);
      script_.pop_front();
      // An unwatched descriptor marks nothing ready, yet the step is used up and the call returns
      // without a key.
      for (WatchedFd& w : watched) w.ready = w.ready || w.fd == fd;
      return {};
    }
    // A wait may span several calls: with a wait of 1500 and a timeout of 1000, the first call
    // moves the clock 1000 and leaves 500, and the second uses those up and drops the step.
    const double step = std::min<double>(timeoutMs, s.ms);
    clock_.Advance(step);
    s.ms -= step;
    if (s.ms <= 0) script_.pop_front();
    return {};
  }
}

void FakeTerminal::Show(const Cell* image, int cols, int row, int col, int size, int) {
  ++showCount;
  // cols is the image's row stride; a wider image is cut at the screen's edge, and with a narrower
  // one the cells beyond it keep what they had.
  for (int r = 0; r < kTermRows; ++r)
    for (int c = 0; c < kTermCols && c < cols; ++c) image_[r][c] = image[r * cols + c];
  cursorRow = row;
  cursorCol = col;
  cursorSize = size;
  // Last, so that the callback finds the new image, cursor and count in place.
  if (onShow) onShow();
}

// Row and column are 1-based. These cells cover the image, through later Show calls too, until
// ClearDirect; whatever falls outside the screen is dropped.
void FakeTerminal::WriteDirect(int row, int col, std::string_view text, std::uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = col - 1 + static_cast<int>(i);
    if (row < 1 || row > kTermRows || c < 0 || c >= kTermCols) continue;
    overlay_[row - 1][c] = Cell{static_cast<std::uint8_t>(text[i]), attr};
  }
}

void FakeTerminal::ClearDirect() {
  for (auto& r : overlay_)
    for (auto& c : r) c.reset();
}

void FakeTerminal::WritePlain(std::string_view utf8, bool clear) {
  if (clear) plainOutput.clear();
  plainOutput += utf8;
}

// Positions are 1-based and unchecked, so the caller must stay on the screen.
std::uint8_t FakeTerminal::Char(int row, int col) const {
  const auto& o = overlay_[row - 1][col - 1];
  return o ? o->ch : image_[row - 1][col - 1].ch;
}

std::uint8_t FakeTerminal::Attr(int row, int col) const {
  const auto& o = overlay_[row - 1][col - 1];
  return o ? o->attr : image_[row - 1][col - 1].attr;
}

std::string FakeTerminal::Row(int row) const { return Text(row, 1, kTermCols); }

// Stops at the right edge, so the result can be shorter than len.
std::string FakeTerminal::Text(int row, int col, int len) const {
  std::string s;
  for (int c = col; c < col + len && c <= kTermCols; ++c) s += static_cast<char>(Char(row, c));
  return s;
}

std::string FakeTerminal::Dump() const {
  std::string s;
  for (int r = 1; r <= kTermRows; ++r) s += Cp437ToUtf8(Row(r)) + '\n';
  return s;
}

std::vector<Cell> CellsAboveClockLine(const FakeTerminal& t) {
  std::vector<Cell> cells;
  // Stopping short of kTermRows leaves the last row, the clock line, out.
  for (int r = 1; r < kTermRows; ++r)
    for (int c = 1; c <= kTermCols; ++c) cells.push_back({t.Char(r, c), t.Attr(r, c)});
  return cells;
}

// Rows are searched one at a time, in cp437 bytes: a text that runs over a row's end is not found.
bool FakeTerminal::Contains(const std::string& text) const {
  for (int r = 1; r <= kTermRows; ++r)
    if (Row(r).find(text) != std::string::npos) return true;
  return false;
}

void FakeSerial::Reply(const std::string& bytes, double afterMs) {
  // The bytes of one reply share a due time, counted from now. HasChar looks only at the front of
  // the queue, so a later reply with a shorter delay still waits behind an earlier one.
  for (char c : bytes) incoming_.push_back({clock_.NowMs() + afterMs, c});
}

std::string FakeSerial::AllWritten() const {
  std::string s;
  for (const auto& w : writes) s += w.bytes;
  return s;
}

bool FakeSerial::Open(int port, long speed) {
  ++opens;
  lastPort = port;
  lastSpeed = speed;
  if (failOpen) return false;
  open_ = true;
  return true;
}

bool FakeSerial::Write(std::string_view bytes) {
  if (!open_) return false;
  const int n = static_cast<int>(writes.size());
  // n counts the writes that succeeded, so a failure does not raise it and the following writes
  // fail too: with 2, two writes pass.
  if (failWriteAfter >= 0 && n >= failWriteAfter) return false;
  writes.push_back({clock_.NowMs(), std::string(bytes)});
  return true;
}

bool FakeSerial::HasChar() {
  return open_ && !incoming_.empty() && incoming_.front().first <= clock_.NowMs();
}

int FakeSerial::ReadChar() {
  if (!HasChar()) return -1;
  const char c = incoming_.front().second;
  incoming_.pop_front();
  // The cast keeps byte 0xFF as 255, apart from the -1 that means no character.
  return static_cast<unsigned char>(c);
}

void FakeSerial::Close() {
  if (open_) ++closes;
  open_ = false;
}

bool FakePrinter::Write(std::string_view bytes) {
  // Failed writes count as well, so failWriteAt hits one write and the next goes through.
  const int n = writes++;
  if (failing || n == failWriteAt) return false;
  for (char c : bytes) {
    output += c;
    if (c == '\r') output += '\n';
  }
  return true;
}

int FakeProcessRunner::Run(const std::vector<std::string>& argv) {
  runs.push_back(argv);
  // The run is recorded before the callback, and exitStatus is read after it, so the callback can
  // choose the status for this run.
  if (onRun) onRun(argv);
  return exitStatus;
}

std::string FakeProcessRunner::Find(const std::string& program) {
  if (!installed.count(program)) return "";
  // A name with a slash comes back as it is; "less" becomes "/usr/bin/less".
  return program.find('/') != std::string::npos ? program : "/usr/bin/" + program;
}

std::unique_ptr<BackgroundProcess> FakeProcessRunner::Start(const std::vector<std::string>& argv,
                                                            std::string& error) {
  // A start is recorded even if it then fails for want of a queued program.
  starts.push_back(argv);
  if (background.empty()) {
    error = startError;
    return nullptr;
  }
  std::unique_ptr<BackgroundProcess> p = std::move(background.front());
  background.pop_front();
  return p;
}

bool FakeBackgroundProcess::WaitExit(int ms) {
  if (ExitStatus()) return true;
  // The clock moves the whole ms even when the program ends sooner: one due to end in 100 ms,
  // waited on for 500, leaves it 500 later.
  clock_.Advance(ms);
  return ExitStatus().has_value();
}

std::string FakeBackgroundProcess::ReadOutput() {
  std::string out;
  while (!output_.empty() && output_.front().first <= Elapsed()) {
    out += output_.front().second;
    output_.pop_front();
  }
  return out;
}

std::optional<int> FakeBackgroundProcess::ExitStatus() {
  // A stopped program reports 143, the shell's form for signal 15, whatever status it was given.
  if (killed_) return 128 + 15;
  if (endsAtMs_ >= 0 && Elapsed() >= endsAtMs_) return status_;
  return std::nullopt;
}

void FakeBackgroundProcess::Stop() {
  // A program that has already ended keeps its own status, and *stopped stays untouched.
  if (ExitStatus()) return;
  killed_ = true;
  if (stopped) *stopped = true;
}

namespace {

FileFailure Injected() { return {false, "injected failure"}; }

}  // namespace

std::optional<std::string> FaultyFiles::ReadAll(const std::string& name) {
  // Forgets an earlier injected failure, so that LastFailure speaks of this call; the other
  // operations do the same.
  injected_.reset();
  if (failReads) {
    injected_ = Injected();
    return std::nullopt;
  }
  return DiskFiles::ReadAll(name);
}

std::optional<std::string> FaultyFiles::ReadHead(const std::string& name, size_t maxBytes) {
  injected_.reset();
  if (failReads) {
    injected_ = Injected();
    return std::nullopt;
  }
  return DiskFiles::ReadHead(name, maxBytes);
}

bool FaultyFiles::WriteAtomic(const std::string& name, const FileContent& data, const WriteOptions& options) {
  ++atomicWrites;
  ++writesOf[name];
  injected_.reset();
  // Runs before the switches are read, so a callback can make this very write fail.
  if (onWrite) onWrite(name);
  if (failWrites) {
    injected_ = Injected();
    return false;
  }
  if (refuseNewFiles) {
    injected_ = FileFailure{false, "cannot create a temporary file: Permission denied", EACCES, Exists(name)};
    return false;
  }
  return DiskFiles::WriteAtomic(name, data, options);
}

bool FaultyFiles::WriteInPlace(const std::string& name, const FileContent& data) {
  ++inPlaceWrites;
  ++writesOf[name];
  injected_.reset();
  // refuseNewFiles plays no part here: rewriting a file in place needs no new one.
  if (failWrites) {
    injected_ = Injected();
    return false;
  }
  return DiskFiles::WriteInPlace(name, data);
}

bool FaultyFiles::LinkAs(const std::string& name, const std::string& alias, bool replace) {
  injected_.reset();
  if (failWrites || refuseNewFiles) {
    injected_ = failWrites ? Injected() : FileFailure{false, "Permission denied", EACCES};
    return false;
  }
  return DiskFiles::LinkAs(name, alias, replace);
}

bool FaultyFiles::Append(const std::string& name, std::string_view data) {
  ++appends;
  injected_.reset();
  if (failAppends) {
    injected_ = Injected();
    return false;
  }
  return DiskFiles::Append(name, data);
}

// An injected failure hides the disk's own, which shows again once an operation has reset
// injected_.
FileFailure FaultyFiles::LastFailure() const { return injected_ ? *injected_ : DiskFiles::LastFailure(); }
