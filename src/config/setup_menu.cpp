#include "config/setup_menu.h"

#include <algorithm>
#include <string_view>

#include "modem/modem_port.h"
#include "screen/services.h"
#include "shell/app.h"
#include "shell/directory_screen.h"
#include "shell/help_notice_shell_exit.h"

namespace {

constexpr const char* kColorNames[16] = {
    "BLACK     ", "BLUE      ", "GREEN     ", "CYAN      ", "RED       ", "MAGENTA   ",
    "BROWN     ", "WHITE     ", "GRAY      ", "LT-BLUE   ", "LT-GREEN  ", "LT-CYAN   ",
    "LT-RED    ", "LT-MAGENTA", "YELLOW    ", "LT-WHITE  ",
};

struct Label {
  int row, column;
  const char* text;
};

// Records 1-23 are the labels; from record 24 on the key letters, printed over their labels.
constexpr int kFirstKeyLabel = 23;
constexpr Label kLabels[40] = {
    {1, 4, " - Screen Lines Color"},
    {2, 4, " - Screen Background Color"},
    {3, 4, " - Title Text Color"},
    {4, 4, " - Title Background Color"},
    {5, 4, " - Highlight Text Color"},
    {6, 4, " - Highlight Background Color"},
    {7, 4, " - Normal Text Color"},
    {8, 4, " - Normal Text Background Color"},
    {10, 2, "Modem Connected To COM  :,  :,  :,  :"},
    {11, 2, "Log All Calls To Disk "},
    {11, 25, "es or "},
    {11, 32, "o"},
    {12, 3, "one or "},
    {12, 11, "ulse Dial"},
    {13, 2, "Modem Wait (Seconds) Before Hangup "},
    {15, 3, "olume of Modem Speaker"},
    {17, 3, "ial Prefix:"},
    {18, 3, "odem Setup:"},
    {16, 6, "- Select Modem Speed In BPS"},
    {14, 2, "Command Delay (X 10 Milliseconds)"},
    {19, 3, "ave    "},
    {19, 12, "se    "},
    {19, 26, "Restore Original Settings"},
    {10, 25, "1"},
    {10, 29, "2"},
    {10, 33, "3"},
    {10, 37, "4"},
    {11, 24, "Y"},
    {11, 31, "N"},
    {12, 2, "T"},
    {12, 10, "P"},
    {13, 37, "+-"},
    {15, 2, "V"},
    {17, 2, "D"},
    {18, 2, "M"},
    {16, 2, "TAB"},
    {14, 37, "<>"},
    {19, 2, "S"},
    {19, 11, "U"},
    {19, 19, "Escape-"},
};

// F2-F9 in order: the colour each one cycles, its top value and the colour it must differ from.
struct ColorKey {
  int AppConfig::*field;
  int top;
  int AppConfig::*partner;
};
constexpr ColorKey kColorKeys[8] = {
    {&AppConfig::screenLinesColor, 15, &AppConfig::screenBackColor},
    {&AppConfig::screenBackColor, 7, &AppConfig::screenLinesColor},
    {&AppConfig::titleTextColor, 15, &AppConfig::titleBackColor},
    {&AppConfig::titleBackColor, 7, &AppConfig::titleTextColor},
    {&AppConfig::highlightTextColor, 15, &AppConfig::highlightBackColor},
    {&AppConfig::highlightBackColor, 7, &AppConfig::highlightTextColor},
    {&AppConfig::normalTextColor, 15, &AppConfig::normalBackColor},
    {&AppConfig::normalBackColor, 7, &AppConfig::normalTextColor},
};

// The colours shown on rows 1-8, in the order of the F keys.
constexpr int AppConfig::*kShownColors[8] = {
    &AppConfig::screenLinesColor,   &AppConfig::screenBackColor,
    &AppConfig::titleTextColor,     &AppConfig::titleBackColor,
    &AppConfig::highlightTextColor, &AppConfig::highlightBackColor,
    &AppConfig::normalTextColor,    &AppConfig::normalBackColor,
};

void PrintAt(App& app, int row, int col, std::string_view text) {
  app.win.WinLocate(1, row, col);
  app.win.WinPrint(1, text);
}

std::string Padded(std::string_view text, size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

void OpenMenu(App& app) {
  WindowLayer& win = app.win;
  app.popups.Open(1, 15, 4, 51, 19, 10, 15);
  win.WinSetTitle(1, std::string(18, '\xCD') + " SETUP MENU ", 10, 0);
  win.WinSetColor(1, 15, 0);
  for (int r = 1; r <= 8; ++r) PrintAt(app, r, 2, "F" + std::to_string(r + 1));
  win.WinSetColor(1, 11, 0);
  for (int i = 0; i < 40; ++i) {
    if (i == kFirstKeyLabel) win.WinSetColor(1, 15, 1);
    PrintAt(app, kLabels[i].row, kLabels[i].column, kLabels[i].text);
  }
  app.Redraw();
}

void ShowValues(App& app) {
  AppConfig& c = app.config;
  ClampTimings(c);
  app.win.WinSetColor(1, 15, 0);
  for (int r = 0; r < 8; ++r) PrintAt(app, r + 1, 41, ColorName(c.*kShownColors[r]));
  PrintAt(app, 10, 41, "COM " + std::to_string(c.comPort) + ":");
  PrintAt(app, 11, 41, c.logCalls == 1 ? "YES" : "NO ");
  PrintAt(app, 12, 41, c.dialMethod == 1 ? "TONE " : "PULSE");
  PrintAt(app, 13, 40, SignedText(c.hangupWaitSeconds));
  PrintAt(app, 14, 40, SignedText(c.commandDelay));
  PrintAt(app, 15, 41, VolumeText(c.speakerVolume));
  PrintAt(app, 16, 41, std::to_string(c.modemSpeed) + " ");
  // A text longer than the field can only come from a hand-edited file; it is shown cut.
  PrintAt(app, 17, 15, VisibleText(Padded(c.dialPrefix, 31)));
  PrintAt(app, 18, 15, VisibleText(Padded(c.modemSetup, 31)));
  app.Redraw();
}

// Colour changes show at once on the directory screen behind the menu.
void RepaintBehind(App& app) {
  app.win.WinHide(1, 1);
  DrawDirectoryScreen(app);
  app.win.WinHide(1, 0);
  app.Redraw();
  ShowList(app);
}

void EditText(App& app, int rowOffset, std::string& text) {
  PopupParams& p = app.state.popup;
  const int menuRow = p.row, menuColumn = p.column;
  p.window = 3;
  p.width = 31;
  p.height = 1;
  p.frameColor = 0;
  p.openTextColor = 15;
  app.popups.PopupOpen();
  app.win.WinMove(3, menuRow + rowOffset, menuColumn + 14);
  app.Redraw();
  const std::string old = text;
  app.StuffKeys(std::string("\0\x4F", 2));  // End: editing starts after the existing text
  std::string exitKey;
  WINPUT(app.win, app, 3, kTypeableChars, "\r\x1b", std::string_view("\0", 1), 30, text,
         exitKey);
  text = UpperAscii(text);
  app.win.WinHide(3, 1);
  // The menu window stays the one that is dragged and reopened.
  p.window = 1;
  if (exitKey == "\x1b") text = old;
}

}  // namespace

std::string ColorName(int color) { return kColorNames[color & 15]; }

int CycleColor(int value, int top, int partner) {
  auto next = [top](int v) { return v + 1 > top ? 0 : v + 1; };
  value = next(value);
  if (value == partner) value = next(value);
  return value;
}

bool CycleColorKey(AppConfig& config, int scanCode) {
  if (scanCode < key::F2 || scanCode > key::F9) return false;
  const ColorKey& k = kColorKeys[scanCode - key::F2];
  config.*k.field = CycleColor(config.*k.field, k.top, config.*k.partner);
  return true;
}

void ClampTimings(AppConfig& config) {
  config.hangupWaitSeconds = std::clamp(config.hangupWaitSeconds, 0, 60);
  config.commandDelay = std::clamp(config.commandDelay, 0, 99);
}

long NextSpeed(long speed) {
  switch (speed) {
    case 300: return 1200;
    case 1200: return 2400;
    case 2400: return 9600;
    default: return 300;
  }
}

std::string VolumeText(int& volume) {
  static constexpr const char* kNames[4] = {"Off ", "Low ", "Med ", "High"};
  if (volume > 3 || volume < 0) volume = 0;
  return kNames[volume];
}

std::string SignedText(int value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -static_cast<long>(value) : value) +
         " ";
}

void SetupMenu(App& app) {
  AppConfig& c = app.config;
  const AppConfig snapshot = c;
  OpenMenu(app);
  ClampTimings(c);
  ShowValues(app);
  for (;;) {
    app.PollKey();
    if (app.state.lastKey.empty()) continue;
    const std::string key = UpperAscii(app.state.lastKey);
    if (app.state.helpRequested) {
      app.state.helpTopic = "\xB3" "Configuring";
      ShowHelp(app);
      continue;
    }
    const bool extended = key.size() == 2 && key[0] == '\0';
    const char k = extended || key.size() != 1 ? '\0' : key[0];
    if (k == 27) {
      c = snapshot;
      app.popups.PopupsClose();
      DrawDirectoryScreen(app);
      app.Redraw();
      ShowList(app);
      return;
    }
    if (k == 'S') {
      app.win.WinClear(1);
      app.Redraw();
      app.win.WinSetColor(1, 31, 0);
      PrintAt(app, 8, 17, "Saving CONFDAT.DAT");
      app.Redraw();
      RunModemSetup(app, ModemContinuation::Save);
      return;
    }
    if (k == 'U') {
      app.popups.PopupsClose();
      RunModemSetup(app, ModemContinuation::CommandLoop);
      return;
    }
    bool changed = true;
    switch (k) {
      case '1': case '2': case '3': case '4': c.comPort = k - '0'; break;
      case 'Y': c.logCalls = 1; break;
      case 'N': c.logCalls = 2; break;
      case 'T': c.dialMethod = 1; break;
      case 'P': c.dialMethod = 2; break;
      case 'V': ++c.speakerVolume; break;
      case 'D': EditText(app, 16, c.dialPrefix); break;
      case 'M': EditText(app, 17, c.modemSetup); break;
      case '\t': c.modemSpeed = NextSpeed(c.modemSpeed); break;
      case '-': case '_': --c.hangupWaitSeconds; break;
      case '+': case '=': ++c.hangupWaitSeconds; break;
      case '<': case ',': --c.commandDelay; break;
      case '>': case '.': ++c.commandDelay; break;
      default: changed = false; break;
    }
    if (extended) {
      PopupParams& p = app.state.popup;
      p.leftmost = 2;
      p.rightmost = 28;
      p.topmost = 2;
      p.bottom = 5;
      app.popups.PopupDrag(KeyCodeAt(key, 2));
      if (CycleColorKey(c, KeyCodeAt(key, 2))) {
        RepaintBehind(app);
        changed = true;
      }
    }
    if (changed) ShowValues(app);
  }
}
