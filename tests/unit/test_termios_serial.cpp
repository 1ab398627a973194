// The real serial port against a modem peer on a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/termios_serial.h"
#include "support/file_bytes.h"
#include "support/modem_peer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

namespace {

Ms Since(SteadyClock::time_point start) {
  return std::chrono::duration_cast<Ms>(SteadyClock::now() - start);
}

std::string PidLine(long pid) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%10ld\n", pid);
  return buf;
}

// Sets an environment variable for one test and puts the old value back.
class EnvGuard {
 public:
  EnvGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvGuard() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A child process that stays alive until released; optionally holding a device's flock.
class Holder {
 public:
  explicit Holder(const std::string& flockPath = "") {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls in the child of a threaded test.
      close(ready[0]);
      close(release[1]);
      if (!flockPath.empty()) {
        const int fd = open(flockPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) _exit(1);
      }
      const char c = 'x';
      if (write(ready[1], &c, 1) != 1) _exit(1);
      char sink;
      while (read(release[0], &sink, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char c = 0;
    ok_ = pid_ > 0 && read(ready[0], &c, 1) == 1;
    close(ready[0]);
  }
  ~Holder() { Release(); }
  void Release() {
    if (release_ >= 0) close(release_);
    release_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool ok() const { return ok_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool ok_ = false;
};

bool Readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1 && (p.revents & POLLIN);
}

// Reads what the port has until `text` has come or the time is up.
std::string ReadUntil(TermiosSerialPort& port, const std::string& text, Ms timeout) {
  std::string got;
  const auto start = SteadyClock::now();
  while (got.find(text) == std::string::npos && Since(start) < timeout) {
    if (port.HasChar()) {
      got += static_cast<char>(port.ReadChar());
      continue;
    }
    if (port.WaitFd() < 0) break;
    Readable(port.WaitFd(), 50);
  }
  return got;
}

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.Ok()) << "no pseudo-terminals on this system";
    char tmpl[] = "/tmp/dlv-serial-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    lockDir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(lockDir_); }

  TermiosSerialPort::Options Opts() {
    TermiosSerialPort::Options o;
    o.lockDir = lockDir_.string();
    return o;
  }
  fs::path LockFile() const { return lockDir_ / TermiosSerialPort::LockName(peer_.SlavePath()); }

  ModemPeer peer_;
  fs::path lockDir_;
};

TEST(SerialPortPaths, ComPortsMapToTtySUnlessTheEnvironmentNamesADevice) {
  EnvGuard e1("DOLVANE_COM1", nullptr), e2("DOLVANE_COM2", ""),
      e3("DOLVANE_COM3", "/dev/ttyUSB0"), e4("DOLVANE_COM4", nullptr);
  struct Case {
    int port;
    const char* path;
  } cases[] = {{1, "/dev/ttyS0"}, {2, "/dev/ttyS1"}, {3, "/dev/ttyUSB0"}, {4, "/dev/ttyS3"},
               {0, ""},           {5, ""},           {-1, ""}};
  for (const Case& c : cases) EXPECT_EQ(TermiosSerialPort::DevicePath(c.port), c.path) << c.port;
}

TEST(SerialPortPaths, LockNamesFollowLinksAndKeepDeviceSubfolders) {
  ModemPeer peer;
  ASSERT_TRUE(peer.Ok());
  const std::string pts = peer.SlavePath();  // /dev/pts/N
  const std::string expected = "LCK..pts_" + pts.substr(pts.rfind('/') + 1);
  char tmpl[] = "/tmp/dlv-link-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path link = fs::path(tmpl) / "ttyModem";
  fs::create_symlink(pts, link);
  EXPECT_EQ(TermiosSerialPort::LockName("/dev/ttyS0"), "LCK..ttyS0");
  EXPECT_EQ(TermiosSerialPort::LockName(pts), expected);
  EXPECT_EQ(TermiosSerialPort::LockName(link.string()), expected);  // one device, one lock
  EXPECT_EQ(TermiosSerialPort::LockName("/nowhere/ttyQ7"), "LCK..ttyQ7");
  fs::remove_all(tmpl);
}

TEST(SerialPortPaths, ALinkIsLockedUnderTheNameGivenAndTheDeviceItResolvesTo) {
  ModemPeer peer;
  ASSERT_TRUE(peer.Ok());
  const std::string pts = peer.SlavePath();
  const std::string number = pts.substr(pts.rfind('/') + 1);
  char tmpl[] = "/tmp/dlv-link-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path link = fs::path(tmpl) / "ttyIAX0";
  fs::create_symlink(pts, link);
  using Names = std::vector<std::string>;
  EXPECT_EQ(TermiosSerialPort::LockNames("/dev/ttyS0"), Names{"LCK..ttyS0"});
  EXPECT_EQ(TermiosSerialPort::LockNames(link.string()), (Names{"LCK..ttyIAX0", "LCK..pts_" + number}));
  // Another program given /dev/pts/N names its lock LCK..N.
  EXPECT_EQ(TermiosSerialPort::LockNames(pts), (Names{"LCK.." + number, "LCK..pts_" + number}));
  fs::remove_all(tmpl);
}

// The iaxmodem case: a terminal program holds the link's name, this program is given the same
// link, or the device behind it under the other name; each way the second user is refused and
// told who holds the port.
TEST_F(SerialPortTest, ALockUnderEitherNameRefusesTheOpenAndSaysWhoHoldsIt) {
  const fs::path link = lockDir_ / "ttyIAX0";
  fs::create_symlink(peer_.SlavePath(), link);
  const fs::path byGivenName = lockDir_ / "LCK..ttyIAX0";
  const fs::path byDevice = LockFile();

  TermiosSerialPort port(Opts());
  ASSERT_TRUE(port.OpenDevice(link.string(), 2400));
  EXPECT_EQ(ReadFileBytes(byGivenName), PidLine(getpid()));
  EXPECT_EQ(ReadFileBytes(byDevice), PidLine(getpid()));
  EXPECT_EQ(port.Failure(), "");
  port.Close();
  EXPECT_FALSE(fs::exists(byGivenName));
  EXPECT_FALSE(fs::exists(byDevice));

  for (const fs::path& held : {byGivenName, byDevice}) {
    SCOPED_TRACE(held.filename().string());
    Holder other;  // a terminal program that locks by name only
    ASSERT_TRUE(other.ok());
    WriteFileBytes(held, PidLine(other.pid()));
    EXPECT_FALSE(port.OpenDevice(link.string(), 2400));
    EXPECT_EQ(port.Failure(), link.string() + ": in use by process " + std::to_string(other.pid()) +
                                  " (dolvane_tests), which holds the lock " + held.string());
    EXPECT_EQ(ReadFileBytes(held), PidLine(other.pid())) << "the holder's lock was touched";
    // Whichever lock was taken before the refusal is given back.
    EXPECT_EQ(std::distance(fs::directory_iterator(lockDir_), fs::directory_iterator()), 2);
    fs::remove(held);
  }
}

TEST_F(SerialPortTest, FailuresNameTheDeviceAndTheReason) {
  const fs::path plain = lockDir_ / "not-a-tty";
  WriteFileBytes(plain, "AT\r");
  const std::string missing = (lockDir_ / "missing").string();
  EnvGuard env("DOLVANE_COM4", missing.c_str());
  TermiosSerialPort::Options o = Opts();
  o.queryCts = [](int) { return TermiosSerialPort::Cts::Down; };
  TermiosSerialPort port(o);
  EXPECT_FALSE(port.Open(4, 2400));
  EXPECT_EQ(port.Failure(), missing + ": No such file or directory");
  EXPECT_FALSE(port.Open(5, 2400));
  EXPECT_EQ(port.Failure(), "COM5: no such port (COM1 to COM4)");
  EXPECT_FALSE(port.OpenDevice(plain.string(), 2400));
  EXPECT_EQ(port.Failure().rfind(plain.string() + ": not a serial device (", 0), 0u) << port.Failure();
  {
    Holder other(peer_.SlavePath());
    ASSERT_TRUE(other.ok());
    EXPECT_FALSE(port.OpenDevice(peer_.SlavePath(), 2400));
    EXPECT_EQ(port.Failure(),
              peer_.SlavePath() + ": in use by another program, which holds the device locked");
  }
  ASSERT_TRUE(port.OpenDevice(peer_.SlavePath(), 2400));
  EXPECT_EQ(port.Failure(), "") << "a good open forgets the last failure";
  EXPECT_FALSE(port.Write("ATZ\r"));
  EXPECT_EQ(port.Failure(),
            peer_.SlavePath() + ": the modem did not raise Clear To Send within 1000 ms");
}

TEST_F(SerialPortTest, TalksToTheModemThroughTheComPortsDevice) {
  EnvGuard env("DOLVANE_COM2", peer_.SlavePath().c_str());
  TermiosSerialPort port(Opts());
  ASSERT_TRUE(port.Open(2, 2400));
  EXPECT_TRUE(port.IsOpen());
  EXPECT_GE(port.WaitFd(), 0);
  EXPECT_EQ(ReadFileBytes(LockFile()), PidLine(getpid()));  // HDB form: ten columns and a newline

  EXPECT_FALSE(port.HasChar());
  EXPECT_EQ(port.ReadChar(), -1);
  ASSERT_TRUE(port.Write("ATM1L2\r"));
  ASSERT_TRUE(peer_.WaitForReceived("ATM1L2\r", 2s));
  ASSERT_TRUE(Readable(port.WaitFd(), 2000));  // the reply wakes a wait on the port
  EXPECT_EQ(ReadUntil(port, "OK\r\n", 2s), "ATM1L2\r\r\nOK\r\n");
  EXPECT_FALSE(port.HasChar());
  EXPECT_EQ(peer_.Lines(), std::vector<std::string>{"ATM1L2"});

  // Every byte value goes through unchanged: no parity, no translation, no flow-control bytes.
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  peer_.SetSilent(true);
  peer_.ClearReceived();
  ASSERT_TRUE(port.Write(all));
  ASSERT_TRUE(peer_.WaitForReceived(all.substr(250), 2s));
  EXPECT_TRUE(peer_.Received() == all);
  peer_.Send(all);
  EXPECT_TRUE(ReadUntil(port, all.substr(250), 2s) == all);

  port.Close();
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.WaitFd(), -1);
  EXPECT_FALSE(port.Write("AT\r"));
  EXPECT_FALSE(fs::exists(LockFile()));
}

TEST_F(SerialPortTest, SetsRaw8N1AtTheRequestedSpeed) {
  const struct {
    long speed;
    speed_t baud;
  } cases[] = {{300, B300}, {1200, B1200}, {2400, B2400}, {9600, B9600}};
  TermiosSerialPort port(Opts());
  for (const auto& c : cases) {
    ASSERT_TRUE(port.OpenDevice(peer_.SlavePath(), c.speed)) << c.speed;
    termios t{};
    ASSERT_EQ(tcgetattr(port.WaitFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), c.baud) << c.speed;
    EXPECT_EQ(cfgetispeed(&t), c.baud) << c.speed;
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | HUPCL | CREAD), static_cast<tcflag_t>(CLOCAL | HUPCL | CREAD));
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_NE(fcntl(port.WaitFd(), F_GETFL) & O_NONBLOCK, 0);
  }
  port.Close();
  EXPECT_FALSE(port.OpenDevice(peer_.SlavePath(), 1234));  // not a line speed
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(fs::exists(LockFile()));
}

TEST_F(SerialPortTest, OpenFailsCleanlyWithoutAUsableDevice) {
  const fs::path plain = lockDir_ / "not-a-tty";
  WriteFileBytes(plain, "AT\r");
  EnvGuard env("DOLVANE_COM4", (lockDir_ / "missing").c_str());
  TermiosSerialPort port(Opts());
  EXPECT_FALSE(port.Open(4, 2400));
  EXPECT_FALSE(port.Open(0, 2400));
  EXPECT_FALSE(port.Open(5, 2400));
  EXPECT_FALSE(port.OpenDevice(plain.string(), 2400));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.WaitFd(), -1);
  EXPECT_FALSE(port.Write("AT\r"));
  EXPECT_FALSE(port.HasChar());
  port.Close();  // closing a port that never opened does nothing
  EXPECT_EQ(ReadFileBytes(plain), "AT\r");
  // Only the plain file is left: no lock file for the file or the missing device.
  EXPECT_EQ(std::distance(fs::directory_iterator(lockDir_), fs::directory_iterator()), 1);
}

// The terminal the program runs on, by its own name or as /dev/tty, is never taken for the modem:
// the commands would appear on the screen and the keys would be read as its replies.
// The terminal the program runs on, by its own name or as /dev/tty, is never taken for the modem:
// the commands would appear on the screen and the keys would be read as its replies.
TEST_F(SerialPortTest, TheProgramsOwnTerminalIsRefused) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  const std::string refusal = std::string(name) + ": the terminal this program runs on, which is not used as a modem";
  const std::string lockDir = lockDir_.string();
  // Runs `check` in a child process; its exit status is the result.
  auto inChild = [&](auto check) {
    const pid_t pid = fork();
    if (pid == 0) {
      TermiosSerialPort::Options o;
      o.lockDir = lockDir;
      TermiosSerialPort port(o);
      _exit(check(port));
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // A session of its own with the pseudo-terminal as its controlling terminal.
  EXPECT_EQ(inChild([&](TermiosSerialPort& port) {
              if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) return 100;
              if (port.OpenDevice(name, 2400) || port.Failure() != refusal) return 1;
              if (port.OpenDevice("/dev/tty", 2400) || port.Failure().empty()) return 2;
              return 0;
            }),
            0);
  // Shown on standard output without being the controlling terminal.
  EXPECT_EQ(inChild([&](TermiosSerialPort& port) {
              if (dup2(slave, STDOUT_FILENO) < 0) return 100;
              return port.OpenDevice(name, 2400) || port.Failure() != refusal ? 1 : 0;
            }),
            0);
  // Any other terminal device is still a modem port.
  TermiosSerialPort port(Opts());
  EXPECT_TRUE(port.OpenDevice(name, 2400));
  EXPECT_EQ(port.Failure(), "");
  port.Close();
  close(master);
  close(slave);
}

TEST_F(SerialPortTest, APortInUseIsRefused) {
  TermiosSerialPort first(Opts());
  ASSERT_TRUE(first.OpenDevice(peer_.SlavePath(), 2400));
  auto exclusive = [](int fd) {
    int on = -1;
    return ioctl(fd, TIOCGEXCL, &on) == 0 ? on : -1;
  };
  EXPECT_EQ(exclusive(first.WaitFd()), 1);  // TIOCEXCL: plain opens of the device are refused
  TermiosSerialPort second(Opts());
  EXPECT_FALSE(second.OpenDevice(peer_.SlavePath(), 2400));  // held by this process
  EXPECT_TRUE(first.Write("AT\r"));
  // The refused open left the holder's lock file and exclusive mode alone.
  EXPECT_EQ(ReadFileBytes(LockFile()), PidLine(getpid()));
  EXPECT_EQ(exclusive(first.WaitFd()), 1);
  first.Close();
  {
    const int plain = open(peer_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(exclusive(plain), 0);  // the close gave the device back
    close(plain);
  }
  EXPECT_TRUE(second.OpenDevice(peer_.SlavePath(), 2400));
  second.Close();

  {
    Holder other(peer_.SlavePath());  // another program holding the device's flock
    ASSERT_TRUE(other.ok());
    EXPECT_FALSE(second.OpenDevice(peer_.SlavePath(), 2400));
    EXPECT_FALSE(fs::exists(LockFile()));
  }
  EXPECT_TRUE(second.OpenDevice(peer_.SlavePath(), 2400));
}

TEST_F(SerialPortTest, ALockFileOfALiveProgramRefusesAStaleOneIsReplaced) {
  TermiosSerialPort port(Opts());
  Holder live;  // a program that uses only the lock file
  ASSERT_TRUE(live.ok());
  WriteFileBytes(LockFile(), PidLine(live.pid()));
  EXPECT_FALSE(port.OpenDevice(peer_.SlavePath(), 2400));
  EXPECT_EQ(ReadFileBytes(LockFile()), PidLine(live.pid()));

  const pid_t gone = live.pid();
  live.Release();  // its process ends and leaves the file behind
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {{"dead process", PidLine(gone)},
               {"no number", "garbage\n"},
               {"empty", ""},
               {"our own PID left over", PidLine(getpid())}};
  for (const Case& c : cases) {
    WriteFileBytes(LockFile(), c.content);
    ASSERT_TRUE(port.OpenDevice(peer_.SlavePath(), 2400)) << c.what;
    EXPECT_EQ(ReadFileBytes(LockFile()), PidLine(getpid())) << c.what;
    port.Close();
    EXPECT_FALSE(fs::exists(LockFile())) << c.what;
  }
}

// Anyone may write to a shared lock directory: what lies there under the device's lock name must
// not stop the program. A FIFO nobody writes to would hang a plain open for good.
TEST_F(SerialPortTest, AFifoUnderTheLockNameDoesNotHangTheOpen) {
  ASSERT_EQ(mkfifo(LockFile().c_str(), 0644), 0);
  std::promise<bool> opened;
  std::future<bool> result = opened.get_future();
  std::thread attempt([&] {
    TermiosSerialPort port(Opts());
    opened.set_value(port.OpenDevice(peer_.SlavePath(), 2400));
  });
  const bool finished = result.wait_for(3s) == std::future_status::ready;
  if (!finished) {
    // Let the stuck open go, so the test can end and report.
    const int fd = open(LockFile().c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  }
  attempt.join();
  ASSERT_TRUE(finished) << "the open waited on the FIFO";
  EXPECT_TRUE(result.get());  // it held no PID: replaced like any stale lock
  EXPECT_FALSE(fs::exists(LockFile()));
}

TEST_F(SerialPortTest, WorksWithoutALockDirectory) {
  TermiosSerialPort::Options o = Opts();
  o.lockDir = (lockDir_ / "absent").string();
  TermiosSerialPort port(o);
  ASSERT_TRUE(port.OpenDevice(peer_.SlavePath(), 9600));
  EXPECT_TRUE(port.Write("ATZ\r"));
  EXPECT_TRUE(peer_.WaitForReceived("ATZ\r", 2s));
  // The device locks still keep a second user out.
  TermiosSerialPort second(o);
  EXPECT_FALSE(second.OpenDevice(peer_.SlavePath(), 9600));
}

TEST_F(SerialPortTest, AWriteThePeerNeverTakesTimesOutInAboutASecond) {
  peer_.SetReading(false);
  TermiosSerialPort port(Opts());
  ASSERT_TRUE(port.OpenDevice(peer_.SlavePath(), 9600));
  const std::string chunk(4096, 'x');
  std::optional<Ms> failedAfter;
  for (int chunks = 0; chunks < 1000 && !failedAfter; ++chunks) {
    const auto start = SteadyClock::now();
    if (!port.Write(chunk)) failedAfter = Since(start);
  }
  ASSERT_TRUE(failedAfter) << "the pty never filled";
  EXPECT_GE(failedAfter->count(), 900);
  EXPECT_LT(failedAfter->count(), 2500);
  const auto start = SteadyClock::now();
  port.Close();  // does not wait for output the modem will never take
  EXPECT_LT(Since(start).count(), 2500);
  EXPECT_TRUE(peer_.WaitForHangups(1, 3s));
}

TEST_F(SerialPortTest, WaitsForClearToSendBeforeEachWrite) {
  std::atomic<int> queries{0};
  std::atomic<bool> ctsUp{false};
  TermiosSerialPort::Options o = Opts();
  o.queryCts = [&](int) {
    ++queries;
    return ctsUp ? TermiosSerialPort::Cts::Up : TermiosSerialPort::Cts::Down;
  };
  TermiosSerialPort port(o);
  ASSERT_TRUE(port.OpenDevice(peer_.SlavePath(), 2400));

  // A modem that never raises CTS: the write fails after the limit and sends nothing.
  auto start = SteadyClock::now();
  EXPECT_FALSE(port.Write("ATM0\r"));
  EXPECT_GE(Since(start).count(), 950);
  EXPECT_LT(Since(start).count(), 2000);
  EXPECT_GT(queries.load(), 2);
  EXPECT_LT(queries.load(), 500);  // it naps between looks, it does not spin

  // CTS comes after a while: the write waits for it, then goes out.
  std::thread raise([&] {
    std::this_thread::sleep_for(300ms);
    ctsUp = true;
  });
  start = SteadyClock::now();
  EXPECT_TRUE(port.Write("ATM0\r"));
  const Ms waited = Since(start);
  raise.join();
  EXPECT_GE(waited.count(), 250);
  EXPECT_LT(waited.count(), 1000);
  ASSERT_TRUE(peer_.WaitForReceived("ATM0\r", 2s));
  EXPECT_EQ(peer_.Received(), "ATM0\r");
  const auto bytes = peer_.ReceivedBytes();
  EXPECT_GE(std::chrono::duration_cast<Ms>(bytes.front().at - start).count(), 250);
}

TEST_F(SerialPortTest, ClosingHangsUpAndAReopenStartsClean) {
  TermiosSerialPort port(Opts());
  ASSERT_TRUE(port.OpenDevice(peer_.SlavePath(), 2400));
  ASSERT_TRUE(port.Write("AT\r"));
  ASSERT_TRUE(peer_.WaitForReceived("AT\r", 2s));
  ASSERT_TRUE(Readable(port.WaitFd(), 2000));
  port.Close();
  EXPECT_TRUE(peer_.WaitForHangups(1, 2s));
  port.Close();
  EXPECT_EQ(peer_.Hangups(), 1);

  // The unread reply of the last session is gone; the new one reads only its own.
  ASSERT_TRUE(port.OpenDevice(peer_.SlavePath(), 2400));
  EXPECT_FALSE(port.HasChar());
  ASSERT_TRUE(port.Write("ATE0\r"));
  EXPECT_EQ(ReadUntil(port, "OK\r\n", 2s), "ATE0\r\r\nOK\r\n");
  // Open on an open port closes it first; were the old descriptor kept, its flock would refuse.
  ASSERT_TRUE(port.OpenDevice(peer_.SlavePath(), 1200));
  EXPECT_EQ(ReadFileBytes(LockFile()), PidLine(getpid()));
  port.Close();
  EXPECT_TRUE(peer_.WaitForHangups(2, 2s));
}

TEST_F(SerialPortTest, AModemThatGoesAwayIsNoLongerWaitedOn) {
  auto peer = std::make_unique<ModemPeer>();
  ASSERT_TRUE(peer->Ok());
  TermiosSerialPort port(Opts());
  ASSERT_TRUE(port.OpenDevice(peer->SlavePath(), 2400));
  ASSERT_TRUE(port.Write("AT\r"));
  ASSERT_TRUE(peer->WaitForReceived("AT\r", 2s));
  EXPECT_EQ(ReadUntil(port, "OK\r\n", 2s), "AT\r\r\nOK\r\n");
  peer.reset();  // the far end closes

  EXPECT_FALSE(port.HasChar());
  EXPECT_EQ(port.ReadChar(), -1);
  EXPECT_EQ(port.WaitFd(), -1);  // a hung-up fd is always readable: waiting on it would spin
  const auto start = SteadyClock::now();
  EXPECT_FALSE(port.Write("ATDT5551212\r"));
  EXPECT_LT(Since(start).count(), 1500);
  port.Close();
}

TEST_F(SerialPortTest, DialRepliesAndSilenceComeAsThePeerIsTold) {
  TermiosSerialPort port(Opts());
  ASSERT_TRUE(port.OpenDevice(peer_.SlavePath(), 2400));
  struct Case {
    const char* reply;
    bool echo;
    bool silent;
    const char* line;
    const char* expected;
  } cases[] = {
      {"", true, false, "ATDT5551212", "ATDT5551212\r\r\nOK\r\n"},
      {"NO CARRIER", true, false, "atdp 555", "atdp 555\r\r\nNO CARRIER\r\n"},
      {"ERROR", false, false, "ATDT1", "\r\nERROR\r\n"},
      {"ERROR", false, false, "ATM0", "\r\nOK\r\n"},
      {"", true, false, "\x1b", "\x1b\r"},  // not a command: echoed only
      {"", true, true, "ATZ", ""},
  };
  for (const Case& c : cases) {
    peer_.SetDialReply(c.reply);
    peer_.SetEcho(c.echo);
    peer_.SetSilent(c.silent);
    const std::string line = std::string(c.line) + "\r";
    ASSERT_TRUE(port.Write(line));
    ASSERT_TRUE(peer_.WaitForReceived(line, 2s));
    const std::string want = c.expected;
    const std::string got = ReadUntil(port, want.empty() ? std::string("\xff") : want, 300ms);
    EXPECT_EQ(got, want) << c.line;
    peer_.ClearReceived();
  }
  // A delayed result: the echo at once, the result after the delay.
  peer_.SetSilent(false);
  peer_.SetEcho(true);
  peer_.SetDialReply("CONNECT 2400", 400ms);
  const auto start = SteadyClock::now();
  ASSERT_TRUE(port.Write("ATDT9\r"));
  EXPECT_EQ(ReadUntil(port, "ATDT9\r", 2s), "ATDT9\r");
  EXPECT_LT(Since(start).count(), 300);
  EXPECT_EQ(ReadUntil(port, "CONNECT 2400\r\n", 2s), "\r\nCONNECT 2400\r\n");
  EXPECT_GE(Since(start).count(), 380);
}

// A modem that reads late (a slow peer, a simulator between two looks at the line) still gets
// everything written before the close, also when the port is opened again at once.
TEST_F(SerialPortTest, WhatWasWrittenBeforeACloseStillReachesASlowModem) {
  for (int round = 0; round < 20; ++round) {
    peer_.SetReading(false);
    peer_.ClearReceived();
    TermiosSerialPort port(Opts());
    ASSERT_TRUE(port.OpenDevice(peer_.SlavePath(), 2400));
    ASSERT_TRUE(port.Write("ATM1L2\r"));
    ASSERT_TRUE(port.Write("\x1b\r"));
    port.Close();
    ASSERT_TRUE(port.OpenDevice(peer_.SlavePath(), 2400));
    ASSERT_TRUE(port.Write("ATDT1\r"));
    port.Close();
    peer_.SetReading(true);
    ASSERT_TRUE(peer_.WaitForReceived("ATDT1\r", 1s)) << "round " << round;
    EXPECT_EQ(peer_.Received(), "ATM1L2\r\x1b\rATDT1\r") << "round " << round;
  }
}

// Signals arriving all the time must neither break a transfer nor cut a time limit short.
std::atomic<int> gSignals{0};
void CountSignal(int) { ++gSignals; }

TEST_F(SerialPortTest, SignalsDoNotBreakWritesReadsOrTimeLimits) {
  struct sigaction sa {}, old {};
  sa.sa_handler = CountSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: every blocking call sees EINTR
  ASSERT_EQ(sigaction(SIGUSR2, &sa, &old), 0);
  sigevent sev{};
  sev.sigev_notify = SIGEV_THREAD_ID;  // at this thread, not the peer's
  sev.sigev_signo = SIGUSR2;
  sev._sigev_un._tid = gettid();
  timer_t timer;
  ASSERT_EQ(timer_create(CLOCK_MONOTONIC, &sev, &timer), 0);
  itimerspec every2ms{{0, 2'000'000}, {0, 2'000'000}};
  ASSERT_EQ(timer_settime(timer, 0, &every2ms, nullptr), 0);

  TermiosSerialPort port(Opts());
  ASSERT_TRUE(port.OpenDevice(peer_.SlavePath(), 9600));
  peer_.SetSilent(true);
  std::string big;
  for (int i = 0; i < 200000; ++i) big += static_cast<char>('a' + i % 26);
  big += "<end>";
  EXPECT_TRUE(port.Write(big));
  EXPECT_TRUE(peer_.WaitForReceived("<end>", 5s));
  const std::string got = peer_.Received();
  EXPECT_TRUE(got == big) << got.size() << " bytes arrived of " << big.size();
  peer_.Send("\r\nRING\r\n");
  EXPECT_EQ(ReadUntil(port, "RING\r\n", 2s), "\r\nRING\r\n");

  peer_.SetReading(false);
  std::optional<Ms> failedAfter;
  for (int i = 0; i < 1000 && !failedAfter; ++i) {
    const auto start = SteadyClock::now();
    if (!port.Write(big.substr(0, 4096))) failedAfter = Since(start);
  }
  port.Close();
  timer_delete(timer);
  sigaction(SIGUSR2, &old, nullptr);
  ASSERT_TRUE(failedAfter);
  EXPECT_GE(failedAfter->count(), 900);
  EXPECT_LT(failedAfter->count(), 2500);
  EXPECT_GT(gSignals.load(), 100);
}

}  // namespace
