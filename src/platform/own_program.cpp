/*
 * Resolves folders against the running binary's path from /proc, and asks isatty about standard
 * output.
 */
#include "platform/own_program.h"

#include <unistd.h>

std::string FolderBesideProgram(std::string_view relative, std::string_view file) {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  // readlink writes no terminating NUL, so its count sets the length.
  const std::string exe(buf, static_cast<size_t>(n));
  // "/usr/bin/app" with "../share" gives "/usr/bin/../share", not normalized.
  const std::string dir = exe.substr(0, exe.rfind('/')) + "/" + std::string(relative);
  return access((dir + "/" + std::string(file)).c_str(), R_OK) == 0 ? dir : "";
}

bool StandardOutputIsTerminal() { return isatty(kStandardOutputFd) == 1; }
