#include "modem/dial_backend.h"

#include "modem/baresip_backend.h"
#include "modem/command_backend.h"
#include "modem/dial_numbers.h"
#include "modem/dialer.h"
#include "modem/modem_port.h"
#include "platform/cp437.h"
#include "platform/serial.h"
#include "runtime/app.h"
#include "screen/text.h"

namespace {

std::string TrimEnd(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The modem on the serial port: the one dial line, its replies a character at a time.
class ModemBackend : public DialBackend {
 public:
  ModemBackend(HayesMode mode, std::string dialLine) : mode_(mode), dialLine_(std::move(dialLine)) {}

  bool Start(App& app, std::string&) override {
    OpenModemPort(app);
    SendModemLine(app, dialLine_);
    app.Delay(CommandPause(app.config.commandDelay, 10));
    return true;
  }

  DialProgress Watch(App& app, std::string& reply) override {
    DialProgress p;
    SerialPort& port = app.platform.serial;
    // Takes at most one character, so the caller has to keep calling while more is waiting;
    // activity is set even when the read then fails.
    if (!port.HasChar()) return p;
    p.activity = true;
    app.Delay(50);
    const int c = port.ReadChar();  // a read failure is passed over
    if (c >= 0) {
      if (reply.size() < kReplyKept) reply += static_cast<char>(c);
      p.changed = true;  // shown again even when full, as the modem's screen always was
    }
    return p;
  }

  int WaitFd(App& app) override { return app.platform.serial.WaitFd(); }
  void End(App& app) override {
    HangUpModem(app, mode_);
    WatchForCalls(app);
  }
  // The modem dials while the wait lasts, then leaves the line to the handset: its replies are
  // shown, never read as the call's outcome.
  CallTaken Taken(const DialProgress&) const override { return CallTaken::kNotYet; }
  bool PlacedWhenWaitEnds() const override { return true; }

 private:
  static constexpr size_t kReplyKept = 26;
  HayesMode mode_;
  std::string dialLine_;
};

// The dial line for the modem in each mode.
std::string ModemDialLine(HayesMode mode, const DialPlan& plan, const DialValues& values) {
  switch (mode) {
    // Blanks go first so that the ";" follows the number directly: "ATDT5550100  " becomes
    // "ATDT5550100;". The ";" returns the modem to command state after dialing.
    case HayesMode::Voice: return TrimEnd(plan.dialLine) + ";";
    // e164 is filled here because MakeDialBackend leaves the values empty only for the other modem
    // modes.
    case HayesMode::Gsm: return "ATD" + values.e164 + ";";
    case HayesMode::Standard: break;
  }
  return plan.dialLine;
}

}  // namespace

DialValues ValuesForNumber(const std::string& dialNumber, const std::string& nameUtf8, bool global) {
  DialValues v;
  v.number = Cp437ToUtf8(TrimEnd(VisibleText(dialNumber)));
  v.digits = DigitsOf(v.number);
  v.name = nameUtf8;
  // Without {e164} or {tel} the telephone-number module (some 10 MB) is never loaded.
  if (!global) return v;
  if (const auto form = GlobalFormOf(v.number)) {
    v.e164 = form->e164;
    v.tel = form->tel;
  } else {
    // A short code, a star code or a number with pauses stays as it is written.
    v.e164 = v.digits;
    v.tel = LocalTelUri(v.digits);
  }
  return v;
}

DialValues ValuesForCall(const DialPlan& plan, const std::string& name, bool keypad, bool global) {
  return ValuesForNumber(plan.dialNumber,
                         keypad ? "Manual Dial" : Cp437ToUtf8(TrimEnd(VisibleText(name))), global);
}

std::unique_ptr<DialBackend> MakeDialBackend(App& app, const DialSettings& s, const DialPlan& plan,
                                             const std::string& name, bool keypad) {
  const bool standardModem = s.route == DialRoute::Modem && s.hayesMode != HayesMode::Gsm;
  const bool global = (s.route == DialRoute::Modem && s.hayesMode == HayesMode::Gsm) ||
                      (s.route == DialRoute::Command && NeedsGlobalNumber(s.dialCommand)) ||
                      (s.route == DialRoute::Baresip && NeedsGlobalNumber(s.target));
  const DialValues values = standardModem ? DialValues{} : ValuesForCall(plan, name, keypad, global);
  app.dial.dialName = values.name;
  switch (s.route) {
    case DialRoute::Command:
      return std::make_unique<CommandBackend>(
          FillPlaceholders(SplitCommandLine(s.dialCommand).words, values));
    case DialRoute::Baresip:
      return std::make_unique<BaresipBackend>(s.host, s.port, FillPlaceholders(s.target, values));
    case DialRoute::Modem: break;
  }
  return std::make_unique<ModemBackend>(s.hayesMode, ModemDialLine(s.hayesMode, plan, values));
}

void HangUpWithoutModem(App& app, const DialSettings& s) {
  std::string problem;
  if (s.route == DialRoute::Baresip) {
    const std::string error = BaresipHangup(app, s.host, s.port);
    if (!error.empty()) problem = "The hang-up through baresip failed: " + error;
  } else if (!s.hangupCommand.empty()) {
    const DialValues values =
        ValuesForNumber(app.dial.dialNumber, app.dial.dialName, NeedsGlobalNumber(s.hangupCommand));
    const std::string error =
        RunHangupCommand(app, FillPlaceholders(SplitCommandLine(s.hangupCommand).words, values),
                         app.config.hangupWaitSeconds);
    if (!error.empty()) problem = "The hang-up command failed: " + error;
  }
  app.popups.CloseAll();
  if (!problem.empty()) ShowDialProblem(app, problem);
}

void ShowDialProblem(App& app, const std::string& text) {
  std::string shown = "  " + VisibleText(text);
  // Fixed at 70 characters: longer text is cut, shorter text is padded with blanks.
  shown.resize(70, ' ');
  app.popups.Open({.column = 4, .row = 8, .width = 72, .height = 1, .frameColor = kLightRed,
                   .textColor = kBrightWhite});
  app.win.WinPrint(kPopupWindow, shown);
  app.Redraw();
  app.Delay(3000);
  app.popups.CloseAll();
}
