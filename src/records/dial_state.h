#pragma once
#include <string>
#include <vector>

enum class DialMode { DirectoryEntry, Keypad, KeypadWithPrefix };

// Program-wide state of the last dial and the call timer.
struct DialState {
  DialMode mode = DialMode::DirectoryEntry;
  std::string typedNumber;
  bool ignorePrefix = false;
  std::string dialNumber;
  std::string dialName;  // UTF-8, for the placeholders of a hang-up command
  std::string commandWord;
  std::string callStartTime = "00:00:00";
  double callStartInstant = 0;
  // What the route reports on the Dialing screen's "Modem Says:" line: the modem's characters, a
  // command's first line or error, the softphone's call state.
  std::string routeReply;
  bool callTimerShown = false;
  int nameColumn = 0;
  bool forceHangup = false;
  // The port is open between calls and watched for incoming calls (no sequence is using it).
  bool portWatched = false;
  // Why the modem's port failed last ("COM2: /dev/ttyS1: ..."); empty once it opens again.
  std::string portFailure;
};

// The call log's line in progress.
struct CallLogState {
  bool pending = false;
  bool newFile = false;
  // The pending line's start and the log's size just after it: another program's line written
  // behind it meanwhile (dlv13 --dial) makes the completion write the whole line again.
  std::string pendingStart;
  long long sizeAfterStart = -1;
  // Whole lines (incoming calls) that came while a line was pending: written after it.
  std::vector<std::string> queued;
};
