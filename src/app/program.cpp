#include "app/program.h"

#include "accessories/area_codes.h"
#include "accessories/calculator.h"
#include "accessories/calendar.h"
#include "accessories/hangman.h"
#include "accessories/time_zones.h"
#include "app/feature_handles.h"
#include "app/os_shell.h"
#include "app/title_screen.h"
#include "config/config_file.h"
#include "config/setup_menu.h"
#include "directory/delete_entry.h"
#include "directory/directory_file.h"
#include "directory/directory_screen.h"
#include "directory/entry_form.h"
#include "directory/find_entry.h"
#include "directory/sort_entries.h"
#include "directory/print_directory.h"
#include "directory/quick_memo.h"
#include "modem/call_log.h"
#include "modem/dial_settings.h"
#include "modem/dialer.h"
#include "modem/incoming_call.h"
#include "modem/keypad.h"
#include "modem/modem_port.h"
#include "platform/cp437_literal.h"
#include "platform/signals.h"
#include "runtime/app.h"
#include "runtime/clock_line.h"
#include "runtime/notices.h"

namespace {

enum class Needs { Nothing, Entries, Modem, ModemAndEntries };

// One row of the command loop's key table, and its cell of the key help on the directory screen.
struct Command {
  Key key;  // a letter is given in upper case and matches either case
  Needs needs;
  void (*action)(App&);  // none: the shared key reader serves the key in every loop
  KeyHelp help;          // none: the key help leaves the key out
};

// The setup menu, then the modem set-up with what it chose, and the file written on Save.
void Configure(App& app) {
  const SetupExit exit = SetupMenu(app, app.config, app.dial.portFailure, [&app] { app.DrawBackground(); });
  if (exit == SetupExit::Cancel) return;
  RunModemSetup(app);
  if (exit == SetupExit::Save) {
    SaveConfig(ConfigFileOf(app));
    app.popups.CloseAll();
  }
}

void MoveSelection(App& app, int to) {
  app.directory.selection = to;
  ShowList(DirectoryViewOf(app));
}

// Down and PgDn past the last entry go round to the first, Up and PgUp before the first to the
// last.
template <int kStep>
void SelectBy(App& app) {
  const int s = app.directory.selection + kStep;
  if constexpr (kStep > 0)
    MoveSelection(app, s > app.directory.Count() ? 1 : s);
  else
    MoveSelection(app, s < 1 ? app.directory.Count() : s);
}
void SelectFirst(App& app) { MoveSelection(app, 1); }
void SelectLast(App& app) { MoveSelection(app, app.directory.Count()); }

// The wheel moves the selection as Up and Down do, three rows a notch; a click on a row of the
// list selects its entry. Nothing else of the screen answers the mouse.
constexpr int kWheelRows = 3;
void MouseOnDirectory(App& app, Key mouse) {
  DirectoryTable& d = app.directory;
  if (!d.HasEntries()) return;
  int s = d.selection;
  switch (mouse.Button()) {
    case MouseButton::WheelDown:
      for (int i = 0; i < kWheelRows; ++i) s = s + 1 > d.Count() ? 1 : s + 1;
      break;
    case MouseButton::WheelUp:
      for (int i = 0; i < kWheelRows; ++i) s = s - 1 < 1 ? d.Count() : s - 1;
      break;
    case MouseButton::Left: {
      if (mouse.MouseRow() < 4 || mouse.MouseRow() >= 4 + kListRows || mouse.MouseCol() < 2 ||
          mouse.MouseCol() > 79)
        return;
      const int top = ((d.selection - 1) / kListRows) * kListRows + 1;
      const int entry = top + mouse.MouseRow() - 4;
      if (entry > d.Count()) return;
      s = entry;
      break;
    }
    default: return;
  }
  if (s != d.selection) MoveSelection(app, s);
}

// A feature that needs only the pop-up screen, in the table.
template <void (*kFeature)(PopupScreen&)>
void OnScreen(App& app) {
  kFeature(app);
}
void CalculatorWithTape(App& app) { Calculator(app, app.calculatorTape); }
void QuickMemoOnPrinter(App& app) { QuickMemo(app, app.platform.printer); }

// A directory feature in the table: handed the screen and the table, or with them the file it
// saves to.
template <void (*kFeature)(DirectoryView)>
void OnDirectoryView(App& app) {
  kFeature(DirectoryViewOf(app));
}
template <void (*kFeature)(DirectoryFile)>
void OnDirectoryFile(App& app) {
  kFeature(DirectoryFileOf(app));
}
void PrintDirectoryOnPrinter(App& app) { PrintDirectory(app, app.directory, app.platform.printer); }

// In the key help's order, four cells a row.
constexpr Command kCommands[] = {
    {keys::Up, Needs::Entries, SelectBy<-1>, {"↑"_cp437, "Up 1 Line"}},
    {keys::PgUp, Needs::Entries, SelectBy<-kListRows>, {"Pg Up", "Up 1 Page"}},
    {keys::Home, Needs::Entries, SelectFirst, {"Home", "Top Of List"}},
    {keys::Ins, Needs::Nothing, OnDirectoryFile<InsertEntry>, {"Ins", "Insert Entry"}},
    {keys::Down, Needs::Entries, SelectBy<1>, {"↓"_cp437, "Down 1 Line"}},
    {keys::PgDn, Needs::Entries, SelectBy<kListRows>, {"Pg Down", "Down 1 Page"}},
    {keys::End, Needs::Entries, SelectLast, {"End", "Bottom Of List"}},
    {keys::Del, Needs::Entries, OnDirectoryFile<DeleteEntry>, {"Del", "Delete Entry"}},
    {Key::Char('F'), Needs::Nothing, OnDirectoryView<FindEntry>, {"F", "Find Entry"}},
    {keys::Enter, Needs::ModemAndEntries, DialEntry, {"Enter", "Dial Entry"}},
    {Key::Char('E'), Needs::Entries, OnDirectoryFile<EditEntry>, {"E/N", "Edit Entry/Notes"}},
    {Key::Char('S'), Needs::Nothing, OnDirectoryFile<SortEntries>, {"S", "Sort Entries"}},
    {Key::Char('P'), Needs::Nothing, PrintDirectoryOnPrinter, {"P", "PrintDIR"}},
    {keys::F10, Needs::Nothing, nullptr, {"F10", "Clear Elapsed"}},
    {Key::Char('Z'), Needs::Nothing, OnScreen<Calendar>, {"Z", "Zippy Calendar"}},
    {Key::Char('Q'), Needs::Nothing, QuickMemoOnPrinter, {"Q", "Quick Memo"}},
    {Key::Char('A'), Needs::Nothing, OnScreen<AreaCodes>, {"A", "Area Codes"}},
    {Key::Char('C'), Needs::Nothing, CalculatorWithTape, {"C", "Calculator"}},
    {Key::Char('D'), Needs::Nothing, OpenShell, {"D", "DOS Shell"}},
    {Key::Char('G'), Needs::Nothing, OnScreen<Hangman>, {"G", "Hangman Game"}},
    {Key::Char('M'), Needs::Modem, ManualDial, {"M", "Manual Dial"}},
    {Key::Char('T'), Needs::Nothing, OnScreen<TimeZones>, {"T", "Time Zones"}},
    {Key::Char('V'), Needs::Nothing, ViewCallLog, {"V", "View Log"}},
    {Key::Char('X'), Needs::Nothing, Configure, {"X", "Configure"}},
    {Key::Char('N'), Needs::Entries, OnDirectoryFile<EditNotes>, {}},  // shares E's cell
    {Key::Char('H'), Needs::Nothing, ForceHangup, {}},                // named on the clock line instead
};

constexpr std::size_t KeyHelpCellCount() {
  std::size_t n = 0;
  for (const Command& c : kCommands) n += c.help.key.empty() ? 0 : 1;
  return n;
}
static_assert(KeyHelpCellCount() <= kKeyHelpCells, "the key help has no room for another cell");

// The key help, drawn from the table: the rows that have a cell, in table order.
const std::vector<KeyHelp>& KeyHelpOfCommands() {
  static const std::vector<KeyHelp> help = [] {
    std::vector<KeyHelp> cells;
    for (const Command& c : kCommands)
      if (!c.help.key.empty()) cells.push_back(c.help);
    return cells;
  }();
  return help;
}

void DrawScreen(App& app) { DrawDirectoryScreen(app.win, app.config, KeyHelpOfCommands()); }

bool Allowed(const App& app, Needs needs) {
  const bool entries = app.directory.HasEntries();
  const bool modem = !app.options.noModem;
  switch (needs) {
    case Needs::Entries: return entries;
    case Needs::Modem: return modem;
    case Needs::ModemAndEntries: return entries && modem;
    case Needs::Nothing: return true;
  }
  return true;
}

void StartUp(App& app, bool showTitle) {
  WindowLayer& win = app.win;
  win.WinInit(50, 80);
  win.WinSetMono(app.options.monochrome);
  for (int i = 1; i <= kCallWindow; ++i) {
    int w = 0;
    win.WinCreate(25, 80, 1, 1, 24, 79, w);
  }
  win.WinKeepOnTop(kCallWindow);
  win.WinSetViewSize(kPopupWindow, 12, 59);
  win.WinSetViewSize(kHintWindow, 16, 26);
  win.WinSetViewSize(kFieldWindow, 9, 46);
  win.WinSetViewSize(kPromptWindow, 1, 21);
  for (int w : {kPopupWindow, kHintWindow, kFieldWindow, kPromptWindow, kCallWindow}) win.WinHide(w);

  if (showTitle) TitleScreen(app);
  app.SetTimerEnabled(true);
  app.Redraw();
  PaintClockLine(app);  // the first frame has the clock, not only the next second's
}

class CommandLoop {
 public:
  explicit CommandLoop(App& app) : app_(app) {}
  void Run();

 private:
  bool Pass();  // false once Esc ends the loop

  App& app_;
  bool firstPass_ = true;
  bool modemNoticeShown_ = true;  // start-up leaves the set-up notice up
};

void CommandLoop::Run() {
  bool openSetupMenu = false;
  for (;;) {
    try {
      if (openSetupMenu) {
        openSetupMenu = false;
        Configure(app_);
        continue;
      }
      if (!Pass()) return;
    } catch (const BackToCommandLoop&) {
    } catch (const ModemNotRespondingError&) {
      modemNoticeShown_ = false;
      ModemNotResponding(app_);
      openSetupMenu = true;
    }
  }
}

bool CommandLoop::Pass() {
  if (firstPass_) {
    firstPass_ = false;
    RunModemSetup(app_);
  }
  if (modemNoticeShown_) {
    modemNoticeShown_ = false;
    app_.win.WinHide(kPopupWindow);
    app_.Redraw();
  }
  app_.dial.mode = DialMode::DirectoryEntry;
  const Key k = app_.PollModalKey({.helpTopic = help::kDirectoryScreen});
  if (k.IsNone()) return true;
  if (k == keys::Esc) {
    app_.SetTimerEnabled(false);
    return false;
  }
  // A paste is never command keys: what a user pastes here is a name or a number to look for.
  if (k.IsPaste()) {
    FindPastedText(DirectoryViewOf(app_));
    return true;
  }
  if (k.IsMouse()) {
    MouseOnDirectory(app_, k);
    return true;
  }
  const Key wanted = k.IsChar() ? Key::Char(k.Upper()) : k;
  for (const Command& c : kCommands) {
    if (c.key != wanted) continue;
    if (c.action != nullptr && Allowed(app_, c.needs)) c.action(app_);
    return true;
  }
  return true;
}

// The exit path after the timer event has been stopped (the terminal is restored by main).
void ExitProgram(App& app) {
  if (IncomingCalls* incoming = IncomingCallsOf(app)) incoming->End(app);
  App::ProgramHooks hooks = app.Hooks();
  hooks.keyWaitWatch = nullptr;
  app.Wire(std::move(hooks));
  CompleteLogLine(app);
  app.win.WinHide(kPopupWindow);
  app.win.WinSetColor(kDirectoryWindow, kBrightWhite, kBlack);
  app.win.WinClear(kDirectoryWindow);
  app.platform.terminal.ClearDirect();
  app.Redraw();
  ResetModemAtExit(app);
  if (!app.dial.portFailure.empty())
    app.exitMessages.Set("modem", "the modem could not be used: " + app.dial.portFailure);
  app.win.WinShutdown();
}

}  // namespace

std::vector<Key> CommandLoopKeys() {
  std::vector<Key> keys = {keys::Esc, keys::F1};
  for (const Command& c : kCommands) {
    keys.push_back(c.key);
    if (c.key.IsChar() && c.key.Character() >= 'A' && c.key.Character() <= 'Z')
      keys.push_back(Key::Char(static_cast<char>(c.key.Character() - 'A' + 'a')));
  }
  return keys;
}

std::vector<KeyHelp> CommandKeyHelp() { return KeyHelpOfCommands(); }

int RunProgram(App& app, const CommandLine& cl) {
  app.options.monochrome = app.platform.terminal.Monochrome();
  if (cl.monochromeSet) app.options.monochrome = cl.monochrome;
  app.options.noModem = cl.noModem;
  app.options.speedFromCommandLine = cl.speedGiven;
  app.config.modemSpeed = cl.speedGiven ? cl.speed : 300;
  IncomingCalls incoming;
  App::ProgramHooks hooks;
  hooks.afterCallTimerCleared = [&app] { CompleteLogLine(app); };
  hooks.drawBackground = [&app] {
    DrawScreen(app);
    ShowList(DirectoryViewOf(app), true, false);
  };
  app.Wire(hooks);
  try {
    StartUp(app, !cl.noTitle);
    LoadConfig(ConfigFileOf(app), app.options.speedFromCommandLine);
    app.platform.terminal.SetMouse(cl.mouse || ReadDialSettings(app).mouse);
    try {
      LoadDirectory(DirectoryFileOf(app));
    } catch (const BackToCommandLoop&) {
      // the disk-error notice has been shown; go on with what was read
    }
    DrawScreen(app);
    app.popups.Open({.column = 18, .row = 8, .width = 43, .height = 1, .frameColor = kYellow,
                     .textColor = kBrightWhite});
    app.win.WinPrint(kPopupWindow, " Dolvane Is Setting Up The Modem. ");
    app.Redraw();
    app.directory.selection = 1;
    ShowList(DirectoryViewOf(app));
    hooks.keyWaitWatch = &incoming;
    app.Wire(hooks);
    CommandLoop(app).Run();
  } catch (const TerminateRequested&) {
    ClearTerminate();
  }
  app.SetTimerEnabled(false);
  try {
    ExitProgram(app);
  } catch (const TerminateRequested&) {
    // a second signal during the exit's modem reset ends it there
  }
  return 0;
}
