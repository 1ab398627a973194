#pragma once
// One instance of each program-wide record, the platform the program runs on, the key readers,
// pauses and the once-a-second timer event. The program layer and the modem features take it
// whole; the others are handed only their part (runtime/popup_screen.h, app/feature_handles.h).
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/key.h"
#include "platform/terminal.h"
#include "records/app_config.h"
#include "records/calculator_tape.h"
#include "records/dial_state.h"
#include "records/directory_file_state.h"
#include "records/phone_entry.h"
#include "runtime/exit_messages.h"
#include "runtime/help_topics.h"
#include "runtime/popup_screen.h"

// The two recovery paths leave the running feature for good; the command loop catches them.
struct BackToCommandLoop {};        // after a notice: continue with the command loop
struct ModemNotRespondingError {};  // a serial failure under the modem guard
struct TerminateRequested {};       // SIGTERM or SIGHUP: leave through the exit path

class Clock;
class Files;
class Network;
class Printer;
class ProcessRunner;
class SerialPort;

// The system as the program reaches it; a feature includes the interface it uses.
struct Platform {
  Terminal& terminal;
  Clock& clock;
  SerialPort& serial;
  Printer& printer;
  ProcessRunner& process;
  Files& files;
  std::function<double()> random;                        // uniform in [0, 1)
  std::function<std::string(const std::string&)> env;   // environment lookup, "" when unset
  Network* network = nullptr;                            // none: nothing can be reached by TCP
};

// How this run was started.
struct RunOptions {
  bool monochrome = false;
  bool noModem = false;
  bool speedFromCommandLine = false;
  // Where phonelis, confdat.dat, diallog.log and dolvane.conf are: --dir, DOLVANE_HOME or the
  // current directory, chosen once before the start. Nothing else follows it.
  std::string dataDir = ".";
  // Where README.DOC may be, after the current folder and before the install data folder: beside
  // the binary, the source folder of the build.
  std::vector<std::string> helpFolders;
};

class App;

// Something the wait for a key watches besides the keyboard (the modem's port, the softphone's
// connection), served in whatever loop is reading keys, with no wake-up of its own while idle.
class KeyWaitWatch {
 public:
  virtual ~KeyWaitWatch() = default;
  // The descriptor to wait on, -1 for none now; asked while no dial watches its own.
  virtual int WaitFd(App& app) = 0;
  // Milliseconds until it must be served even if nothing comes, -1 for never.
  virtual int DueInMs(App& app) = 0;
  // After every wait: takes in what came, puts up or takes down its pop-up. It never waits.
  virtual void Serve(App& app) = 0;
  // A key just read: true when it was the pop-up's own (the loop reading keys then gets none).
  virtual bool TakeKey(App& app, Key key) = 0;
};

class App final : public PopupScreen {
 public:
  explicit App(Platform platform);
  ~App() = default;

  RunOptions options;
  AppConfig config;
  DirectoryTable directory;
  DialState dial;
  CallLogState callLog;
  calc::Tape calculatorTape;
  DirectoryFileState directoryFile;
  ExitMessages exitMessages;  // printed on standard error after the terminal is restored
  Platform platform;

  // The raw key reader for loops that serve every key themselves (title screen, field editor,
  // calculator): stuffed keys first, then the terminal after a short wait; runs the timer event.
  Key ReadKey() override;
  bool& InsertLock() override { return insertLock_; }
  void Bell() override { platform.terminal.Bell(); }
  std::span<const Key> Pasted() const override { return pasted_; }
  Key PollKey() override;
  bool ServeModalKey(Key key, const ModalKeys& modal) override;
  Key PollModalKey(const ModalKeys& modal) override;
  Key ReadModalKey(const ModalKeys& modal) override;
  void Delay(int milliseconds) override;
  void PauseUntilEsc(int milliseconds) override;
  void StuffKeys(const std::vector<Key>& keys) override;

  // The path of a data file in the data directory.
  std::string DataFile(const std::string& name) const;

  // The once-a-second timer event.
  void SetTimerEnabled(bool on) override;
  bool TimerEnabled() const override { return timerEnabled_; }
  void Tick();  // runs the timer event when the clock's second has moved

  // Descriptors the wait for every key also watches, for as long as they are listed (an
  // incoming-call line, a socket), in the same wait as the keyboard: input on one ends the wait,
  // marks it `ready` until the next wait, and runs onWatchedInput between keys, as the timer
  // event runs.
  std::vector<WatchedFd> watched;
  std::function<void()> onWatchedInput;

  // What the dial in progress adds to every key wait; set and cleared by the dialer alone.
  struct DialKeyWait {
    int wakeFd = -1;   // a character arriving here also ends the wait
    int limitMs = -1;  // while not negative, the wait ends after at most this long (a hang-up due)
  } dialWait;

  // The program's own pieces the runtime and the features call back. The program layer, which
  // alone knows the features behind them, plugs them in with Wire() (the watch only once the
  // start-up is over, and out again for the exit).
  struct ProgramHooks {
    KeyWaitWatch* keyWaitWatch = nullptr;  // served during every wait for a key
    // After F10 has taken the call timer off the clock line: completes the call's log line.
    std::function<void()> afterCallTimerCleared;
    // Draws the screen behind the pop-ups (the directory screen) again, into its window only.
    std::function<void()> drawBackground;
  };
  void Wire(ProgramHooks hooks) { hooks_ = std::move(hooks); }
  const ProgramHooks& Hooks() const { return hooks_; }
  KeyWaitWatch* Watch() const { return hooks_.keyWaitWatch; }
  void DrawBackground() {
    if (hooks_.drawBackground) hooks_.drawBackground();
  }

  // Set from the signal handler; the next key read leaves through the exit path.
  static void RequestTerminate();

 private:
  bool insertLock_ = false;
  std::deque<Key> stuffed_;
  std::vector<Key> pasted_;
  ProgramHooks hooks_;
  std::vector<WatchedFd> waitSet_;  // watched, then the dial's descriptor: what each wait looks at
  bool timerEnabled_ = false;
  std::string lastTickTime_;
};
