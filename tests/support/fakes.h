#pragma once
// Fakes of the platform for tests: a terminal with scripted keys and a readable screen, a clock in
// virtual time, a serial port, a printer, a process runner, and files with injectable failures.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/process.h"
#include "platform/serial.h"
#include "platform/terminal.h"

// Thrown by FakeTerminal::ReadKey when the script has run out: ends the scenario.
struct ScriptDone {};

class FakeClock : public Clock {
 public:
  // Virtual time starts at `hhmmss` on `mmddyyyy`.
  explicit FakeClock(const std::string& hhmmss = "09:00:00", const std::string& mmddyyyy = "01-15-1994");
  void Set(const std::string& hhmmss, const std::string& mmddyyyy);
  std::string TimeText() override;
  std::string DateText() override;
  double SecondsSinceMidnight() override;
  // The fake machine keeps UTC: its instant is the UTC reading of its date and time.
  std::int64_t UnixSeconds() override;
  void SleepMs(int ms) override {
    if (onSleep) onSleep(ms);
    Advance(ms);
  }
  // Called at every sleep before time moves on: look at the screen during a pause.
  std::function<void(int)> onSleep;
  void Advance(double ms);
  double NowMs() const { return ms_; }  // since midnight of the start day (grows past a day)

 private:
  double ms_ = 0;   // virtual milliseconds since midnight of day 0
  int year_ = 1994, month_ = 1, day_ = 15;
};

class FakeTerminal : public Terminal {
 public:
  explicit FakeTerminal(FakeClock& clock) : clock_(clock) {}

  // --- the script ---
  FakeTerminal& Press(::Key key);               // one key
  FakeTerminal& Type(const std::string& text); // each character as a key
  // UTF-8 as a terminal delivers it: ASCII as characters, the rest as the characters they are.
  FakeTerminal& TypeUtf8(const std::string& utf8);
  FakeTerminal& Ext(int scanCode);             // an extended key
  // A paste that the terminal marks as one (bracketed paste): Key::Paste, whose text is the keys
  // that type `firstLine` (UTF-8) as the real terminal gives them.
  FakeTerminal& Paste(const std::string& firstLine);
  FakeTerminal& Wait(double ms);               // no key for this long (virtual time)
  // The wait ends with input on the watched descriptor `fd` (no key), when it is watched.
  FakeTerminal& Input(int fd);
  // Runs `fn` when the script reaches this point (inspect the screen mid-scenario).
  FakeTerminal& Then(std::function<void()> fn);
  bool ScriptEmpty() const { return script_.empty(); }

  // --- the screen as last shown (image plus the clock-line overlay) ---
  std::string Row(int row) const;                    // 80 cp437 bytes, row 1-25
  std::string Text(int row, int col, int len) const; // part of a row, 1-based
  std::uint8_t Attr(int row, int col) const;
  std::uint8_t Char(int row, int col) const;
  std::string Dump() const;  // all 25 rows as UTF-8, for failure messages
  bool Contains(const std::string& text) const;  // anywhere on the screen
  int cursorRow = 0, cursorCol = 0, cursorSize = 0;
  int showCount = 0, bellCount = 0;
  int flushCount = 0;    // explicit Flush calls (before pauses)
  int showsAtFlush = 0;  // showCount at the last of them
  bool suspended = false;
  std::string plainOutput;
  bool monochrome = false;
  // Called after every image shown: catches what is up only for a moment.
  std::function<void()> onShow;

  // Terminal
  void Show(const Cell* image, int cols, int cursorRow, int cursorCol, int cursorSize,
            int cellHeight) override;
  void WriteDirect(int row, int col, std::string_view cp437, std::uint8_t attr) override;
  void ClearDirect() override;
  void Flush() override {
    ++flushCount;
    showsAtFlush = showCount;
  }
  ::Key ReadKey(int timeoutMs, std::span<WatchedFd> watched) override;
  void Bell() override { ++bellCount; }
  // An Esc that is the script's next step ends the pause at once and is used up; anything else
  // waits for the whole pause, in virtual time, as a plain pause does.
  bool PauseUntilEsc(int ms) override;
  std::vector<::Key> TakePaste() override { return std::exchange(pasted_, {}); }
  void SetMouse(bool on) override { mouse = on; }
  bool mouse = false;
  void Suspend() override { suspended = true; }
  void Resume() override { suspended = false; }
  void WritePlain(std::string_view utf8, bool clear) override;
  bool Monochrome() const override { return monochrome; }

 private:
  struct Step {
    enum Kind { KeyStep, WaitStep, Callback, InputStep } kind;
    ::Key key;
    double ms = 0;  // WaitStep: how long; InputStep: the descriptor
    std::function<void()> fn;
  };
  FakeClock& clock_;
  std::deque<Step> script_;
  std::deque<std::vector<::Key>> pastes_;  // the texts of the scripted pastes, in order
  std::vector<::Key> pasted_;
  Cell image_[kTermRows][kTermCols]{};
  std::optional<Cell> overlay_[kTermRows][kTermCols]{};
};

// Characters and colours of rows 1-24: the screen but the clock line, which ticks on its own.
std::vector<Cell> CellsAboveClockLine(const FakeTerminal& t);

class FakeSerial : public SerialPort {
 public:
  explicit FakeSerial(FakeClock& clock) : clock_(clock) {}
  struct Sent {
    double atMs;
    std::string bytes;
  };
  // --- behaviour ---
  bool failOpen = false;
  int failWriteAfter = -1;  // the n-th write (0-based) fails, -1 never
  std::string failure;      // what Failure() tells
  // Bytes the "modem" sends, each available from a virtual time on.
  void Reply(const std::string& bytes, double afterMs = 0);
  // --- record ---
  std::vector<Sent> writes;
  int opens = 0, closes = 0;
  long lastSpeed = 0;
  int lastPort = 0;
  int waitFd = -1;  // the descriptor offered while open, as a real port offers one to wait on
  bool lineDown = false;  // the device is gone: nothing more comes
  bool LineDown() const override { return open_ && lineDown; }
  std::string AllWritten() const;

  bool Open(int port, long speed) override;
  bool Write(std::string_view bytes) override;
  bool HasChar() override;
  int ReadChar() override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  int WaitFd() const override { return open_ && !lineDown ? waitFd : -1; }
  std::string Failure() const override { return failure; }

 private:
  FakeClock& clock_;
  bool open_ = false;
  std::deque<std::pair<double, char>> incoming_;
};

class FakePrinter : public Printer {
 public:
  std::string output;      // what reached the paper (CR already turned into CR LF)
  bool failing = false;    // every write fails while set
  int failWriteAt = -1;    // only the n-th write (0-based) fails
  int writes = 0, finishes = 0;
  bool Write(std::string_view bytes) override;
  bool Finish() override {
    ++finishes;
    return !failing;
  }
};

class FakeProcessRunner : public ProcessRunner {
 public:
  std::set<std::string> installed = {"less"};  // programs Find knows
  std::vector<std::vector<std::string>> runs;
  int exitStatus = 0;
  std::function<void(const std::vector<std::string>&)> onRun;
  int Run(const std::vector<std::string>& argv) override;
  std::string Find(const std::string& program) override;
  // Background programs: each start takes the next of `background` (a failed start when there is
  // none left, with `startError`).
  std::vector<std::vector<std::string>> starts;
  std::deque<std::unique_ptr<BackgroundProcess>> background;
  std::string startError = "No such file or directory";
  std::unique_ptr<BackgroundProcess> Start(const std::vector<std::string>& argv,
                                           std::string& error) override;
};

// A background program in virtual time: it prints each output at its time and ends at `endsAtMs`
// with `status` (never, when negative).
class FakeBackgroundProcess : public BackgroundProcess {
 public:
  FakeBackgroundProcess(FakeClock& clock, double endsAtMs, int status)
      : clock_(clock), startMs_(clock.NowMs()), endsAtMs_(endsAtMs), status_(status) {}
  void Print(const std::string& text, double atMs) { output_.push_back({atMs, text}); }
  bool* stopped = nullptr;  // set to true when Stop ends it
  int WaitFd() override { return -1; }
  int ExitFd() override { return -1; }
  bool WaitExit(int ms) override;
  std::string ReadOutput() override;
  std::optional<int> ExitStatus() override;
  void Stop() override;

 private:
  double Elapsed() const { return clock_.NowMs() - startMs_; }
  FakeClock& clock_;
  double startMs_, endsAtMs_;
  int status_;
  bool killed_ = false;
  std::deque<std::pair<double, std::string>> output_;
};

// Real files in the current directory, with failures on demand.
class FaultyFiles : public DiskFiles {
 public:
  bool failWrites = false;
  bool failAppends = false;
  bool failReads = false;
  // As a folder that cannot be written: no rewrite through a new file, and no new file at all.
  bool refuseNewFiles = false;
  int atomicWrites = 0, inPlaceWrites = 0, appends = 0;
  std::map<std::string, int> writesOf;  // rewrites by name, atomic or in place
  std::function<void(const std::string&)> onWrite;  // called as a rewrite starts
  std::optional<std::string> ReadAll(const std::string& name) override;
  std::optional<std::string> ReadHead(const std::string& name, size_t maxBytes) override;
  using DiskFiles::WriteAtomic;
  bool WriteAtomic(const std::string& name, const FileContent& data, const WriteOptions& options) override;
  bool WriteInPlace(const std::string& name, const FileContent& data) override;
  bool LinkAs(const std::string& name, const std::string& alias, bool replace) override;
  bool Append(const std::string& name, std::string_view data) override;
  FileFailure LastFailure() const override;

 private:
  std::optional<FileFailure> injected_;  // the last failure was one of ours
};
