#pragma once
#include <string>
#include <vector>

// Runs an external program in the foreground (no shell in between) and waits for it.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Returns the exit status, or -1 when the program could not be started.
  virtual int Run(const std::vector<std::string>& argv) = 0;
  // Finds a program on PATH (or a path containing '/'); "" when absent.
  virtual std::string Find(const std::string& program) = 0;
};

class PosixProcessRunner : public ProcessRunner {
 public:
  int Run(const std::vector<std::string>& argv) override;
  std::string Find(const std::string& program) override;
};
