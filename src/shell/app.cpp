/*
 * Runs the whole session: it opens the screen, loads the configuration and directory, then turns
 * one key per pass into an action until Esc or a termination signal leads to the exit steps. Run
 * sets that order, CommandLoop catches what an action throws, and CommandPass looks the key up in
 * kCommands. Waits in ReadKey and Delay also drive the clock through Tick, so a feature that waits
 * there keeps the timer event going. Exceptions are a way out of a running feature, so code called
 * from here must tolerate being unwound at those waits.
 */
#include "shell/app.h"

#include <cmath>
#include <utility>
#include <vector>

#include "accessories/area_codes.h"
#include "accessories/calculator.h"
#include "accessories/calendar.h"
#include "accessories/hangman.h"
#include "accessories/time_zones.h"
#include "config/config_file.h"
#include "config/setup_menu.h"
#include "directory/delete_entry.h"
#include "directory/directory_file.h"
#include "directory/entry_form.h"
#include "directory/find_sort.h"
#include "directory/print_directory.h"
#include "directory/quick_memo.h"
#include "modem/call_log.h"
#include "modem/dialer.h"
#include "modem/keypad.h"
#include "modem/modem_port.h"
#include "modem/timer_event.h"
#include "platform/signals.h"
#include "screen/services.h"
#include "screen/vwsq.h"
#include "shell/directory_screen.h"
#include "shell/help_notice_shell_exit.h"
#include "shell/title_screen.h"

namespace {

// What must hold before a command runs; CommandPass drops the key silently when it does not.
enum class Needs { Nothing, Entries, Modem, ModemAndEntries };

// One row of the command loop's key table.
struct Command {
  int code;        // character code, or the scan code of an extended key
  bool extended;
  Needs needs;
  void (*action)(App&);
};

// `to` is not range-checked here: the callers pass 1 to entryCount, which holds only because their
// table rows ask for Needs::Entries.
void MoveSelection(App& app, int to) {
  app.state.selection = to;
  ShowList(app);
}

void SelectDown(App& app) {
  const int s = app.state.selection + 1;
  MoveSelection(app, s > app.state.entryCount ? 1 : s);
}
void SelectUp(App& app) {
  const int s = app.state.selection - 1;
  MoveSelection(app, s < 1 ? app.state.entryCount : s);
}
// A jump past the end goes to entry 1, not to the last entry: with 20 entries, 10 + 14 = 24 gives
// 1.
void PageDown(App& app) {
  const int s = app.state.selection + 14;
  MoveSelection(app, s > app.state.entryCount ? 1 : s);
}
void PageUp(App& app) {
  const int s = app.state.selection - 14;
  MoveSelection(app, s < 1 ? app.state.entryCount : s);
}
void SelectFirst(App& app) { MoveSelection(app, 1); }
void SelectLast(App& app) { MoveSelection(app, app.state.entryCount); }

constexpr Command kCommands[] = {
    {13, false, Needs::ModemAndEntries, DialEntry},
    {key::Down, true, Needs::Entries, SelectDown},
    {key::Up, true, Needs::Entries, SelectUp},
    {key::PgDn, true, Needs::Entries, PageDown},
    {key::PgUp, true, Needs::Entries, PageUp},
    {key::Home, true, Needs::Entries, SelectFirst},
    {key::End, true, Needs::Entries, SelectLast},
    {key::Ins, true, Needs::Nothing, InsertEntry},
    {key::Del, true, Needs::Entries, DeleteEntry},
    {'M', false, Needs::Modem, ManualDial},
    {'C', false, Needs::Nothing, Calculator},
    {'A', false, Needs::Nothing, AreaCodes},
    {'T', false, Needs::Nothing, TimeZones},
    {'Q', false, Needs::Nothing, QuickMemo},
    {'G', false, Needs::Nothing, Hangman},
    {'X', false, Needs::Nothing, SetupMenu},
    {'V', false, Needs::Nothing, ViewCallLog},
    {'E', false, Needs::Entries, EditEntry},
    {'N', false, Needs::Entries, EditNotes},
    {'S', false, Needs::Nothing, SortEntries},
    {'Z', false, Needs::Nothing, Calendar},
    {'F', false, Needs::Nothing, FindEntry},
    {'P', false, Needs::Nothing, PrintDirectory},
    {'H', false, Needs::Nothing, ForceHangup},
    {'D', false, Needs::Nothing, DosShell},
};

}  // namespace

// platform is declared after win and popups, so it is initialised last and p has not been moved
// from when win takes the terminal's address.
App::App(Platform p)
    : win(&p.terminal),
      popups(win, state.popup, [this](int n) { Delay(n); }),
      platform(std::move(p)) {}

void App::RequestTerminate() { ::RequestTerminate(); }

std::string App::ReadKey() {
  if (TerminateSignalled()) throw TerminateRequested{};
  // Stuffed keys come back without a wait, a Tick or the Ins toggle below.
  if (!stuffed_.empty()) {
    std::string k = std::move(stuffed_.front());
    stuffed_.pop_front();
    return k;
  }
  Tick();
  // Wake at the next second so the clock line stays on time.
  const double now = platform.clock.SecondsSinceMidnight();
  const double intoSecond = now - static_cast<double>(static_cast<long>(now));
  // At 0.25 into the second this waits 751 ms; the extra millisecond puts the wake-up past the
  // boundary. Exactly on a second it gives 1001, which the next line cuts to 1000.
  int timeout = static_cast<int>((1.0 - intoSecond) * 1000.0) + 1;
  if (timeout < 1 || timeout > 1000) timeout = 1000;
  std::string k = platform.terminal.ReadKey(timeout, wakeFd);
  if (TerminateSignalled()) throw TerminateRequested{};
  Tick();
  if (k.size() == 2 && k[0] == '\0' && static_cast<unsigned char>(k[1]) == key::Ins)
    insertLock_ = !insertLock_;
  return k;
}

void App::PollKey() {
  state.lastKey = ReadKey();
  state.helpRequested = false;
  const int code = KeyCodeAt(state.lastKey, 2);
  if (state.lastKey.size() == 2 && state.lastKey[0] == '\0' && code == key::F10) {
    dial.callTimerShown = false;
    Redraw();
    TimerEvent(*this);  // take the elapsed time off the clock line at once
    CompleteLogLine(*this);
  }
  if (state.lastKey.size() == 2 && state.lastKey[0] == '\0' && code == key::F1)
    state.helpRequested = true;
}

void App::Delay(int units) {
  if (units <= 0) return;
  platform.terminal.Flush();  // what the pause is for has to be on the screen
  platform.clock.SleepMs(units);
  // The pause may end in an exception, so callers cannot count on reaching the lines after it.
  if (TerminateSignalled()) throw TerminateRequested{};
  Tick();
}

// Replaces what is still queued, except that empty text leaves the queue alone. A zero byte and
// the byte after it form one extended key, so the three bytes 0, 80, 'A' queue two keys; past 15
// keys the rest is dropped.
void App::StuffKeys(std::string_view text) {
  if (text.empty()) return;
  stuffed_.clear();
  for (size_t i = 0; i < text.size() && stuffed_.size() < 15; ++i) {
    if (text[i] == '\0' && i + 1 < text.size()) {
      stuffed_.push_back(std::string(text.substr(i, 2)));
      ++i;
    } else {
      stuffed_.push_back(std::string(1, text[i]));
    }
  }
}

void App::SetTimerEnabled(bool on) {
  timerEnabled_ = on;
  if (on) lastTickTime_ = platform.clock.TimeText();  // ticks missed while off are dropped
}

void App::Tick() {
  if (!timerEnabled_) return;
  std::string now = platform.clock.TimeText();
  if (now == lastTickTime_) return;
  // Stored before the event runs, so a Tick reached from within it in the same second returns at
  // once instead of recursing.
  lastTickTime_ = std::move(now);
  TimerEvent(*this);
}

void App::StartUp() {
  int error = 0;
  ScreenOpen(win, 50, 80, error);
  win.WinSetMono(state.monochrome ? 1 : 0);
  win.WinSetSnow(state.snowFree ? 1 : 0);
  for (int i = 1; i <= 4; ++i) {
    int w = 0;
    WindowOpen(win, 25, 80, 1, 1, 24, 79, w, error);
  }
  win.WinSetViewSize(1, 12, 59);
  win.WinSetViewSize(2, 16, 26);
  win.WinSetViewSize(3, 9, 46);
  win.WinSetViewSize(4, 1, 21);
  for (int i = 1; i <= 4; ++i) win.WinHide(i, 1);

  // Runs before the timer is enabled, so a Tick during the title does nothing.
  TitleScreen(*this);
  SetTimerEnabled(true);
  Redraw();
}

int App::Run(const CommandLine& cl) {
  // The detected value is only a default that the command line can override. The two display flags
  // must be set before StartUp, which passes them to win.
  state.monochrome = platform.terminal.Monochrome();
  if (cl.monochromeSet) state.monochrome = cl.monochrome;
  state.noModem = cl.noModem;
  state.snowFree = cl.snowFree;
  state.speedFromCommandLine = cl.speedGiven;
  config.modemSpeed = cl.speedGiven ? cl.speed : 300;
  try {
    StartUp();
    LoadConfig(*this);
    try {
      LoadDirectory(*this);
    } catch (const BackToCommandLoop&) {
      // the disk-error notice has been shown; go on with what was read
    }
    DrawDirectoryScreen(*this);
    popups.Open(1, 18, 8, 43, 1, 14, 15);
    win.WinPrint(1, " Dolvane Is Setting Up The Modem. ");
    Redraw();
    state.modemNoticeShown = true;
    state.selection = 1;
    ShowList(*this);
    CommandLoop();
  } catch (const TerminateRequested&) {
    // Clears the pending request, or the first key read or pause in the exit steps would throw
    // again.
    ClearTerminate();
  }
  SetTimerEnabled(false);
  try {
    ExitProgram(*this);
  } catch (const BackToCommandLoop&) {
    // a notice during the exit (a failed log write) ends nothing more
  } catch (const TerminateRequested&) {
  }
  return 0;
}

void App::CommandLoop() {
  bool firstPass = true;
  bool openSetupMenu = false;
  for (;;) {
    try {
      if (openSetupMenu) {
        // Cleared first, so that returning to the loop through BackToCommandLoop does not open the
        // menu a second time.
        openSetupMenu = false;
        SetupMenu(*this);
        continue;
      }
      if (!CommandPass(firstPass)) return;
    } catch (const BackToCommandLoop&) {
    } catch (const ModemNotRespondingError&) {
      state.modemNoticeShown = false;
      try {
        ModemNotResponding(*this);
      } catch (const BackToCommandLoop&) {
      }
      openSetupMenu = true;
    }
  }
}

bool App::CommandPass(bool& firstPass) {
  if (firstPass) {
    // Cleared before the setup runs: if that throws, the next pass goes on to the keys instead of
    // setting up again.
    firstPass = false;
    RunModemSetup(*this, ModemContinuation::StartUp);
  }
  if (state.modemNoticeShown) {
    state.modemNoticeShown = false;
    win.WinHide(1, 1);
    Redraw();
  }
  dial.mode = DialMode::DirectoryEntry;
  PollKey();
  if (state.helpRequested) {
    state.helpTopic = "\xB3Moving";
    ShowHelp(*this);
    return true;
  }
  const std::string& k = state.lastKey;
  if (k.empty()) return true;
  const bool extended = k.size() == 2 && k[0] == '\0';
  // The mask keeps a character above 127 from becoming negative where char is signed.
  const int code = extended ? KeyCodeAt(k, 2) : UpperAscii(k)[0] & 0xFF;
  if (!extended && code == 27) {
    SetTimerEnabled(false);
    return false;
  }
  for (const Command& c : kCommands) {
    // Both fields must match, since scan codes and letters overlap: the PC scan code of Down is
    // 80, which is also 'P'.
    if (c.extended != extended || c.code != code) continue;
    const bool entries = state.entryCount > 0;
    const bool modem = !state.noModem;
    switch (c.needs) {
      case Needs::Entries: if (!entries) return true; break;
      case Needs::Modem: if (!modem) return true; break;
      case Needs::ModemAndEntries: if (!entries || !modem) return true; break;
      case Needs::Nothing: break;
    }
    c.action(*this);
    return true;
  }
  return true;
}
