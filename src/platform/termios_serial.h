#pragma once
#include "platform/serial.h"

// COM1-COM4 are /dev/ttyS0-/dev/ttyS3 unless DOLVANE_COM1..DOLVANE_COM4 name another device.
class TermiosSerialPort : public SerialPort {
 public:
  TermiosSerialPort();
  ~TermiosSerialPort() override;
  bool Open(int port, long speed) override;
  bool Write(std::string_view bytes) override;
  bool HasChar() override;
  int ReadChar() override;
  void Close() override;
  bool IsOpen() const override;
  int WaitFd() const override;

 private:
  int fd_ = -1;
};
