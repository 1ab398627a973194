#include "platform/terminal_signals.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/signals.h"

namespace {

struct Sequence {
  char bytes[512] = {};
  std::size_t length = 0;
};
struct TerminalModes {
  volatile std::sig_atomic_t armed = 0;
  termios saved{};  // as the terminal was found
  termios raw{};    // as the program uses it
  Sequence leave;   // attributes off, normal cursor, keypad and alternate screen left
  Sequence enter;   // alternate screen, line drawing set, keypad
};
TerminalModes gModes;
volatile std::sig_atomic_t gResized = 0;    // the window changed size
volatile std::sig_atomic_t gContinued = 0;  // back from a stop: the screen is to be redrawn

struct sigaction gPreviousWinch {}, gPreviousStop {};
bool gHandlersInstalled = false;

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

void Store(Sequence& s, const std::string& text) {
  s = Sequence{};
  s.length = text.size() < sizeof s.bytes ? text.size() : 0;
  std::memcpy(s.bytes, text.data(), s.length);
}

void RestoreTerminalNow() {
  if (!gModes.armed) return;
  gModes.armed = 0;
  WriteSequence(gModes.leave);
  tcsetattr(STDIN_FILENO, TCSANOW, &gModes.saved);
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
    tcsetattr(STDIN_FILENO, TCSADRAIN, &gModes.saved);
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

}  // namespace

void SetTerminalModes(const termios& saved, const termios& raw, const std::string& enter,
                      const std::string& leave) {
  gModes.saved = saved;
  gModes.raw = raw;
  Store(gModes.enter, enter);
  Store(gModes.leave, leave);
}

void EnterProgramModes() {
  tcsetattr(STDIN_FILENO, TCSADRAIN, &gModes.raw);
  WriteSequence(gModes.enter);
  gModes.armed = 1;
}

void LeaveProgramModes() {
  WriteSequence(gModes.leave);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &gModes.saved);
  gModes.armed = 0;
}

// The window's size and stops from outside; the signals that end the program are the signal
// module's, which restores the terminal through RestoreTerminalNow.
void InstallTerminalHandlers() {
  if (gHandlersInstalled) return;
  gHandlersInstalled = true;
  struct sigaction winch {};
  winch.sa_handler = OnWindowChange;
  sigemptyset(&winch.sa_mask);
  sigaction(SIGWINCH, &winch, &gPreviousWinch);
  sigaction(SIGTSTP, nullptr, &gPreviousStop);
  // A stop the caller ignores stays ignored.
  if (gPreviousStop.sa_handler != SIG_IGN) CatchStop();
  SetEmergencyRestore(RestoreTerminalNow);
}

void RemoveTerminalHandlers() {
  gModes.armed = 0;
  SetEmergencyRestore(nullptr);
  if (!gHandlersInstalled) return;
  sigaction(SIGWINCH, &gPreviousWinch, nullptr);
  if (gPreviousStop.sa_handler != SIG_IGN) sigaction(SIGTSTP, &gPreviousStop, nullptr);
  gHandlersInstalled = false;
}

bool TakeTerminalChange() {
  if (!gResized && !gContinued) return false;
  gResized = 0;
  gContinued = 0;
  return true;
}

void ForgetSizeChange() { gResized = 0; }
