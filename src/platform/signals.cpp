#include "platform/signals.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

std::atomic<bool> gTerminate{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

std::atomic<void (*)()> gRestore{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free, "read from a signal handler");

constexpr int kTerminateSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
// Default action "terminate" or "core", apart from the ones above and SIGKILL; the real-time
// signals are added at run time.
constexpr int kNamedFatalSignals[] = {
    SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGUSR1, SIGUSR2, SIGALRM,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
    SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
    SIGSYS};

// What was there before, by signal number: a fault goes on to it (a sanitizer's report).
struct sigaction gPrevious[NSIG];
bool gInstalled = false;
bool gHeld = false;

void OnTerminate(int) { gTerminate.store(true); }

void RunRestore() {
  if (void (*restore)() = gRestore.load()) restore();
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  const int savedErrno = errno;
  RunRestore();
  // A fault repeats when the instruction runs again and reaches the previous handler (a
  // sanitizer's report); a signal sent by someone is raised again with its default action, and
  // arrives once this handler has returned.
  const bool fault = info != nullptr && info->si_code > 0 &&
                     (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP);
  if (fault) {
    sigaction(sig, &gPrevious[sig], nullptr);
  } else {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
  }
  errno = savedErrno;
}

void Handle(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

}  // namespace

std::vector<int> FatalSignals() {
  std::vector<int> signals(std::begin(kNamedFatalSignals), std::end(kNamedFatalSignals));
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  return signals;
}

void InstallSignalHandlers() {
  if (gInstalled) return;
  gInstalled = true;
  for (int sig : kTerminateSignals) Handle(sig, OnTerminate);
  for (int sig : kIgnoredSignals) Handle(sig, SIG_IGN);
  for (int sig : FatalSignals()) {
    struct sigaction sa {};
    sa.sa_sigaction = OnFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, &gPrevious[sig]);
    // What the starter set to be ignored (nohup, a job's SIGQUIT) stays ignored.
    if (gPrevious[sig].sa_handler == SIG_IGN) sigaction(sig, &gPrevious[sig], nullptr);
  }
  std::atexit(RunRestore);
}

void SetEmergencyRestore(void (*restore)()) { gRestore.store(restore); }

void HoldInterruptKeys(bool hold) {
  if (!gInstalled || hold == gHeld) return;
  gHeld = hold;
  Handle(SIGINT, hold ? SIG_IGN : OnTerminate);
  struct sigaction quit {};
  if (hold) {
    Handle(SIGQUIT, SIG_IGN);
  } else {
    // Back to what InstallSignalHandlers left there.
    quit.sa_sigaction = OnFatalSignal;
    quit.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&quit.sa_mask);
    if (gPrevious[SIGQUIT].sa_handler == SIG_IGN) quit = gPrevious[SIGQUIT];
    sigaction(SIGQUIT, &quit, nullptr);
  }
}

void RequestTerminate() { gTerminate.store(true); }
bool TerminateSignalled() { return gTerminate.load(); }
void ClearTerminate() { gTerminate.store(false); }
