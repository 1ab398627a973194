/*
 * Forks a child onto a new pseudo-terminal and gives it a pipe for report lines. The parent types
 * through the master side and gathers two streams apart: reports in lines_, terminal output in
 * output_. Waiting for a report also collects terminal output, so a child that writes much to the
 * screen is not held up by a full terminal.
 */
#include "support/pty_child.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

PtyChild::PtyChild(const std::function<void(int report)>& child) {
  int report[2];
  if (pipe(report) != 0) return;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ == 0) {
    close(report[0]);
    child(report[1]);
    // Reached only if `child` returns; _exit leaves out the exit handlers and stdio buffers copied
    // from the parent.
    _exit(9);
  }
  // With the parent's copy closed, the pipe reports its end once the child's side is gone.
  close(report[1]);
  report_ = report[0];
}

PtyChild::~PtyChild() {
  // The check matters: kill with -1 would signal every process the user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (report_ >= 0) close(report_);
}

void PtyChild::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void PtyChild::ReadOutput() {
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    // The master is a blocking descriptor, so each read is made only when poll promises data.
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return;
    output_.append(buf, static_cast<std::size_t>(n));
  }
}

std::string PtyChild::Line(int timeoutMs) {
  for (int waited = 0; waited < timeoutMs;) {
    const auto nl = lines_.find('\n');
    if (nl != std::string::npos) {
      ReadOutput();
      std::string line = lines_.substr(0, nl);
      lines_.erase(0, nl + 1);
      return line;
    }
    pollfd fds[2] = {{report_, POLLIN, 0}, {master_, POLLIN, 0}};
    // Only idle polls count as time: 5000 allows 100 of them, and a busy child extends the wait.
    if (poll(fds, 2, 50) == 0) waited += 50;
    if (fds[1].revents & POLLIN) ReadOutput();
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buf[4096];
      const ssize_t n = read(report_, buf, sizeof buf);
      // The end of the pipe gives "(no report)" at once, without using up the time-out.
      if (n <= 0) break;
      lines_.append(buf, static_cast<std::size_t>(n));
    }
  }
  return "(no report)";
}

bool PtyChild::WaitOutput(const std::string& text, int timeoutMs) {
  for (int waited = 0; output_.find(text) == std::string::npos; waited += 10) {
    if (waited >= timeoutMs) return false;
    pollfd p{master_, POLLIN, 0};
    poll(&p, 1, 10);
    ReadOutput();
  }
  return true;
}

std::string PtyChild::TakeOutput() {
  ReadOutput();
  std::string out;
  out.swap(output_);
  return out;
}

void Report(int report, const std::string& line) {
  const std::string l = line + "\n";
  if (write(report, l.data(), l.size()) < 0) _exit(3);
}
