// Background programs through the real process layer: output through the pipe, exit status, no
// terminal, and the stop that ends a hanging program with what it started.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"

namespace {

// Reads until the program ends (at most five seconds).
std::string RunToEnd(BackgroundProcess& p) {
  std::string out;
  for (int i = 0; i < 50 && !p.ExitStatus(); ++i) {
    p.WaitExit(100);
    out += p.ReadOutput();
  }
  return out + p.ReadOutput();
}

// Running, not a zombie waiting for whoever adopted it to reap it.
bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

TEST(BackgroundProcess, OutputAndStatusThroughOnePipe) {
  PosixProcessRunner runner;
  std::string error;
  auto p = runner.Start({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}, error);
  ASSERT_TRUE(p) << error;
  EXPECT_GE(p->WaitFd(), 0);
  EXPECT_EQ(RunToEnd(*p), "out\nerr\n");
  EXPECT_EQ(p->ExitStatus(), 3);
  EXPECT_EQ(p->ExitFd(), -1);
}

TEST(BackgroundProcess, NoTerminalNoKeyboard) {
  PosixProcessRunner runner;
  std::string error;
  auto p = runner.Start({"/bin/sh", "-c", "(exec 3</dev/tty) 2>/dev/null && echo tty || echo none; "
                                          "read x && echo read || echo eof"},
                        error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(RunToEnd(*p), "none\neof\n");
}

TEST(BackgroundProcess, AProgramThatIsNotThere) {
  PosixProcessRunner runner;
  std::string error;
  EXPECT_FALSE(runner.Start({"/nonexistent/dial-helper"}, error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(runner.Start({}, error));
}

TEST(BackgroundProcess, StopEndsAHangingProgramAndWhatItStarted) {
  PosixProcessRunner runner;
  std::string error;
  // The shell ignores SIGTERM, so only SIGKILL ends it; its child sleeps on.
  auto p = runner.Start({"/bin/sh", "-c", "trap '' TERM; sleep 60 & echo $!; wait"}, error);
  ASSERT_TRUE(p) << error;
  std::string out;
  for (int i = 0; i < 50 && out.find('\n') == std::string::npos; ++i) {
    p->WaitExit(100);
    out += p->ReadOutput();
  }
  const pid_t child = std::stoi(out);
  ASSERT_TRUE(Alive(child));
  EXPECT_FALSE(p->ExitStatus());
  p->Stop();
  EXPECT_EQ(p->ExitStatus(), 128 + SIGKILL);
  // The signal is on its way; a loaded machine takes a moment to act on it.
  for (int i = 0; i < 200 && Alive(child); ++i) ::usleep(10000);
  EXPECT_FALSE(Alive(child));
}

TEST(BackgroundProcess, StopLeavesAloneWhatAnEndedProgramHandedOn) {
  PosixProcessRunner runner;
  std::string error;
  auto p = runner.Start({"/bin/sh", "-c", "sleep 30 >/dev/null 2>&1 & echo $!"}, error);
  ASSERT_TRUE(p) << error;
  const pid_t handedOn = std::stoi(RunToEnd(*p));
  EXPECT_EQ(p->ExitStatus(), 0);
  p->Stop();
  EXPECT_TRUE(Alive(handedOn));
  ::kill(handedOn, SIGKILL);
}

// A command whose four sleeps have each gone their own way: one in a session of its own, one in
// its own session under a parent that has ended (adopted by whoever takes orphans), one started by
// `setsid -f` (which forks and ends), and a plain child. Each prints its process id.
const std::vector<std::string> kScattered = {
    "/bin/sh", "-c",
    "setsid sleep 61 & echo $!; (setsid sleep 62 & echo $!); setsid -f sh -c 'echo $$; exec sleep 63'; "
    "sleep 64 & echo $!; wait"};

std::vector<pid_t> ReadPids(BackgroundProcess& p, size_t count) {
  std::string out;
  for (int i = 0; i < 100 && static_cast<size_t>(std::count(out.begin(), out.end(), '\n')) < count; ++i) {
    p.WaitExit(50);
    out += p.ReadOutput();
  }
  std::vector<pid_t> pids;
  std::istringstream lines(out);
  for (pid_t pid = 0; lines >> pid;) pids.push_back(pid);
  return pids;
}

// Waits up to three seconds for each to be gone.
std::vector<pid_t> Survivors(const std::vector<pid_t>& pids) {
  std::vector<pid_t> left;
  for (const pid_t pid : pids) {
    for (int i = 0; i < 300 && Alive(pid); ++i) ::usleep(10000);
    if (Alive(pid)) left.push_back(pid);
  }
  for (const pid_t pid : left) ::kill(pid, SIGKILL);
  return left;
}

TEST(BackgroundProcess, StopEndsEvenWhatLeftTheSessionOrLostItsParent) {
  PosixProcessRunner runner;
  std::string error;
  auto p = runner.Start(kScattered, error);
  ASSERT_TRUE(p) << error;
  const std::vector<pid_t> pids = ReadPids(*p, 4);
  ASSERT_EQ(pids.size(), 4u);
  for (const pid_t pid : pids) EXPECT_TRUE(Alive(pid)) << pid;
  p->Stop();
  EXPECT_EQ(p->ExitStatus(), 128 + SIGTERM);
  EXPECT_EQ(Survivors(pids), std::vector<pid_t>{});
}

// However the program ends (killed, or a fault), what a command it was running started is ended
// with it.
TEST(BackgroundProcess, EverythingEndsWhenTheProgramEndsAnyWay) {
  for (const int sig : {SIGKILL, SIGSEGV, SIGQUIT, SIGUSR1}) {
    SCOPED_TRACE(sig);
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);  // what the command starts must not hold it
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
      ::close(pipeFds[0]);
      PosixProcessRunner runner;
      std::string error;
      auto p = runner.Start(kScattered, error);
      if (!p) ::_exit(1);
      std::string pids;
      for (const pid_t pid : ReadPids(*p, 4)) pids += std::to_string(pid) + "\n";
      if (::write(pipeFds[1], pids.data(), pids.size()) < 0) ::_exit(1);
      ::close(pipeFds[1]);
      ::signal(sig, SIG_DFL);
      ::raise(sig);
      ::_exit(2);
    }
    ::close(pipeFds[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    std::vector<pid_t> pids;
    std::istringstream lines(got);
    for (pid_t pid = 0; lines >> pid;) pids.push_back(pid);
    ASSERT_EQ(pids.size(), 4u) << got;
    EXPECT_EQ(Survivors(pids), std::vector<pid_t>{});
  }
}

}  // namespace
