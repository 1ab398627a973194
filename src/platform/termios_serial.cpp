#include "platform/termios_serial.h"

// Not built yet: every open fails.
TermiosSerialPort::TermiosSerialPort() = default;
TermiosSerialPort::~TermiosSerialPort() = default;
bool TermiosSerialPort::Open(int, long) { return false; }
bool TermiosSerialPort::Write(std::string_view) { return false; }
bool TermiosSerialPort::HasChar() { return false; }
int TermiosSerialPort::ReadChar() { return -1; }
void TermiosSerialPort::Close() {}
bool TermiosSerialPort::IsOpen() const { return fd_ >= 0; }
int TermiosSerialPort::WaitFd() const { return -1; }
