#pragma once
// Calls placed by a command (DOLVANE_DIAL): it runs in the background while the Dialing screen
// shows the first line it prints; a command that cannot start or ends with a failure shows its
// error there instead, and the call is not timed.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modem/dial_backend.h"
#include "platform/process.h"

class CommandBackend : public DialBackend {
 public:
  explicit CommandBackend(std::vector<std::string> argv) : argv_(std::move(argv)) {}
  bool Start(App& app, std::string& reply) override;
  DialProgress Watch(App& app, std::string& reply) override;
  int WaitFd(App& app) override;
  // A command still running when the Dialing screen ends is given up: it is stopped with all it
  // started. One that has ended leaves alone whatever it handed the call to.
  void End(App& app) override;
  // The command's end decides; one still running when the wait is over is given up, as the
  // Dialing screen gives it up, and the call counts as placed.
  CallTaken Taken(const DialProgress& last) const override {
    if (last.failed) return CallTaken::kNo;
    if (!status_) return CallTaken::kNotYet;
    return *status_ == 0 ? CallTaken::kYes : CallTaken::kNo;
  }
  bool PlacedWhenWaitEnds() const override { return true; }

 private:
  void Take(const std::string& output);

  std::vector<std::string> argv_;
  std::unique_ptr<BackgroundProcess> process_;
  std::string firstLine_;
  bool firstLineDone_ = false;
  std::string lastLine_, currentLine_;  // the last complete line, the one still coming
  std::optional<int> status_;
};

// The reply for a command that could not be started.
std::string CannotStartText(const std::string& program, const std::string& error);
// The reply for a command that ended with `status` (not 0); `lastLine` is the last line it printed.
std::string FailedText(int status, const std::string& lastLine);

// Runs the hang-up command for H and waits for it at most `waitSeconds` (at least one second);
// "" when it did its work, otherwise what went wrong.
std::string RunHangupCommand(App& app, const std::vector<std::string>& argv, int waitSeconds);
