#include "platform/printer_channel.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;

bool Blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

void SleepMs(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

int MsUntil(Steady::time_point t) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Steady::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// A reader that goes away must not take the program with it: SIGPIPE is ignored while the channel
// writes, and the write reports EPIPE instead.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old_);
  }
  ~IgnoreSigpipe() { sigaction(SIGPIPE, &old_, nullptr); }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

 private:
  struct sigaction old_ {};
};

}  // namespace

PrinterChannel::PrinterChannel(std::string target, int stallMs, int finishWaitMs)
    : target_(std::move(target)), stallMs_(stallMs), finishWaitMs_(finishWaitMs) {
  if (Blank(target_)) target_ = DefaultTarget(std::getenv("PATH") ? std::getenv("PATH") : "");
}

PrinterChannel::~PrinterChannel() { Close(); }

std::string PrinterChannel::DefaultTarget(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view dir = end > start ? path.substr(start, end - start) : ".";
    std::string candidate;
    candidate.reserve(dir.size() + 3);
    candidate.append(dir).append("/lp");
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return "|lp";
    start = end + 1;
  }
  return "/dev/lp0";
}

std::string PrinterChannel::ChooseTarget(const char* printerVar, const char* pathVar) {
  if (printerVar && !Blank(printerVar)) return printerVar;
  return DefaultTarget(pathVar ? pathVar : "");
}

bool PrinterChannel::Write(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16 + 2);
  for (char c : bytes) {
    out += c;
    if (c == '\r') out += '\n';
  }
  if (fd_ < 0 && !Open()) return false;
  if (Send(out)) return true;
  Close();
  return false;
}

bool PrinterChannel::Finish() { return Close(); }

bool PrinterChannel::Open() {
  std::string_view t = target_;
  if (!t.empty() && t[0] == '|') return OpenCommand(t.substr(1));
  return OpenPath();
}

bool PrinterChannel::OpenPath() {
  // O_NONBLOCK makes a FIFO without a reader fail at once (ENXIO) instead of waiting for one.
  int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const std::string path = ExpandHome(target_);
  // A missing device must not turn into a plain file under /dev.
  if (path.rfind("/dev/", 0) != 0) flags |= O_CREAT;
  const int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    close(fd);
    return false;
  }
  // Character devices keep O_NONBLOCK: a printer driver may not implement poll, and a blocking
  // write could then wait on an offline printer for ever. Everything else blocks, bounded by poll.
  pollable_ = !S_ISCHR(st.st_mode);
  if (pollable_) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  return true;
}

bool PrinterChannel::OpenCommand(std::string_view command) {
  const std::optional<std::vector<std::string>> split = SplitCommandWords(command);
  if (!split || split->empty() || split->front().empty()) return false;
  const std::vector<std::string>& words = *split;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
  // The command's chatter ("request id is ...") would land on the full-screen display.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGXFSZ);  // ignored here: a file-size limit is a disk error for us only
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Its own process group: keys typed at the terminal are the program's, not the job's.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                      POSIX_SPAWN_SETPGROUP);

  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[0]);
  if (rc != 0) {
    close(pipeFds[1]);
    return false;
  }
  child_ = static_cast<int>(pid);
  fd_ = pipeFds[1];
  pollable_ = true;
  return true;
}

bool PrinterChannel::Send(std::string_view bytes) {
  IgnoreSigpipe guard;
  auto deadline = Steady::now() + std::chrono::milliseconds(stallMs_);
  while (!bytes.empty()) {
    const int wait = MsUntil(deadline);
    if (wait <= 0) return false;
    if (pollable_) {
      pollfd p{fd_, POLLOUT, 0};
      const int r = poll(&p, 1, wait);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      if (p.revents & (POLLERR | POLLNVAL)) return false;
    }
    // Pieces of at most PIPE_BUF fit whole into a pipe that poll called writable.
    const size_t n = bytes.size() < PIPE_BUF ? bytes.size() : PIPE_BUF;
    const ssize_t w = write(fd_, bytes.data(), n);
    if (w > 0) {
      bytes.remove_prefix(static_cast<size_t>(w));
      deadline = Steady::now() + std::chrono::milliseconds(stallMs_);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      SleepMs(wait < 10 ? wait : 10);
      continue;
    }
    return false;
  }
  return true;
}

bool PrinterChannel::Close() {
  bool ok = true;
  if (fd_ >= 0) {
    if (close(fd_) != 0 && errno != EINTR) ok = false;
    fd_ = -1;
  }
  if (child_ > 0 && !ReapChild(finishWaitMs_)) ok = false;
  return ok;
}

// Waits for the print command; one that does not end in time is stopped. True for exit status 0.
bool PrinterChannel::ReapChild(int waitMs) {
  const pid_t pid = static_cast<pid_t>(child_);
  child_ = -1;
  const auto deadline = Steady::now() + std::chrono::milliseconds(waitMs);
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (r < 0 && errno != EINTR) return false;
    if (Steady::now() >= deadline) break;
    SleepMs(10);
  }
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    SleepMs(10);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return false;
}
