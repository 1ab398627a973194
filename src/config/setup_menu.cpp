#include "config/setup_menu.h"

#include <algorithm>
#include <string_view>

#include "platform/cp437_literal.h"
#include "runtime/app.h"
#include "screen/text.h"

namespace {

constexpr const char* kColorNames[16] = {
    "BLACK     ", "BLUE      ", "GREEN     ", "CYAN      ", "RED       ", "MAGENTA   ",
    "BROWN     ", "WHITE     ", "GRAY      ", "LT-BLUE   ", "LT-GREEN  ", "LT-CYAN   ",
    "LT-RED    ", "LT-MAGENTA", "YELLOW    ", "LT-WHITE  ",
};

// The labels, and the key letters printed over them in their own colours.
constexpr PlacedText kLabels[] = {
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
};
constexpr PlacedText kKeyLetters[] = {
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
  Color AppConfig::*field;
  Color top;
  Color AppConfig::*partner;
};
constexpr ColorKey kColorKeys[8] = {
    {&AppConfig::screenLinesColor, kBrightWhite, &AppConfig::screenBackColor},
    {&AppConfig::screenBackColor, kWhite, &AppConfig::screenLinesColor},
    {&AppConfig::titleTextColor, kBrightWhite, &AppConfig::titleBackColor},
    {&AppConfig::titleBackColor, kWhite, &AppConfig::titleTextColor},
    {&AppConfig::highlightTextColor, kBrightWhite, &AppConfig::highlightBackColor},
    {&AppConfig::highlightBackColor, kWhite, &AppConfig::highlightTextColor},
    {&AppConfig::normalTextColor, kBrightWhite, &AppConfig::normalBackColor},
    {&AppConfig::normalBackColor, kWhite, &AppConfig::normalTextColor},
};

// The colours shown on rows 1-8, in the order of the F keys.
constexpr Color AppConfig::*kShownColors[8] = {
    &AppConfig::screenLinesColor,   &AppConfig::screenBackColor,
    &AppConfig::titleTextColor,     &AppConfig::titleBackColor,
    &AppConfig::highlightTextColor, &AppConfig::highlightBackColor,
    &AppConfig::normalTextColor,    &AppConfig::normalBackColor,
};

std::string Padded(std::string_view text, size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

void OpenMenu(App& app) {
  WindowLayer& win = app.win;
  app.popups.Open({.column = 15, .row = 4, .width = 51, .height = 19, .frameColor = kLightGreen,
                   .textColor = kBrightWhite});
  win.WinSetTitle(kPopupWindow, Repeat("═"_cp437, 18) + " SETUP MENU ", kLightGreen, kBlack);
  win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  for (int r = 1; r <= 8; ++r) app.popups.PrintAt(r, 2, "F" + std::to_string(r + 1));
  win.WinSetColor(kPopupWindow, kLightCyan, kBlack);
  app.popups.PrintAt(kLabels);
  win.WinSetColor(kPopupWindow, kBrightWhite, kBlue);
  app.popups.PrintAt(kKeyLetters);
  // Why the modem's port failed, on the free row above the port choice (cut to the window; the
  // whole text goes to standard error at the exit).
  if (!app.dial.portFailure.empty()) {
    win.WinSetColor(kPopupWindow, kLightRed, kBlack);
    app.popups.PrintAt(9, 2, VisibleText(app.dial.portFailure.substr(0, 49)));
  }
  app.Redraw();
}

void ShowValues(App& app) {
  AppConfig& c = app.config;
  ClampTimings(c);
  app.win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  for (int r = 0; r < 8; ++r) app.popups.PrintAt(r + 1, 41, ColorName(c.*kShownColors[r]));
  app.popups.PrintAt(10, 41, "COM " + std::to_string(PortNumber(c.comPort)) + ":");
  app.popups.PrintAt(11, 41, c.logCalls ? "YES" : "NO ");
  app.popups.PrintAt(12, 41, c.dialMethod == DialMethod::Tone ? "TONE " : "PULSE");
  app.popups.PrintAt(13, 40, SignedText(c.hangupWaitSeconds));
  app.popups.PrintAt(14, 40, SignedText(c.commandDelay));
  app.popups.PrintAt(15, 41, VolumeText(c.speakerVolume));
  app.popups.PrintAt(16, 41, std::to_string(c.modemSpeed) + " ");
  // A text longer than the field can only come from a hand-edited file; it is shown cut.
  app.popups.PrintAt(17, 15, VisibleText(Padded(c.dialPrefix, 31)));
  app.popups.PrintAt(18, 15, VisibleText(Padded(c.modemSetup, 31)));
  app.Redraw();
}

// Colour changes show at once on the directory screen behind the menu.
void RepaintBehind(App& app) {
  app.win.WinHide(kPopupWindow);
  app.DrawBackground();
  app.win.WinShow(kPopupWindow);
  app.Redraw();
}

// Edits a text setting in a field window laid over the menu's row; Esc keeps the old text. Both
// text settings are modem commands: printable ASCII only (a letter beyond it would reach the
// modem's dial line as a code page byte), and never the double quote.
void EditText(App& app, int rowOffset, std::string& text) {
  app.popups.Open({.window = kFieldWindow, .column = app.popups.Column(), .row = app.popups.Row(),
                   .width = 31, .height = 1, .textColor = kBrightWhite});
  app.win.WinMove(kFieldWindow, app.popups.Row() + rowOffset, app.popups.Column() + 14);
  app.Redraw();
  app.StuffKeys({keys::End});  // editing starts after the existing text
  const LineEditResult edit = EditLine(
      app.win, app, text, {.allowed = kTypeableChars, .exitChars = "\r\x1b", .maxLength = 30});
  app.win.WinHide(kFieldWindow);
  if (edit.exitKey != keys::Esc) text = UpperAscii(edit.text);
}

}  // namespace

std::string ColorName(Color color) { return kColorNames[color & 15]; }

Color CycleColor(Color value, Color top, Color partner) {
  auto next = [top](Color c) { return c + 1 > top ? kBlack : Color{c + 1}; };
  value = next(value);
  if (value == partner) value = next(value);
  return value;
}

bool CycleColorKey(AppConfig& config, int scanCode) {
  if (scanCode < keys::kF2 || scanCode > keys::kF9) return false;
  const ColorKey& k = kColorKeys[scanCode - keys::kF2];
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

SetupExit SetupMenu(App& app) {
  AppConfig& c = app.config;
  const AppConfig snapshot = c;
  OpenMenu(app);
  ClampTimings(c);
  ShowValues(app);
  static constexpr Key kColorKeysPressed[] = {
      Key::Extended(keys::kF2), Key::Extended(keys::kF3), Key::Extended(keys::kF4),
      Key::Extended(keys::kF5), Key::Extended(keys::kF6), Key::Extended(keys::kF7),
      Key::Extended(keys::kF8), Key::Extended(keys::kF9)};
  const ModalKeys modal{.helpTopic = help::kSetupMenu,
                        .drag = DragLimits{.leftmost = 2, .rightmost = 28, .topmost = 2, .bottom = 5},
                        .own = kColorKeysPressed};
  for (;;) {
    const Key key = app.ReadModalKey(modal);
    if (key.IsExtended()) {
      if (CycleColorKey(c, key.ScanCode())) {
        RepaintBehind(app);
        ShowValues(app);
      }
      continue;
    }
    const char k = key.Upper();
    if (k == keys::Esc.Character()) {
      c = snapshot;
      app.popups.CloseAll();
      app.DrawBackground();
      app.Redraw();
      return SetupExit::Cancel;
    }
    if (k == 'S') {
      app.win.WinClear(kPopupWindow);
      app.Redraw();
      app.win.WinSetColor(kPopupWindow, kBlink | kBrightWhite, kBlack);
      app.popups.PrintAt(8, 17, "Saving CONFDAT.DAT");
      app.Redraw();
      return SetupExit::Save;
    }
    if (k == 'U') {
      app.popups.CloseAll();
      return SetupExit::Use;
    }
    bool changed = true;
    switch (k) {
      case '1': c.comPort = ComPort::Com1; break;
      case '2': c.comPort = ComPort::Com2; break;
      case '3': c.comPort = ComPort::Com3; break;
      case '4': c.comPort = ComPort::Com4; break;
      case 'Y': c.logCalls = true; break;
      case 'N': c.logCalls = false; break;
      case 'T': c.dialMethod = DialMethod::Tone; break;
      case 'P': c.dialMethod = DialMethod::Pulse; break;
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
    if (changed) ShowValues(app);
  }
}
