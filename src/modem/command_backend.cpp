/*
 * Runs an outside command to place or end a call and turns its output and exit status into short
 * texts for the screen. For a call, Start launches the process, Watch drains its output through
 * Take into the line buffers, and the first exit status it sees is kept in status_. From then on
 * Watch and WaitFd do nothing more, and End leaves the process unstopped. RunHangupCommand shares
 * none of that state: it blocks, polling its own process until that ends or the wait is over.
 */
#include "modem/command_backend.h"

#include <algorithm>
#include <cstring>

#include "modem/modem_port.h"
#include "modem/reply_text.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "runtime/app.h"

namespace {

// What is kept of a line: far more than the reply area shows.
constexpr size_t kLineKept = 512;

std::string Basename(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool BlankLine(const std::string& line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

}  // namespace

std::string CannotStartText(const std::string& program, const std::string& error) {
  // The cause is known only as text, so a missing program is recognised by its wording being the
  // same as strerror's for ENOENT.
  if (error == std::strerror(ENOENT)) return ReplyText("Not found: " + Basename(program));
  return ReplyText("Cannot run: " + error);
}

std::string FailedText(int status, const std::string& lastLine) {
  // A status above 128 is read as 128 plus a signal number, so 143 gives "Failed: signal 15". This
  // goes before anything the command printed.
  if (status > 128) return ReplyText("Failed: signal " + std::to_string(status - 128));
  if (!BlankLine(lastLine)) return ReplyText("Failed: " + lastLine);
  return ReplyText("Failed: exit status " + std::to_string(status));
}

bool CommandBackend::Start(App& app, std::string& reply) {
  std::string error;
  process_ = app.platform.process.Start(argv_, error);
  if (!process_) {
    reply = CannotStartText(argv_.empty() ? "" : argv_[0], error);
    return false;
  }
  return true;
}

// Output comes in pieces that may break anywhere, so an unfinished line waits in currentLine_ for
// the next call.
void CommandBackend::Take(const std::string& output) {
  for (char c : output) {
    if (c == '\n') {
      if (!firstLineDone_) firstLineDone_ = true;
      // A blank line does not replace lastLine_, so an error message followed by an empty line is
      // still the one reported.
      if (!BlankLine(currentLine_)) lastLine_ = currentLine_;
      currentLine_.clear();
      continue;
    }
    if (!firstLineDone_ && firstLine_.size() < kLineKept) firstLine_ += c;
    if (currentLine_.size() < kLineKept) currentLine_ += c;
  }
}

DialProgress CommandBackend::Watch(App&, std::string& reply) {
  DialProgress p;
  if (!process_ || status_) return p;
  const std::string output = process_->ReadOutput();
  p.activity = !output.empty();
  Take(output);
  std::string shown = ReplyText(firstLine_);
  status_ = process_->ExitStatus();
  if (status_) {
    // Without this second read, anything printed between the read above and the exit would be
    // lost.
    Take(process_->ReadOutput());  // what it printed last, before it ended
    // A last line without a newline never reached that branch of Take, so it is picked up here.
    if (!BlankLine(currentLine_)) lastLine_ = currentLine_;
    if (*status_ != 0) {
      shown = FailedText(*status_, lastLine_);
      p.failed = true;
    } else if (!firstLineDone_) {
      shown = ReplyText(firstLine_);
    }
  }
  if (shown != reply) {
    reply = shown;
    p.changed = true;
  }
  return p;
}

int CommandBackend::WaitFd(App&) {
  if (!process_ || status_) return -1;
  // Once the first line is in, only the command's end matters: a program that prints without
  // pause would otherwise keep the Dialing screen busy.
  return firstLineDone_ ? process_->ExitFd() : process_->WaitFd();
}

void CommandBackend::End(App& app) {
  ShowHangingUp(app);
  if (process_ && !status_) process_->Stop();
  process_.reset();
}

std::string RunHangupCommand(App& app, const std::vector<std::string>& argv, int waitSeconds) {
  std::string error;
  std::unique_ptr<BackgroundProcess> process = app.platform.process.Start(argv, error);
  if (!process) return CannotStartText(argv.empty() ? "" : argv[0], error);
  const int waitMs = std::max(1, waitSeconds) * 1000;
  const double start = app.platform.clock.SecondsSinceMidnight();
  std::string lastLine, line;
  auto take = [&](const std::string& out) {
    for (char c : out) {
      if (c == '\n') {
        if (!BlankLine(line)) lastLine = line;
        line.clear();
      } else if (line.size() < kLineKept) {
        line += c;
      }
    }
  };
  for (;;) {
    take(process->ReadOutput());
    if (process->ExitStatus()) break;
    // The clock counts from midnight, so the difference turns negative when the day changes during
    // the wait.
    double elapsedMs = (app.platform.clock.SecondsSinceMidnight() - start) * 1000.0;
    if (elapsedMs < 0) elapsedMs = 0;  // midnight: the wait starts again, still bounded
    if (elapsedMs >= waitMs) {
      process->Stop();
      return "it did not end in " + std::to_string(waitMs / 1000) + " s";
    }
    // Short waits keep the output drained while the command runs. The last one is cut to the time
    // left: at 4950 of 5000 ms it is 50. As elapsedMs is below waitMs here, it is at least 1.
    process->WaitExit(std::min(100, waitMs - static_cast<int>(elapsedMs)));
  }
  take(process->ReadOutput());
  if (!BlankLine(line)) lastLine = line;
  const int status = *process->ExitStatus();
  if (status == 0) return "";
  if (status > 128) return "ended by signal " + std::to_string(status - 128);
  if (BlankLine(lastLine)) return "exit status " + std::to_string(status);
  // UTF-8 from the command, in the screen's code page as the dial line's reply is.
  std::string shown = Utf8ToCp437(lastLine).bytes;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return shown;
}
