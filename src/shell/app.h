#pragma once
// The application: one instance of every program-wide record, the platform it runs on, the
// shared key reader and the command loop.
#include <deque>
#include <functional>
#include <string>

#include "accessories/calculator_engine.h"
#include "config/app_config.h"
#include "directory/directory_file.h"
#include "directory/phone_entry.h"
#include "modem/dial_state.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/process.h"
#include "platform/serial.h"
#include "platform/terminal.h"
#include "screen/popups.h"
#include "screen/windows.h"
#include "screen/winput.h"
#include "shell/app_state.h"
#include "shell/command_line.h"
#include "shell/exit_messages.h"

// The two recovery paths leave the running feature for good; the command loop catches them.
struct BackToCommandLoop {};        // after a notice: continue with the command loop
struct ModemNotRespondingError {};  // a serial failure under the modem guard
struct TerminateRequested {};       // SIGTERM or SIGHUP: leave through the exit path

struct Platform {
  Terminal& terminal;
  Clock& clock;
  SerialPort& serial;
  Printer& printer;
  ProcessRunner& process;
  Files& files;
  std::function<double()> random;                        // uniform in [0, 1)
  std::function<std::string(const std::string&)> env;   // environment lookup, "" when unset
};

class App : public KeySource {
 public:
  explicit App(Platform platform);

  // Start-up, command loop, exit. Returns the process exit code.
  int Run(const CommandLine& commandLine);

  // Program-wide records.
  AppState state;
  AppConfig config;
  DirectoryTable directory;
  DialState dial;
  CallLogState callLog;
  calc::Tape calculatorTape;  // the calculator's tape lives as long as the program
  DirectoryFileState directoryFile;
  ExitMessages exitMessages;  // printed on standard error after the terminal is restored
  WindowLayer win;
  Popups popups;
  Platform platform;

  // The shared key reader: fills state.lastKey and state.helpRequested, handles F10.
  void PollKey();
  // Reads one key for loops that read keys themselves (title screen, field editor, calculator):
  // stuffed keys first, then the terminal after a short wait; runs the timer event.
  std::string ReadKey() override;
  bool& InsertLock() override { return insertLock_; }

  void Delay(int units);
  void StuffKeys(std::string_view text);
  void Redraw() { popups.Redraw(); }

  // The once-a-second timer event.
  void SetTimerEnabled(bool on);
  bool TimerEnabled() const { return timerEnabled_; }
  void Tick();  // runs the timer event when the clock's second has moved

  // While set, a character arriving on this descriptor also ends the wait for a key.
  int wakeFd = -1;

  // Set from the signal handler; the next key read leaves through the exit path.
  static void RequestTerminate();

 private:
  void StartUp();
  void CommandLoop();
  bool CommandPass(bool& firstPass);

  bool insertLock_ = false;
  std::deque<std::string> stuffed_;
  bool timerEnabled_ = false;
  std::string lastTickTime_;
};
