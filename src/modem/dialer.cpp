#include "modem/dialer.h"

#include <algorithm>

#include <cmath>
#include <memory>

#include "modem/callee_time_line.h"
#include "modem/call_log.h"
#include "modem/dial_backend.h"
#include "modem/modem_port.h"
#include "platform/clock.h"
#include "runtime/app.h"
#include "runtime/clock_line.h"
#include "runtime/notices.h"
#include "screen/clock_text.h"
#include "screen/text.h"

namespace {

constexpr const char* kTitle = "                 DIALER                ";
constexpr const char* kManualDial = "Manual Dial";

constexpr PlacedText kInstructions[] = {
    {10, 4, "Pick up the telephone handset and", kLightCyan},
    {11, 4, "press the", kLightCyan},
    {11, 14, "Enter", kBrightWhite},
    {11, 20, "key to dial.", kLightCyan},
    {13, 5, "Press the", kLightCyan},
    {13, 15, "Escape", kBrightWhite},
    {13, 22, "key to cancel.", kLightCyan},
    {15, 4, "(Remember to hang up the handset", kLightRed},
    {16, 5, "after you complete this call.)", kLightRed},
};

// The field from its first non-blank character on; only the first `examined` characters are
// looked at, so a field blank that far is taken from just past them.
std::string FromFirstNonBlank(std::string_view field, size_t examined) {
  size_t i = 0;
  while (i < field.size() && i < examined && field[i] == ' ') ++i;
  return std::string(field.substr(std::min(i, field.size())));
}

bool KeypadMode(DialMode m) { return m != DialMode::DirectoryEntry; }

// The selected entry, or a blank one if the selection is somehow off the table.
PhoneEntry SelectedEntry(const App& app) {
  const int s = app.directory.selection;
  PhoneEntry e = (s >= 1 && s <= kTableSlots) ? app.directory.At(s) : BlankEntry();
  e.resize(kEntryLength, ' ');
  return e;
}

const ModalKeys kDialerKeys{
    .helpTopic = help::kDialer,
    .drag = DragLimits{.leftmost = 2, .rightmost = 40, .topmost = 2, .bottom = 8}};

void OpenDialerWindow(App& app) {
  app.popups.Open({.column = 40, .row = 2, .width = 39, .height = 16, .frameColor = kYellow,
                   .textColor = kYellow});
  app.Redraw();
}

void TitleStep(App& app, const std::string& name) {
  WindowLayer& win = app.win;
  win.WinClear(kPopupWindow);
  win.WinSetColor(kPopupWindow, kBrightWhite, kBlue);
  win.WinPrintAt(kPopupWindow, 2, 1, kTitle);
  win.WinSetColor(kPopupWindow, kYellow, kBlack);
  app.dial.nameColumn = NameColumn(name);
}

// While a dial is watched the wait for a key also ends when the far side says something and at
// the hang-up time; never after the Dialing screen.
class KeyWaitWhileDialing {
 public:
  explicit KeyWaitWhileDialing(App& app) : app_(app) {}
  ~KeyWaitWhileDialing() {
    app_.dialWait.wakeFd = -1;
    app_.dialWait.limitMs = -1;
  }
  KeyWaitWhileDialing(const KeyWaitWhileDialing&) = delete;
  KeyWaitWhileDialing& operator=(const KeyWaitWhileDialing&) = delete;
  // Asked on every pass: a port stops offering its descriptor once its line has gone down.
  void Refresh(DialBackend& backend) {
    app_.dialWait.wakeFd = enabled_ ? backend.WaitFd(app_) : -1;
    const double left = app_.config.hangupWaitSeconds -
                        SecondsBetween(app_.dial.callStartInstant,
                                       app_.platform.clock.SecondsSinceMidnight());
    app_.dialWait.limitMs = left <= 0 ? 0 : static_cast<int>(std::ceil(std::min(left, 86400.0) * 1000.0));
  }
  void Disable() { enabled_ = false; }

 private:
  App& app_;
  bool enabled_ = true;
};

void EndDial(App& app, DialBackend& backend) {
  backend.End(app);
  app.popups.CloseAll();
}

void ShowReply(App& app, const std::string& reply) {
  app.popups.PrintAt(14, 14, std::string(28, ' '));
  app.win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  app.popups.PrintAt(14, 14, reply);
}

// A call that did not come about is not timed: the clock line drops it and its log line is
// completed now.
void NotTimed(App& app) {
  app.dial.callTimerShown = false;
  CompleteLogLine(app);
  app.Redraw();
  PaintClockLine(app);
}

void WatchDial(App& app, DialBackend& backend) {
  WindowLayer& win = app.win;
  Clock& clock = app.platform.clock;
  KeyWaitWhileDialing wait(app);
  // A descriptor that reports itself readable but yields nothing (a vanished device) would wake
  // the key reader at once on every pass; after a few such wake-ups in a row it is no longer
  // waited on.
  bool quickEmptyWake = false;
  int idleWakes = 0;
  bool failureTaken = false;
  for (;;) {
    const std::string now = clock.TimeText();
    win.WinSetColor(kPopupWindow, kLightCyan, kBlack);
    app.popups.PrintAt(8, 15, "At: ");
    win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
    win.WinPrint(kPopupWindow, now);
    win.WinSetColor(kPopupWindow, kLightCyan, kBlack);
    app.popups.PrintAt(10, 10, "Elapsed:");
    win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
    win.WinPrint(kPopupWindow, " " + ElapsedClockTime(app.dial.callStartTime, now));

    const DialProgress progress = backend.Watch(app, app.dial.routeReply);
    if (progress.changed) ShowReply(app, app.dial.routeReply);
    if (progress.failed && !failureTaken) {
      failureTaken = true;
      NotTimed(app);
    }
    if (!progress.activity && quickEmptyWake) {
      if (++idleWakes >= 3) wait.Disable();
    } else {
      idleWakes = 0;
    }

    app.Redraw();
    wait.Refresh(backend);
    const double before = clock.SecondsSinceMidnight();
    const Key key = app.PollKey();
    quickEmptyWake = key.IsNone() && app.dialWait.wakeFd != -1 &&
                     SecondsBetween(before, clock.SecondsSinceMidnight()) < 0.002;

    if (SecondsBetween(app.dial.callStartInstant, clock.SecondsSinceMidnight()) >=
        app.config.hangupWaitSeconds) {
      EndDial(app, backend);
      return;
    }
    // A click or a paste is no key press: the call goes on.
    if (key.IsNone() || key.IsMouse() || key.IsPaste() || app.ServeModalKey(key, kDialerKeys)) continue;
    // Any other extended key is served above; a character ends the dial.
    EndDial(app, backend);
    return;
  }
}

void DialingScreen(App& app, const std::string& name, const DialPlan& plan,
                   const DialSettings& settings) {
  WindowLayer& win = app.win;
  DialState& d = app.dial;
  TitleStep(app, name);
  if (KeypadMode(d.mode)) d.nameColumn = 9;
  app.popups.PrintAt(6, d.nameColumn, "Now Dialing: ");
  win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  win.WinPrint(kPopupWindow, KeypadMode(d.mode) ? std::string(kManualDial) : VisibleText(name));
  win.WinSetColor(kPopupWindow, kLightCyan, kBlack);
  app.popups.PrintAt(8, 15, "At: ");
  app.popups.PrintAt(10, 10, "Elapsed:");
  app.popups.PrintAt(12, 7, "Press any key to exit dial.");
  app.popups.PrintAt(14, 2, "Modem Says:");
  win.WinLocate(kPopupWindow, 8, 19);
  win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);

  CompleteLogLine(app);

  d.callStartTime = app.platform.clock.TimeText();
  app.popups.PrintAt(8, 19, d.callStartTime);
  app.popups.PrintAt(10, 19, "00:00:00");
  app.Redraw();

  const std::unique_ptr<DialBackend> backend =
      MakeDialBackend(app, settings, plan, name, KeypadMode(d.mode));
  const bool started = backend->Start(app, d.routeReply);

  d.callStartInstant = app.platform.clock.SecondsSinceMidnight();
  if (started) {
    if (app.config.logCalls && !StartLogLine(app)) {
      // A log that cannot be written must not leave the line off hook: the call ends first.
      EndDial(app, *backend);
      DiskError(app);
    }
    d.callTimerShown = true;
  } else {
    ShowReply(app, d.routeReply);
    NotTimed(app);
  }
  WatchDial(app, *backend);
}

void RunDialer(App& app) {
  WindowLayer& win = app.win;
  DialState& d = app.dial;
  const PhoneEntry entry = SelectedEntry(app);
  const std::string name = entry.substr(kNameStart, kNameWidth);
  const DialSettings settings = ReadDialSettings(app);
  FollowRoute(app, settings);
  if (!settings.problem.empty()) {
    ShowDialProblem(app, settings.problem);
    return;
  }
  // The prefix stands in for the modem's dial command: no other route, and no GSM modem, has a
  // use for it.
  const bool prefixApplies = settings.route == DialRoute::Modem && settings.hayesMode != HayesMode::Gsm;

  d.routeReply.clear();
  OpenDialerWindow(app);
  TitleStep(app, name);
  if (KeypadMode(d.mode)) d.nameColumn = 8;
  app.popups.PrintAt(4, d.nameColumn, "Ready to Dial: ");
  win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  win.WinPrint(kPopupWindow, KeypadMode(d.mode) ? std::string(kManualDial) : VisibleText(name));
  win.WinSetColor(kPopupWindow, kYellow, kBlack);
  app.popups.PrintAt(7, 3, "At: ");
  win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);

  const DialPlan plan = PlanDial(d.mode, entry.substr(kNumberStart, kNumberWidth), d.typedNumber,
                                 prefixApplies ? app.config.dialPrefix : std::string(),
                                 app.config.dialMethod);
  d.ignorePrefix = plan.ignorePrefix;
  d.dialNumber = plan.dialNumber;
  d.commandWord = plan.commandWord;
  // Number and prefix come from files: control codes show as blanks.
  app.popups.PrintAt(7, 7, VisibleText(plan.shownPrefixOrNumber));
  if (!plan.shownNumberAfterPrefix.empty()) app.popups.PrintAt(8, 7, VisibleText(plan.shownNumberAfterPrefix));
  // Where the number rings goes under the name; the callee's local time on the line under the
  // number.
  const std::string calleeNumber = KeypadMode(d.mode) ? "" : plan.dialNumber;
  ShowCalleePlace(app, calleeNumber, 5);
  CalleeTimeLine callee(app, calleeNumber, plan.shownNumberAfterPrefix.empty() ? 8 : 9);

  app.popups.PrintAt(kInstructions);
  app.Redraw();

  for (;;) {
    callee.Refresh();
    const Key key = app.PollModalKey(kDialerKeys);
    if (key == keys::Enter) {
      DialingScreen(app, name, plan, settings);
      return;
    }
    if (key == keys::Esc) {
      app.popups.CloseAll();
      return;
    }
  }
}

}  // namespace

DialPlan PlanDial(DialMode mode, std::string_view numberField, std::string_view typedNumber,
                  std::string_view dialPrefix, DialMethod dialMethod) {
  DialPlan plan;
  const std::string word = dialMethod == DialMethod::Tone ? "ATDT" : "ATDP";
  bool usePrefix = false;
  if (mode == DialMode::DirectoryEntry) {
    plan.ignorePrefix = !numberField.empty() && (numberField[0] == 'X' || numberField[0] == 'x');
    if (plan.ignorePrefix) {
      plan.dialNumber = FromFirstNonBlank(numberField.substr(1), std::string_view::npos);
    } else if (dialPrefix.empty()) {
      plan.dialNumber = FromFirstNonBlank(numberField, std::string_view::npos);
    } else {
      plan.dialNumber = FromFirstNonBlank(numberField, 17);
      usePrefix = true;
    }
  } else {
    plan.dialNumber = std::string(typedNumber);
    usePrefix = mode == DialMode::KeypadWithPrefix && !dialPrefix.empty();
  }
  // A carriage return inside a number from a damaged file would end the dial command early and
  // dial part of the number; such codes go out as blanks, which the modem passes over.
  if (usePrefix) {
    plan.shownPrefixOrNumber = std::string(dialPrefix);
    plan.shownNumberAfterPrefix = plan.dialNumber;
    plan.dialLine = VisibleText(std::string(dialPrefix) + plan.dialNumber);
  } else {
    plan.commandWord = word;
    plan.shownPrefixOrNumber = plan.dialNumber;
    plan.dialLine = VisibleText(word + plan.dialNumber);
  }
  return plan;
}

int NameColumn(std::string_view name) {
  const size_t end = name.find_last_not_of(' ');
  const int length = end == std::string_view::npos ? 0 : static_cast<int>(end) + 1;
  return std::max(1, (27 - length) / 2);
}

// Past midnight the seconds-since-midnight reading starts again from 0; adding a day keeps the
// automatic hang-up working for a call dialled just before midnight. Only midnight turns the
// reading back by more than half a day: a clock set back a little (a time correction) is not a day
// gone by, which would hang the modem up at once, perhaps in the middle of dialing.
double SecondsBetween(double earlier, double later) {
  double d = later - earlier;
  if (d < -43200.0) d += 86400.0;
  return d < 0 ? 0 : d;
}

void DialEntry(App& app) {
  app.dial.mode = DialMode::DirectoryEntry;
  RunDialer(app);
}

void DialTypedNumber(App& app) { RunDialer(app); }
