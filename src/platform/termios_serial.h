#pragma once
#include <functional>
#include <string>

#include "platform/serial.h"

// COM1-COM4 are /dev/ttyS0-/dev/ttyS3 unless DOLVANE_COM1..DOLVANE_COM4 name another device.
//
// The port is held exclusively while open (flock, TIOCEXCL and a UUCP lock file), so a device that
// another program uses fails like a missing modem instead of garbling both conversations.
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
  std::string LastRefusal() const override { return refusal_; }

  // The device COMn maps to ("" for a port outside 1-4).
  static std::string DevicePath(int port);
  // The UUCP lock file name for a device, e.g. "LCK..ttyS0".
  static std::string LockName(const std::string& devicePath);

 private:
  bool TakeLockFile(const std::string& devicePath);
  void DropLockFile();
  bool WaitForCts();

  Options options_;
  int fd_ = -1;
  int pending_ = -1;      // a byte HasChar has already read
  bool lineDown_ = false;  // the device hung up or failed; nothing more will be read
  std::string lockPath_;   // our UUCP lock file, "" when none was made
  std::string refusal_;
};
