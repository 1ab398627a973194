#pragma once
#include <string>
#include <string_view>

#include "platform/printer.h"

// The printer behind DOLVANE_PRINTER: a device or file path (a leading "~/" is the home directory),
// or a command after a leading '|' (split into words by the shell's quoting rules, run without a
// shell, the job on its standard input). The job is opened by the
// first Write and ended by Finish; a failed Write ends it too, so the next Write tries afresh.
class PrinterChannel : public Printer {
 public:
  // An empty or blank target means DefaultTarget() for this process's PATH.
  explicit PrinterChannel(std::string target, int stallMs = 2000, int finishWaitMs = 10000);
  ~PrinterChannel() override;
  PrinterChannel(const PrinterChannel&) = delete;
  PrinterChannel& operator=(const PrinterChannel&) = delete;

  bool Write(std::string_view bytes) override;
  bool Finish() override;

  const std::string& Target() const { return target_; }

  // "|lp" when an executable lp is on `path` (a PATH-style list), else "/dev/lp0".
  static std::string DefaultTarget(std::string_view path);
  // The target for a DOLVANE_PRINTER value (nullptr when unset) and a PATH value.
  static std::string ChooseTarget(const char* printerVar, const char* pathVar);

 private:
  bool Open();
  bool OpenCommand(std::string_view command);
  bool OpenPath();
  bool Send(std::string_view bytes);
  bool Close();  // true when the job ended well
  bool ReapChild(int waitMs);

  std::string target_;
  int stallMs_;
  int finishWaitMs_;
  int fd_ = -1;
  int child_ = -1;       // pid of the print command, -1 when none
  bool pollable_ = true; // false for character devices, which may not implement poll
};
