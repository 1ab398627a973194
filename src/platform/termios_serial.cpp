#include "platform/termios_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/files.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

int MsLeft(SteadyClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  if (left <= 0) return 0;
  return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// Sleeps without spinning; a signal only shortens the nap.
void Nap(int ms) { poll(nullptr, 0, ms); }

speed_t BaudFor(long speed) {
  switch (speed) {
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The PID in a lock file, 0 when the file holds none (empty, garbage) and -1 when it cannot be read.
long ReadLockPid(const std::string& path) {
  // Non-blocking: a FIFO under the lock name (the directory may be writable by all) must not hang
  // the open. Only a plain file can hold a PID.
  const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 0;
  }
  char buf[32] = {};
  ssize_t n;
  do {
    n = ::read(fd, buf, sizeof buf - 1);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return 0;
  buf[n] = '\0';
  char* end = nullptr;
  const long pid = std::strtol(buf, &end, 10);
  if (end == buf || pid <= 0 || pid > INT_MAX) return 0;
  return pid;
}

// The command name of a process (from /proc), printable, or "" when it cannot be read.
std::string ProcessName(long pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/comm";
  const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char buf[64] = {};
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  std::string name;
  for (ssize_t i = 0; i < n && buf[i] != '\n'; ++i)
    name += (buf[i] > 0x20 && buf[i] < 0x7F) ? buf[i] : '?';
  return name;
}

std::string SystemError(int error) { return std::strerror(error); }

bool ProcessAlive(long pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The terminal the program is shown on (by any of its names, /dev/tty included): the modem
// commands would be written onto the screen and the keys read as replies.
bool IsOwnTerminal(int fd) {
  const pid_t session = ::tcgetsid(fd);
  if (session >= 0 && session == ::getsid(0)) return true;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  for (int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat o {};
    if (::fstat(own, &o) == 0 && S_ISCHR(o.st_mode) && o.st_rdev == st.st_rdev) return true;
  }
  return false;
}

TermiosSerialPort::Cts QueryCtsByIoctl(int fd) {
  int lines = 0;
  if (::ioctl(fd, TIOCMGET, &lines) != 0) return TermiosSerialPort::Cts::Unknown;
  return (lines & TIOCM_CTS) ? TermiosSerialPort::Cts::Up : TermiosSerialPort::Cts::Down;
}

}  // namespace

TermiosSerialPort::TermiosSerialPort() : TermiosSerialPort(Options{}) {}

TermiosSerialPort::TermiosSerialPort(Options options) : options_(std::move(options)) {
  if (!options_.queryCts) options_.queryCts = QueryCtsByIoctl;
}

TermiosSerialPort::~TermiosSerialPort() { Close(); }

std::string TermiosSerialPort::DevicePath(int port) {
  if (port < 1 || port > 4) return "";
  const std::string name = "DOLVANE_COM" + std::to_string(port);
  const char* device = std::getenv(name.c_str());
  if (device && *device) return device;
  return "/dev/ttyS" + std::to_string(port - 1);
}

std::vector<std::string> TermiosSerialPort::LockNames(const std::string& devicePath) {
  std::vector<std::string> names;
  // Other serial programs take the last part of the name they were given, link or not.
  const size_t slash = devicePath.find_last_of('/');
  const std::string given = slash == std::string::npos ? devicePath : devicePath.substr(slash + 1);
  if (!given.empty()) names.push_back("LCK.." + given);
  std::string resolved = LockName(devicePath);
  if (names.empty() || names.front() != resolved) names.push_back(std::move(resolved));
  return names;
}

bool TermiosSerialPort::Fail(std::string reason) {
  failure_ = device_ + ": " + std::move(reason);
  // The device's name comes from the environment: nothing in it may act on a terminal.
  for (char& c : failure_)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return false;
}

std::string TermiosSerialPort::LockName(const std::string& devicePath) {
  // Resolve links so that two names for one device share one lock.
  std::string path = devicePath;
  if (char* real = ::realpath(devicePath.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  std::string name;
  if (path.rfind("/dev/", 0) == 0) {
    name = path.substr(5);  // /dev/pts/3 becomes pts_3, not a bare "3"
    for (char& c : name)
      if (c == '/') c = '_';
  } else {
    const size_t slash = path.find_last_of('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
  }
  return "LCK.." + name;
}

bool TermiosSerialPort::Open(int port, long speed) {
  Close();
  const std::string path = DevicePath(port);
  if (path.empty()) {
    failure_ = "COM" + std::to_string(port) + ": no such port (COM1 to COM4)";
    return false;
  }
  return OpenDevice(path, speed);
}

bool TermiosSerialPort::OpenDevice(const std::string& path, long speed) {
  Close();
  device_ = path;
  failure_.clear();
  heldByAnother_ = false;
  const speed_t baud = BaudFor(speed);
  if (baud == B0) return Fail(std::to_string(speed) + " bps is not a speed a serial port has");

  // Non-blocking so that the open does not wait for carrier.
  const int fd = OpenRetrying(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    heldByAnother_ = errno == EBUSY;  // TIOCEXCL: another program has it open exclusively
    return Fail(SystemError(errno));
  }
  if (IsOwnTerminal(fd)) {
    ::close(fd);
    return Fail("the terminal this program runs on, which is not used as a modem");
  }
  bool exclusive = false;
  auto fail = [&](std::string reason) {
    if (exclusive) ::ioctl(fd, TIOCNXCL);  // others may still hold the device: leave it shareable
    ::close(fd);
    DropLockFiles();
    if (!reason.empty()) Fail(std::move(reason));
    return false;
  };

  termios t{};
  if (::tcgetattr(fd, &t) != 0) return fail("not a serial device (" + SystemError(errno) + ")");
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    heldByAnother_ = errno == EWOULDBLOCK;
    return fail(errno == EWOULDBLOCK ? "in use by another program, which holds the device locked"
                                     : "cannot lock the device (" + SystemError(errno) + ")");
  }
  if (!TakeLockFiles(path)) return fail("");  // the reason is noted already
  exclusive = ::ioctl(fd, TIOCEXCL) == 0;

  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  const std::string cannotSet = "cannot set the line to " + std::to_string(speed) + " bps 8N1";
  if (::cfsetispeed(&t, baud) != 0 || ::cfsetospeed(&t, baud) != 0) return fail(cannotSet);
  do {
    rc = ::tcsetattr(fd, TCSANOW, &t);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return fail(cannotSet + " (" + SystemError(errno) + ")");
  // tcsetattr succeeds when any part applied; make sure the speed did.
  termios now{};
  if (::tcgetattr(fd, &now) != 0 || ::cfgetospeed(&now) != baud) return fail(cannotSet);

  // Replies left over from an earlier session are not this one's. Output is left alone: on a pty
  // flushing it would take back what the last session sent and the far side has not read yet.
  ::tcflush(fd, TCIFLUSH);
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd, TIOCMBIS, &lines);  // a device without modem lines refuses; nothing to raise then

  fd_ = fd;
  pending_ = -1;
  lineDown_ = false;
  return true;
}

bool TermiosSerialPort::TakeLockFiles(const std::string& devicePath) {
  lockPaths_.clear();
  for (const std::string& name : LockNames(devicePath))
    if (!TakeLockFile(name)) return false;  // the caller drops those already taken
  return true;
}

bool TermiosSerialPort::TakeLockFile(const std::string& lockName) {
  const std::string lockPath = options_.lockDir + "/" + lockName;
  const long myPid = static_cast<long>(::getpid());
  char content[16];
  std::snprintf(content, sizeof content, "%10ld\n", myPid);
  // Without a lock file of our own (no writable lock directory, a full disk) a live lock of
  // another program is still honoured; the device locks guard the rest.
  auto heldByOther = [&](long holder) {
    heldByAnother_ = true;
    const std::string name = ProcessName(holder);
    return Fail("in use by process " + std::to_string(holder) + (name.empty() ? "" : " (" + name + ")") +
                ", which holds the lock " + lockPath);
  };
  auto withoutOwnLock = [&] {
    const long holder = ReadLockPid(lockPath);
    return holder != myPid && ProcessAlive(holder) ? heldByOther(holder) : true;
  };

  for (int attempt = 0; attempt < 3; ++attempt) {
    // Write the whole file under a private name and link it into place, so that nobody ever
    // reads a half-written lock.
    static std::atomic<unsigned> counter{0};
    const std::string tmp = options_.lockDir + "/LTMP." + std::to_string(myPid) + "." +
                            std::to_string(++counter);
    const int fd = OpenRetrying(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return withoutOwnLock();
    const bool written = WriteFully(fd, content);
    ::close(fd);
    int linked = -1;
    int linkErrno = 0;
    if (written) {
      linked = ::link(tmp.c_str(), lockPath.c_str());
      linkErrno = errno;
    }
    ::unlink(tmp.c_str());
    if (!written) return withoutOwnLock();
    if (linked == 0) {
      lockPaths_.push_back(lockPath);
      return true;
    }
    if (linkErrno != EEXIST) {
      // A file system without hard links: fall back to an exclusive create.
      const int direct =
          OpenRetrying(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (direct >= 0) {
        const bool ok = WriteFully(direct, content);
        ::close(direct);
        if (!ok) {
          ::unlink(lockPath.c_str());
          return withoutOwnLock();
        }
        lockPaths_.push_back(lockPath);
        return true;
      }
      if (errno != EEXIST) return withoutOwnLock();
    }
    const long holder = ReadLockPid(lockPath);
    // Our own PID can only be a leftover: this process already holds the device's flock, so no
    // other port object of ours has it.
    if (holder != myPid && ProcessAlive(holder)) return heldByOther(holder);
    ::unlink(lockPath.c_str());  // stale: its process is gone
  }
  return Fail("cannot take the lock " + lockPath + ": it keeps coming back");
}

void TermiosSerialPort::DropLockFiles() {
  for (const std::string& path : lockPaths_)
    if (ReadLockPid(path) == static_cast<long>(::getpid())) ::unlink(path.c_str());
  lockPaths_.clear();
}

bool TermiosSerialPort::WaitForCts() {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(options_.ctsWaitMs);
  for (;;) {
    const Cts cts = options_.queryCts(fd_);
    if (cts != Cts::Down) return true;  // up, or no modem lines to ask
    const int left = MsLeft(deadline);
    if (left == 0)
      return Fail("the modem did not raise Clear To Send within " +
                  std::to_string(options_.ctsWaitMs) + " ms");
    Nap(left < 10 ? left : 10);
  }
}

bool TermiosSerialPort::Write(std::string_view bytes) {
  if (fd_ < 0) return Fail("the port is not open");
  if (bytes.empty()) return true;
  if (!WaitForCts()) return false;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(options_.writeTimeoutMs);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Fail(SystemError(errno));
    const std::string stuck =
        "the device took nothing for " + std::to_string(options_.writeTimeoutMs) + " ms";
    const int left = MsLeft(deadline);
    if (left == 0) return Fail(stuck);
    pollfd p{fd_, POLLOUT, 0};
    const int r = ::poll(&p, 1, left);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return Fail(SystemError(errno));
    if (r == 0) return Fail(stuck);  // the device took nothing within the limit
    if ((p.revents & POLLOUT) == 0) return Fail("the device hung up");
  }
  return true;
}

bool TermiosSerialPort::HasChar() {
  if (pending_ >= 0) return true;
  if (fd_ < 0 || lineDown_) return false;
  unsigned char c = 0;
  for (;;) {
    const ssize_t n = ::read(fd_, &c, 1);
    if (n == 1) {
      pending_ = c;
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    // End of file or an error: the other side hung up. Stop reporting the fd as a wake-up
    // source, or every wait on it would return at once.
    lineDown_ = true;
    return false;
  }
}

int TermiosSerialPort::ReadChar() {
  if (!HasChar()) return -1;
  const int c = pending_;
  pending_ = -1;
  return c;
}

void TermiosSerialPort::Close() {
  if (fd_ < 0) return;
  // Let queued output go out while it is moving, then throw away only what is stuck: a close with
  // output held up by flow control would otherwise wait for the driver's closing time-out. An
  // empty queue is not flushed at all, because on a pty the flush would also take back what the
  // far side has not read yet.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(2000);
  auto lastProgress = SteadyClock::now();
  int queued = 0;
  while (::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0 && MsLeft(deadline) > 0) {
    Nap(10);
    int after = 0;
    if (::ioctl(fd_, TIOCOUTQ, &after) != 0) break;
    if (after < queued) {
      lastProgress = SteadyClock::now();
    } else if (SteadyClock::now() - lastProgress > std::chrono::milliseconds(200)) {
      break;
    }
  }
  if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued > 0) ::tcflush(fd_, TCOFLUSH);
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd_, TIOCMBIC, &lines);  // the hang-up; HUPCL repeats it on the last close
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);  // not retried on EINTR: the descriptor is gone either way
  fd_ = -1;
  pending_ = -1;
  lineDown_ = false;
  DropLockFiles();
}

bool TermiosSerialPort::IsOpen() const { return fd_ >= 0; }

int TermiosSerialPort::WaitFd() const { return fd_ >= 0 && !lineDown_ ? fd_ : -1; }
