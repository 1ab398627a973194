#pragma once
#include <string>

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
  // Why the modem's port failed last ("COM2: /dev/ttyS1: ..."); empty once it opens again.
  std::string portFailure;
};

// The call log's line in progress.
struct CallLogState {
  bool pending = false;
  bool newFile = false;
};
