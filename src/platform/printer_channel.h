#pragma once
#include <string>

#include "platform/printer.h"

// DOLVANE_PRINTER names a device or file, or a command after a leading '|'. Default: "|lp" when
// lp is installed, else /dev/lp0.
class PrinterChannel : public Printer {
 public:
  explicit PrinterChannel(std::string target);
  ~PrinterChannel() override;
  bool Write(std::string_view bytes) override;
  bool Finish() override;

 private:
  std::string target_;
};
