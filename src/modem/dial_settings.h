#pragma once
// How calls are placed: through the modem on the serial port (the default), through a command, or
// through the baresip softphone. Chosen by DOLVANE_DIAL and DOLVANE_HANGUP, or by the same settings
// in dolvane.conf in the data directory, the variables winning.
#include <optional>
#include <string>
#include <string_view>

class App;

inline constexpr const char* kDialConfName = "dolvane.conf";

enum class DialRoute { Modem, Command, Baresip };

// What the modem is sent: the dial line as it has always been, a voice call (the dial line ends in
// ";" so the modem goes back to command mode instead of waiting for a carrier), or a GSM voice
// call ("ATD", the number in E.164, ";"; hung up with AT+CHUP and ATH).
enum class HayesMode { Standard, Voice, Gsm };

struct DialSettings {
  DialRoute route = DialRoute::Modem;
  HayesMode hayesMode = HayesMode::Standard;
  std::string dialCommand;    // DialRoute::Command: the command line with its placeholders
  std::string hangupCommand;  // for H; may be empty
  std::string host;           // DialRoute::Baresip: its control socket
  int port = 0;
  std::string target = "{digits}";  // DialRoute::Baresip: what is dialed, with placeholders
  // mouse = on: the wheel and clicks on the directory screen (read at the start).
  bool mouse = false;
  // DialRoute::Modem: the command that turns caller ID on (AT+VCID=1, a GSM modem's AT+CLIP=1,
  // or dolvane.conf's callerid); empty ("callerid = none"): the port is not watched for calls.
  std::string callerIdCommand = "AT+VCID=1";
  // The first fault found in the file or the variables, e.g. "dolvane.conf, line 3: ..."; while it
  // is set nothing is dialed or sent anywhere.
  std::string problem;
};

// What is known of dolvane.conf besides its text.
struct ConfFileState {
  bool unreadable = false;  // there, but it cannot be read (or may not be used)
  std::string why = "";     // the reason, when there is one to tell
  // Owned by the user (or root) and writable by no one else: only then may it name a command
  // (dial, hangup), as ssh holds its configuration to.
  bool guarded = true;
};

// The rules alone: the variables' values ("" when unset) and the file's text (nullopt: no file).
DialSettings MakeDialSettings(const std::string& dialVariable, const std::string& hangupVariable,
                              const std::optional<std::string>& confText, const ConfFileState& file = {});

// The settings in force now: the variables and dolvane.conf in the data directory.
DialSettings ReadDialSettings(App& app);
