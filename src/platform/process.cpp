#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

class PosixBackgroundProcess : public BackgroundProcess {
 public:
  PosixBackgroundProcess(pid_t pid, int outputFd) : pid_(pid), output_(outputFd) {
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
    // Its own session is its own process group: the signal reaches what it started too.
    ::kill(-pid_, SIGTERM);
    if (pidfd_ >= 0) {
      pollfd p{pidfd_, POLLIN, 0};
      while (::poll(&p, 1, kTermGraceMs) < 0 && errno == EINTR) {
      }
      Reap(WNOHANG);
    }
    if (!status_) {
      ::kill(-pid_, SIGKILL);
      Reap(0);
    }
  }

 private:
  static constexpr int kTermGraceMs = 200;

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

  pid_t pid_;
  int output_;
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

  int output[2], report[2];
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
  const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = std::strerror(errno);
    for (int fd : {output[0], output[1], report[0], report[1], devNull})
      if (fd >= 0) ::close(fd);
    return nullptr;
  }
  if (pid == 0) {
    // No controlling terminal: the program can neither read the keyboard nor open /dev/tty.
    ::setsid();
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(output[1], STDERR_FILENO);
    ExecChild(args.data(), report[1]);
  }
  ::close(output[1]);
  ::close(report[1]);
  if (devNull >= 0) ::close(devNull);

  int childErr = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &childErr, sizeof childErr);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got != 0) {  // exec failed: the child has ended already
    error = std::strerror(got == static_cast<ssize_t>(sizeof childErr) ? childErr : EIO);
    ::close(output[0]);
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
  }
  ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);
  return std::make_unique<PosixBackgroundProcess>(pid, output[0]);
}
