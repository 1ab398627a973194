#include "modem/modem_port.h"

#include <algorithm>

#include "modem/dial_backend.h"
#include "modem/incoming_call.h"
#include "platform/serial.h"
#include "runtime/app.h"

namespace {

using Step = ModemStep;
using Kind = ModemStep::Kind;

Step Pause(const AppConfig& c, int multiplier) {
  return {Kind::Pause, CommandPause(c.commandDelay, multiplier), {}};
}
Step Send(std::string line) { return {Kind::Send, 0, std::move(line)}; }
Step Open() { return {Kind::Open, 0, {}}; }
Step Close() { return {Kind::Close, 0, {}}; }

// Keeps the port's own account of the failure for the setup menu and the exit.
void NotePortFailure(App& app) {
  const std::string why = app.platform.serial.Failure();
  app.dial.portFailure =
      "COM" + std::to_string(PortNumber(app.config.comPort)) + ": " + (why.empty() ? "not responding" : why);
}

void RunSteps(App& app, const std::vector<ModemStep>& steps) {
  for (const ModemStep& s : steps) {
    switch (s.kind) {
      case Kind::Open: OpenModemPort(app); break;
      case Kind::Close: CloseModemPort(app); break;
      case Kind::Pause: app.Delay(s.units); break;
      case Kind::Send: SendModemLine(app, s.line); break;
    }
  }
}

}  // namespace

std::string SpeakerCommand(int volume) {
  return volume == 0 ? "ATM0" : "ATM1L" + std::to_string(volume);
}

// A value past 99 can only come from a hand-edited file; taken as it stands it would freeze the
// program for minutes at every set-up.
int CommandPause(int commandDelay, int multiplier) {
  return std::clamp(commandDelay, 0, 99) * multiplier;
}

std::vector<ModemStep> SetupSteps(const AppConfig& c, std::string_view callerId, bool keepOpen) {
  std::vector<ModemStep> steps{Open(),
                               Pause(c, 30),
                               Send(SpeakerCommand(c.speakerVolume)),
                               Pause(c, 45),
                               Send(c.modemSetup),
                               Pause(c, 45)};
  if (!callerId.empty()) {
    steps.push_back(Send(std::string(callerId)));
    steps.push_back(Pause(c, 45));
  }
  steps.push_back(Send(std::string(kEscapeLine)));
  steps.push_back(Pause(c, 30));
  if (!keepOpen) steps.push_back(Close());
  return steps;
}

std::vector<std::string> HangupLines(HayesMode mode) {
  switch (mode) {
    case HayesMode::Voice: return {"ATH"};
    case HayesMode::Gsm: return {"AT+CHUP", "ATH"};
    case HayesMode::Standard: break;
  }
  return {std::string(kEscapeLine)};
}

std::vector<ModemStep> ForceHangupSteps(const AppConfig& c, HayesMode mode) {
  std::vector<ModemStep> steps{Pause(c, 30), Close(), Pause(c, 30), Open(), Pause(c, 30)};
  for (std::string& line : HangupLines(mode)) {
    steps.push_back(Send(std::move(line)));
    steps.push_back(Pause(c, 30));
  }
  steps.push_back(Close());
  return steps;
}

std::vector<ModemStep> ExitResetSteps(const AppConfig& c, HayesMode mode) {
  std::vector<ModemStep> steps{Close(), Pause(c, 30), Open(), Pause(c, 30)};
  for (std::string& line : HangupLines(mode)) {
    steps.push_back(Send(std::move(line)));
    steps.push_back(Pause(c, 30));
  }
  steps.push_back(Close());
  return steps;
}

// The serial layer maps COM1-COM4 to devices itself, so there is no port routing to do here.
void OpenModemPort(App& app) {
  SerialPort& port = app.platform.serial;
  app.dial.portWatched = false;  // a sequence has the port now
  if (port.IsOpen()) port.Close();
  if (!port.Open(PortNumber(app.config.comPort), app.config.modemSpeed)) throw ModemNotRespondingError{};
  app.dial.portFailure.clear();
}

void SendModemLine(App& app, std::string_view text) {
  std::string line(text);
  line += '\r';
  if (!app.platform.serial.Write(line)) throw ModemNotRespondingError{};
}

void CloseModemPort(App& app) {
  app.dial.portWatched = false;
  app.platform.serial.Close();
}

void FollowRoute(App& app, const DialSettings& s) {
  IncomingCalls* incoming = IncomingCallsOf(app);
  if (!incoming) return;
  const bool softphone = s.problem.empty() && s.route == DialRoute::Baresip && !app.options.noModem;
  incoming->UseSoftphone(softphone ? s.host : "", s.port);
}

void RunModemSetup(App& app) {
  if (app.options.noModem) {
    app.popups.CloseAll();
    return;
  }
  const DialSettings settings = ReadDialSettings(app);
  FollowRoute(app, settings);
  if (!settings.problem.empty() || settings.route != DialRoute::Modem) {
    // Another route has no modem to set up; a faulty setting is told at the first dial or H.
    app.popups.CloseAll();
    return;
  }
  const bool watch = !settings.callerIdCommand.empty() && app.Watch() != nullptr;
  RunSteps(app, SetupSteps(app.config, settings.callerIdCommand, watch));
  app.dial.portWatched = watch;
}

void WatchForCalls(App& app) {
  // Only the running program watches: not a dial without the screen (dlv13 --dial).
  if (app.options.noModem || app.Watch() == nullptr) return;
  const DialSettings settings = ReadDialSettings(app);
  if (!settings.problem.empty() || settings.route != DialRoute::Modem || settings.callerIdCommand.empty()) return;
  try {
    OpenModemPort(app);
    SendModemLine(app, settings.callerIdCommand);
    app.dial.portWatched = true;
  } catch (const ModemNotRespondingError&) {
    CloseModemPort(app);
  }
}

void ForceHangup(App& app) {
  if (app.options.noModem) {
    app.popups.CloseAll();
    return;
  }
  const DialSettings settings = ReadDialSettings(app);
  FollowRoute(app, settings);
  if (!settings.problem.empty()) {
    ShowDialProblem(app, settings.problem);
    return;
  }
  if (settings.route != DialRoute::Modem) {
    HangUpWithoutModem(app, settings);
    return;
  }
  app.dial.forceHangup = true;
  try {
    RunSteps(app, ForceHangupSteps(app.config, settings.hayesMode));
  } catch (const ModemNotRespondingError&) {
    app.dial.forceHangup = false;
    throw;
  }
  app.dial.forceHangup = false;
  WatchForCalls(app);
}

void ShowHangingUp(App& app) {
  WindowLayer& win = app.win;
  win.WinClear(kPopupWindow);
  win.WinSetColor(kPopupWindow, kBlink | kBrightWhite, kBlack);
  win.WinPrintAt(kPopupWindow, 8, 12, "Hanging Up Modem!");
  app.Redraw();
}

void HangUpModem(App& app, HayesMode mode) {
  ShowHangingUp(app);
  // Closing the port is what hangs up, so a modem that no longer takes the escape line must not
  // keep the line off-hook.
  for (const std::string& hangup : HangupLines(mode)) {
    app.platform.serial.Write(hangup + '\r');
    app.Delay(CommandPause(app.config.commandDelay, 30));
  }
  CloseModemPort(app);
  app.Delay(CommandPause(app.config.commandDelay, 45));
}

void ResetModemAtExit(App& app) {
  if (app.options.noModem) return;
  const DialSettings settings = ReadDialSettings(app);
  if (!settings.problem.empty() || settings.route != DialRoute::Modem) return;
  try {
    RunSteps(app, ExitResetSteps(app.config, settings.hayesMode));
  } catch (const ModemNotRespondingError&) {
    NotePortFailure(app);
    CloseModemPort(app);  // the exit goes on regardless
  }
}

void ModemNotResponding(App& app) {
  NotePortFailure(app);
  // A port that failed is of no further use; closing it also releases its lock for the next try.
  CloseModemPort(app);
  app.popups.Open({.column = 4, .row = 8, .width = 72, .height = 1, .frameColor = kLightRed,
                   .textColor = kBrightWhite});
  app.win.WinPrint(kPopupWindow,
                   "  The Modem Is Not Responding.  Use Configure To Set Another COM Port.");
  app.Redraw();
  app.Delay(3000);
  app.popups.CloseAll();
}
