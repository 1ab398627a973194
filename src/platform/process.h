#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The words of a command line written as for a shell, without a shell: blanks, tabs and newlines
// separate words; '...' keeps everything literally; "..." keeps everything but a backslash before
// $ ` " \ or a newline; elsewhere a backslash keeps the next character as it is. Nothing is
// expanded (no variables, patterns or ~). nullopt when a quote is not closed or the line ends in a
// lone backslash.
std::optional<std::vector<std::string>> SplitCommandWords(std::string_view line);

// A leading "~/" as the home directory ($HOME, else the password entry); anything else as it is.
std::string ExpandHome(const std::string& path);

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
