#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <dirent.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(char* const* args, int errorFd) {
  // Ignored signals survive exec; the program run here must start with the defaults (the
  // program itself ignores SIGPIPE, and SIGINT/SIGQUIT while it waits).
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  ::execvp(args[0], args);
  const int err = errno;
  ssize_t unused = ::write(errorFd, &err, sizeof err);
  (void)unused;
  ::_exit(127);
}

}  // namespace

std::optional<std::vector<std::string>> SplitCommandWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;  // '' is a word too, an empty one
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\'') {
      const size_t end = line.find('\'', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      word.append(line.substr(i + 1, end - i - 1));
      i = end;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i >= line.size()) return std::nullopt;
        const char d = line[i];
        if (d == '"') break;
        if (d == '\\' && i + 1 < line.size() && std::string_view("$`\"\\\n").find(line[i + 1]) != std::string_view::npos) {
          if (line[++i] != '\n') word += line[i];
          continue;
        }
        word += d;
      }
    } else if (c == '\\') {
      if (i + 1 >= line.size()) return std::nullopt;
      if (line[++i] != '\n') word += line[i];
      else if (word.empty()) inWord = false;  // a continued line, not a word
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::string ExpandHome(const std::string& path) {
  if (path.rfind("~/", 0) != 0) return path;
  std::string home;
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
    home = h;
  } else {
    std::vector<char> buf(4096);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr) return path;
    home = found->pw_dir;
  }
  if (!home.empty() && home.back() == '/') home.pop_back();
  return home + path.substr(1);
}

int PosixProcessRunner::Run(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec closes it unwritten.
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;

  // Like system(): Ctrl-C and Ctrl-\ belong to the program in the foreground while it runs.
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  auto restore = [&] {
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
  };

  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    restore();
    return -1;
  }
  if (pid == 0) {
    ::close(pipeFds[0]);
    ExecChild(args.data(), pipeFds[1]);
  }
  ::close(pipeFds[1]);

  int childErr = 0;
  ssize_t got;
  do {
    got = ::read(pipeFds[0], &childErr, sizeof childErr);
  } while (got < 0 && errno == EINTR);
  ::close(pipeFds[0]);
  const bool started = got == 0;  // closed by exec, nothing written

  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  restore();

  if (!started || waited != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);  // as a shell reports it
  return -1;
}

std::string PosixProcessRunner::Find(const std::string& program) {
  if (program.empty()) return "";
  if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : "";
  const char* envPath = std::getenv("PATH");
  const std::string path = envPath ? envPath : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    const size_t end = path.find(':', start);
    const std::string_view dir =
        std::string_view(path).substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string candidate(dir.empty() ? std::string_view(".") : dir);  // empty: the current directory
    candidate += '/';
    candidate += program;
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

namespace {

int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

// Everything a background program starts stays with it: the program runs under a keeper, a
// process of ours made a child subreaper, so that whatever the program starts (and whatever
// those start, in a session of their own too) has the keeper for an ancestor, or for its parent
// once its own has ended. Asked to stop, or once this program is gone however it ended (the
// control pipe's other end closes with it, a SIGKILL or a crash too), the keeper ends all of them;
// when the program ends by itself, the keeper ends too and leaves alone whatever it handed the
// call to. The keeper's exit status is the program's.
//
// The keeper runs between fork and _exit of a process that may have had other threads, whose
// locks the fork copied: only async-signal-safe calls, no allocation.
namespace keeper {

constexpr int kTermGraceMs = 200;
constexpr int kMaxProcesses = 16384;  // beyond this many on the machine, the first ones are seen

struct ProcessRow {
  pid_t pid, parent;
};
ProcessRow gRows[kMaxProcesses];
pid_t gOurs[kMaxProcesses];

// Our descendants that are still running (not zombies), by a walk of /proc; their number.
int Descendants() {
  int rows = 0;
  const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return 0;
  alignas(8) static char entries[16384];
  static char stat[512];
  for (;;) {
    const long got = ::syscall(SYS_getdents64, proc, entries, sizeof entries);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(entries + at);
      at += e->d_reclen;
      pid_t pid = 0;
      const char* c = e->d_name;
      for (; *c >= '0' && *c <= '9'; ++c) pid = pid * 10 + (*c - '0');
      if (*c != '\0' || pid <= 0 || rows >= kMaxProcesses) continue;
      char path[32] = "/proc/";
      int n = 6;
      char digits[12];
      int d = 0;
      for (pid_t v = pid; v > 0; v /= 10) digits[d++] = static_cast<char>('0' + v % 10);
      while (d > 0) path[n++] = digits[--d];
      const char* tail = "/stat";
      while (*tail != '\0') path[n++] = *tail++;
      path[n] = '\0';
      const int fd = ::openat(proc, path + 6, O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      const ssize_t len = ::read(fd, stat, sizeof stat - 1);
      ::close(fd);
      if (len <= 0) continue;
      stat[len] = '\0';
      // "PID (NAME) STATE PARENT ...": the name may hold anything, so from the last ')'.
      const char* close = nullptr;
      for (const char* p = stat; *p != '\0'; ++p)
        if (*p == ')') close = p;
      if (close == nullptr || close[1] != ' ' || close[2] == '\0' || close[3] != ' ') continue;
      if (close[2] == 'Z' || close[2] == 'X') continue;  // ended, only not yet reaped
      pid_t parent = 0;
      for (const char* p = close + 4; *p >= '0' && *p <= '9'; ++p) parent = parent * 10 + (*p - '0');
      gRows[rows++] = {pid, parent};
    }
  }
  ::close(proc);
  // Ours: the keeper's children, theirs, and so on.
  int ours = 0;
  const pid_t self = ::getpid();
  for (bool more = true; more;) {
    more = false;
    for (int i = 0; i < rows; ++i) {
      if (gRows[i].pid == 0) continue;
      bool child = gRows[i].parent == self;
      for (int k = 0; k < ours && !child; ++k) child = gRows[i].parent == gOurs[k];
      if (!child) continue;
      gOurs[ours++] = gRows[i].pid;
      gRows[i].pid = 0;
      more = true;
    }
  }
  return ours;
}

void SignalAll(int sig) {
  const int n = Descendants();
  for (int i = 0; i < n; ++i) ::kill(gOurs[i], sig);
}

int MirrorStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return 127;
}

// Reaps whatever has ended; true when `program` was among them (its status in `status`).
bool ReapEnded(pid_t program, int& status) {
  bool ended = false;
  for (;;) {
    int st = 0;
    const pid_t r = ::waitpid(-1, &st, WNOHANG);
    if (r <= 0) break;
    if (r == program) {
      status = MirrorStatus(st);
      ended = true;
    }
  }
  return ended;
}

long NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// SIGTERM to all; SIGKILL to what is left after the grace; every one reaped.
[[noreturn]] void EndAll(int childSignals, pid_t program, bool programEnded, int status) {
  SignalAll(SIGTERM);
  const long until = NowMs() + kTermGraceMs;
  for (long left = kTermGraceMs; left > 0 && Descendants() > 0; left = until - NowMs()) {
    pollfd p{childSignals, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left < 20 ? left : 20));
    signalfd_siginfo info{};
    while (::read(childSignals, &info, sizeof info) > 0) {
    }
    if (ReapEnded(program, status)) programEnded = true;
  }
  // Killed again while any is left: one may have started another between a look and a kill.
  for (int round = 0; round < 100 && Descendants() > 0; ++round) {
    SignalAll(SIGKILL);
    if (ReapEnded(program, status)) programEnded = true;
    const timespec pause{0, 2000000};
    ::nanosleep(&pause, nullptr);
  }
  for (;;) {
    int st = 0;
    const pid_t r = ::waitpid(-1, &st, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    if (r == program) {
      status = MirrorStatus(st);
      programEnded = true;
    }
  }
  ::_exit(programEnded ? status : 128 + SIGTERM);
}

[[noreturn]] void Run(char* const* args, int devNull, int output, int report, int control) {
  ::setsid();  // no controlling terminal, and the program no session leader that could take one
  // The terminal is this program's: the keeper writes nothing and reads nothing.
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    ::close(null);
  }
  // The program's handlers (the terminal's restore) are no keeper's; a signal from outside must
  // not end the keeper before it has ended what it keeps. Faults keep their default.
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    const bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGABRT ||
                       sig == SIGTRAP || sig == SIGSYS;
    action.sa_handler = fault || sig == SIGCHLD ? SIG_DFL : SIG_IGN;
    ::sigaction(sig, &action, nullptr);
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
  sigset_t childSet;
  sigemptyset(&childSet);
  sigaddset(&childSet, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &childSet, nullptr);
  const int childSignals = ::signalfd(-1, &childSet, SFD_CLOEXEC | SFD_NONBLOCK);
  const pid_t program = ::fork();
  if (program < 0) {
    const int err = errno;
    ssize_t unused = ::write(report, &err, sizeof err);
    (void)unused;
    ::_exit(127);
  }
  if (program == 0) {
    if (childSignals >= 0) ::close(childSignals);
    ::close(control);
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    ExecChild(args, report);
  }
  ::close(output);
  ::close(report);
  if (devNull >= 0) ::close(devNull);
  int status = 127;
  for (;;) {
    pollfd p[2] = {{childSignals, POLLIN, 0}, {control, POLLIN, 0}};
    const int ready = ::poll(p, 2, childSignals >= 0 ? -1 : 50);
    if (ready < 0 && errno != EINTR) EndAll(childSignals, program, false, status);
    signalfd_siginfo info{};
    while (childSignals >= 0 && ::read(childSignals, &info, sizeof info) > 0) {
    }
    // The program's own end first: then what it handed on is left alone.
    if (ReapEnded(program, status)) ::_exit(status);
    if (p[1].revents != 0) EndAll(childSignals, program, false, status);
  }
}

}  // namespace keeper

class PosixBackgroundProcess : public BackgroundProcess {
 public:
  PosixBackgroundProcess(pid_t pid, int outputFd, int controlFd) : pid_(pid), output_(outputFd), control_(controlFd) {
    // -1 on an old kernel: the exit is then seen at each look. (glibc's own wrapper is declared
    // without C linkage in its C++ header.)
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    Watch(output_);
    Watch(pidfd_);
  }
  ~PosixBackgroundProcess() override {
    Stop();
    CloseFd(output_);
    CloseFd(pidfd_);
    CloseFd(epoll_);
    CloseFd(control_);
  }
  PosixBackgroundProcess(const PosixBackgroundProcess&) = delete;
  PosixBackgroundProcess& operator=(const PosixBackgroundProcess&) = delete;

  int WaitFd() override { return (output_ >= 0 || pidfd_ >= 0) ? epoll_ : -1; }
  int ExitFd() override {
    ExitStatus();
    return pidfd_;
  }

  bool WaitExit(int ms) override {
    if (ExitStatus()) return true;
    if (pidfd_ >= 0) {
      pollfd p{pidfd_, POLLIN, 0};
      while (::poll(&p, 1, ms < 0 ? 0 : ms) < 0 && errno == EINTR) {
      }
    } else if (ms > 0) {
      ::usleep(static_cast<useconds_t>(ms) * 1000);  // no way to wait on it: look once more later
    }
    return ExitStatus().has_value();
  }

  std::string ReadOutput() override {
    std::string got;
    char buf[4096];
    // Bounded, so a program that writes without end cannot hold the dial loop here.
    while (output_ >= 0 && got.size() < 65536) {
      const ssize_t n = ::read(output_, buf, sizeof buf);
      if (n > 0) {
        got.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      Unwatch(output_);  // the end of the output, or a failing pipe: nothing more will come
      CloseFd(output_);
    }
    return got;
  }

  std::optional<int> ExitStatus() override {
    if (!status_) Reap(WNOHANG);
    return status_;
  }

  void Stop() override {
    if (ExitStatus()) return;
    // The keeper ends the program and everything it started (SIGTERM, SIGKILL after a grace),
    // then itself.
    CloseFd(control_);
    if (pidfd_ >= 0) {
      pollfd p{pidfd_, POLLIN, 0};
      while (::poll(&p, 1, kKeeperWaitMs) < 0 && errno == EINTR) {
      }
      Reap(WNOHANG);
    }
    if (!status_) {
      ::kill(-pid_, SIGKILL);
      Reap(0);
    }
  }

 private:
  // The keeper's grace and its kills, with room to spare.
  static constexpr int kKeeperWaitMs = 2000;

  void Watch(int fd) {
    if (fd < 0 || epoll_ < 0) return;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
  }
  void Unwatch(int fd) {
    if (fd >= 0 && epoll_ >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
  }
  static void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  void Reap(int flags) {
    int st = 0;
    pid_t r;
    do {
      r = ::waitpid(pid_, &st, flags);
    } while (r < 0 && errno == EINTR);
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
      status_ = r == pid_ ? StatusOf(st) : -1;
      Unwatch(pidfd_);  // an ended program's descriptor stays readable
      CloseFd(pidfd_);
    }
  }

  pid_t pid_;  // the keeper's
  int output_;
  int control_;
  int pidfd_ = -1;
  int epoll_ = -1;
  std::optional<int> status_;
};

}  // namespace

std::unique_ptr<BackgroundProcess> PosixProcessRunner::Start(const std::vector<std::string>& argv,
                                                             std::string& error) {
  if (argv.empty() || argv[0].empty()) {
    error = "no program named";
    return nullptr;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int output[2], report[2], control[2];
  if (::pipe2(output, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    ::close(output[0]);
    ::close(output[1]);
    return nullptr;
  }
  if (::pipe2(control, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    for (int fd : {output[0], output[1], report[0], report[1]}) ::close(fd);
    return nullptr;
  }
  const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = std::strerror(errno);
    for (int fd : {output[0], output[1], report[0], report[1], control[0], control[1], devNull})
      if (fd >= 0) ::close(fd);
    return nullptr;
  }
  if (pid == 0) {
    // Only what the keeper needs stays open: another keeper's control pipe held here would keep
    // that one from seeing this program end.
    int keep[] = {devNull, output[1], report[1], control[0]};
    // To 3..6 in this order (by way of numbers above them, so that none is written over), then
    // everything above closed.
    for (int& fd : keep)
      if (fd >= 0) fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 64);
    for (int i = 0; i < 4; ++i) {
      if (keep[i] >= 0) {
        ::dup3(keep[i], 3 + i, O_CLOEXEC);
        keep[i] = 3 + i;
      } else {
        ::close(3 + i);
      }
    }
    if (::syscall(SYS_close_range, 7U, ~0U, 0U) != 0)
      for (int fd = 7; fd < 4096; ++fd) ::close(fd);
    keeper::Run(args.data(), keep[0], keep[1], keep[2], keep[3]);
  }
  ::close(output[1]);
  ::close(report[1]);
  ::close(control[0]);
  if (devNull >= 0) ::close(devNull);

  int childErr = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &childErr, sizeof childErr);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got != 0) {  // exec failed: the keeper ends at once
    error = std::strerror(got == static_cast<ssize_t>(sizeof childErr) ? childErr : EIO);
    ::close(output[0]);
    ::close(control[1]);
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
  }
  ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);
  return std::make_unique<PosixBackgroundProcess>(pid, output[0], control[1]);
}
