#pragma once
#include <string_view>

// The printer as a plain text channel. Every carriage return written is sent as CR LF. Any
// failure to open, write or finish the job is "not ready" (false).
class Printer {
 public:
  virtual ~Printer() = default;
  virtual bool Write(std::string_view bytes) = 0;  // opens the job on first use
  virtual bool Finish() = 0;                       // ends the job (closes the device, waits for a command)
};
