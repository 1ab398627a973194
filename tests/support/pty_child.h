#pragma once
// A forked child on a pseudo-terminal of 80x25 (its standard input, output and error) that reports
// what it does in lines on a pipe, while the parent plays the user: it types, and keeps everything
// the child writes to the terminal.
#include <functional>
#include <string>

class PtyChild {
 public:
  // `child` runs in the child process with the write end of the report pipe; it must not return.
  explicit PtyChild(const std::function<void(int report)>& child);
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  bool Started() const { return pid_ > 0; }
  void Send(const std::string& bytes);
  // The child's next report line, "(no report)" after the time-out. The terminal output that
  // arrives meanwhile is kept, and whatever is waiting on the terminal when the line arrives too.
  std::string Line(int timeoutMs = 5000);
  // Whether the terminal output kept so far comes to hold `text` within the time: what the child
  // wrote reaches this side a little after its write, not necessarily before its next report.
  bool WaitOutput(const std::string& text, int timeoutMs = 5000);
  // The terminal output kept so far, which is then forgotten.
  std::string TakeOutput();

 private:
  void ReadOutput();
  int pid_ = -1;
  int master_ = -1, report_ = -1;
  std::string lines_, output_;
};

// In the child: one report line.
void Report(int report, const std::string& line);
