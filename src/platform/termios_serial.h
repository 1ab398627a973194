#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/serial.h"

// COM1-COM4 are /dev/ttyS0-/dev/ttyS3 unless DOLVANE_COM1..DOLVANE_COM4 name another device.
//
// The port is held exclusively while open (flock, TIOCEXCL and UUCP lock files), so a device that
// another program uses fails like a missing modem instead of garbling both conversations. A device
// reached through a symbolic link (/dev/modem, /dev/serial/by-id/..., iaxmodem's device) is
// locked under the name given, as other serial programs name their lock, and under the device
// the link resolves to.
class TermiosSerialPort : public SerialPort {
 public:
  // State of Clear To Send as the device reports it.
  enum class Cts { Down, Up, Unknown };  // Unknown: the device has no modem lines (a pty)

  struct Options {
    std::string lockDir = "/var/lock";  // UUCP lock files; skipped where not writable
    int ctsWaitMs = 1000;
    int writeTimeoutMs = 1000;
    // How CTS is read; empty means TIOCMGET. Tests replace it to play a modem that never raises it.
    std::function<Cts(int fd)> queryCts;
  };

  TermiosSerialPort();
  explicit TermiosSerialPort(Options options);
  ~TermiosSerialPort() override;
  TermiosSerialPort(const TermiosSerialPort&) = delete;
  TermiosSerialPort& operator=(const TermiosSerialPort&) = delete;

  bool Open(int port, long speed) override;
  // Opens a device by path, bypassing the COM mapping.
  bool OpenDevice(const std::string& path, long speed);
  bool Write(std::string_view bytes) override;
  bool HasChar() override;
  int ReadChar() override;
  void Close() override;
  bool IsOpen() const override;
  int WaitFd() const override;
  bool LineDown() const override { return fd_ >= 0 && lineDown_; }

  // The device COMn maps to ("" for a port outside 1-4).
  static std::string DevicePath(int port);
  // The UUCP lock file name for a device, e.g. "LCK..ttyS0", from the device a link resolves to.
  static std::string LockName(const std::string& devicePath);
  // Every lock file name the device is held under: the name given ("LCK..modem" for /dev/modem)
  // and LockName's; one name when they agree.
  static std::vector<std::string> LockNames(const std::string& devicePath);
  std::string Failure() const override { return failure_; }
  bool HeldByAnother() const override { return heldByAnother_; }

 private:
  bool TakeLockFiles(const std::string& devicePath);
  bool TakeLockFile(const std::string& lockName);
  void DropLockFiles();
  bool WaitForCts();
  bool Fail(std::string reason);  // notes why, for Failure(); returns false

  Options options_;
  int fd_ = -1;
  int pending_ = -1;      // a byte HasChar has already read
  bool lineDown_ = false;  // the device hung up or failed; nothing more will be read
  std::vector<std::string> lockPaths_;  // our UUCP lock files
  std::string device_;     // the path being opened or open
  std::string failure_;
  bool heldByAnother_ = false;
};
