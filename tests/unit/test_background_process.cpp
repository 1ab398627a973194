// Background programs through the real process layer: output through the pipe, exit status, no
// terminal, and the stop that ends a hanging program with what it started.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>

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

}  // namespace
