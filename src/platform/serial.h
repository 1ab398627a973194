#pragma once
#include <string>
#include <string_view>

// One serial connection to the modem. Every failure (no device, lock refused, Clear To Send or
// write time-out) is reported as false; the modem code turns it into "not responding".
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // port 1-4, speed in bits per second; raw 8N1, no wait for carrier.
  virtual bool Open(int port, long speed) = 0;
  virtual bool Write(std::string_view bytes) = 0;
  virtual bool HasChar() = 0;
  virtual int ReadChar() = 0;         // -1 when nothing could be read
  virtual void Close() = 0;           // drops DTR: the hang-up; closing a closed port does nothing
  virtual bool IsOpen() const = 0;
  virtual int WaitFd() const { return -1; }  // readable when a character arrives, -1 if none
  // The device hung up or went away while open (a pty closed, a USB modem pulled).
  virtual bool LineDown() const { return false; }
  // Why the last Open or Write failed, for the user: the device and the reason (the process that
  // holds the port, the system's error); empty when it has not failed since the last Open.
  virtual std::string Failure() const { return {}; }
  // The last Open failed because another program holds the device (its lock, its flock).
  virtual bool HeldByAnother() const { return false; }
};
