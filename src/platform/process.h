#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A program running in the background, with no shell and no terminal: it runs in a session of its
// own with standard input from /dev/null, and its output and errors go into one pipe that only
// this program reads, so nothing it prints reaches the screen.
class BackgroundProcess {
 public:
  virtual ~BackgroundProcess() = default;
  // Readable when output has come or the program has ended; -1 once neither can happen again.
  virtual int WaitFd() = 0;
  // Readable when the program has ended (its output left aside); -1 once it has been seen ending.
  virtual int ExitFd() = 0;
  // Waits at most `ms` for the program to end; true when it has.
  virtual bool WaitExit(int ms) = 0;
  // The output that has come since the last call, without waiting.
  virtual std::string ReadOutput() = 0;
  // The exit status once the program has ended (128 + the signal's number after a signal).
  virtual std::optional<int> ExitStatus() = 0;
  // A program still running is ended with everything it started (SIGTERM, then SIGKILL after a
  // moment) and reaped; one that has ended leaves alone what it started.
  virtual void Stop() = 0;
};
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
  // Starts a program in the background; nullptr when it could not be started, with the reason in
  // `error` (the system's text, e.g. "No such file or directory").
  virtual std::unique_ptr<BackgroundProcess> Start(const std::vector<std::string>& argv,
                                                   std::string& error) = 0;
};

class PosixProcessRunner : public ProcessRunner {
 public:
  int Run(const std::vector<std::string>& argv) override;
  std::string Find(const std::string& program) override;
  std::unique_ptr<BackgroundProcess> Start(const std::vector<std::string>& argv,
                                           std::string& error) override;
};
