#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "modem/dial_settings.h"
#include "records/app_config.h"

class App;

void OpenModemPort(App& app);
void SendModemLine(App& app, std::string_view text);
void CloseModemPort(App& app);
// The speaker and set-up commands; with no modem it only closes the pop-ups.
void RunModemSetup(App& app);
// H: the modem's forced hang-up, or the hang-up of the route that dolvane.conf chooses.
void ForceHangup(App& app);
// "Hanging Up Modem!" in the dialer's window, at once: every route's end of a dial shows it.
void ShowHangingUp(App& app);
// The end of a dial: "Hanging Up Modem!", the hang-up lines of the mode, the port closed.
void HangUpModem(App& app, HayesMode mode = HayesMode::Standard);
// Only where calls go through the modem.
void ResetModemAtExit(App& app);
// Between calls: the port open again with caller ID on, watched for incoming calls while the
// program waits for keys (the modem route with a caller-ID command only). A port that cannot be
// had now is left closed: the next dial tells why.
void WatchForCalls(App& app);
// The softphone's connection kept for incoming calls while the route is baresip, dropped when not.
void FollowRoute(App& app, const DialSettings& settings);
// The not-responding message; the command loop then opens the setup menu.
void ModemNotResponding(App& app);

// --- The sequences as data, so their bytes and pauses can be checked without a port. ---

struct ModemStep {
  enum class Kind { Open, Close, Pause, Send } kind;
  int units = 0;     // Pause: delay units (milliseconds)
  std::string line;  // Send: the line without its carriage return
  bool operator==(const ModemStep&) const = default;
};

// The line that drops the modem back to command mode.
inline constexpr std::string_view kEscapeLine = "\x1b";

// "ATM0" for a silent speaker, otherwise "ATM1L" and the volume's digits.
std::string SpeakerCommand(int volume);
// commandDelay x multiplier, with commandDelay held to its 0-99 range.
int CommandPause(int commandDelay, int multiplier);

// What ends a call: the escape line as it has always been; "ATH" for a voice call, which leaves
// the modem in command mode; AT+CHUP (the GSM voice hang-up) and ATH for a GSM modem.
std::vector<std::string> HangupLines(HayesMode mode);

// The set-up: speaker, the set-up line, the caller-ID command when there is one, the escape line;
// the port closed at its end unless it is kept open to watch for calls.
std::vector<ModemStep> SetupSteps(const AppConfig& config, std::string_view callerId = {},
                                  bool keepOpen = false);
std::vector<ModemStep> ForceHangupSteps(const AppConfig& config, HayesMode mode = HayesMode::Standard);
std::vector<ModemStep> ExitResetSteps(const AppConfig& config, HayesMode mode = HayesMode::Standard);
