#include "platform/printer_channel.h"

// Not built yet: the printer is never ready.
PrinterChannel::PrinterChannel(std::string target) : target_(std::move(target)) {}
PrinterChannel::~PrinterChannel() = default;
bool PrinterChannel::Write(std::string_view) { return false; }
bool PrinterChannel::Finish() { return false; }
