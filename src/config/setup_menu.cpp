/*
 * Runs a modal menu that edits the caller's configuration in place, one key press at a time. A key
 * may push a timing or the volume past its range; ShowValues then brings it back and prints the
 * values, so it has to follow each change. Colour keys also repaint the screen behind the menu
 * through the drawBehind callback. Esc puts back the copy taken at entry, while Use and Save keep
 * the edits. Writing the file is left to the caller once Save is returned.
 */
#include "config/setup_menu.h"

#include <algorithm>
#include <string_view>

#include "platform/cp437_literal.h"
#include "runtime/popup_screen.h"
#include "screen/text.h"

namespace {

// Indexed by colour number. All names are padded to ten characters so that a short one wipes a
// longer one printed before it.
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
// Printed after the labels, because these letters fill blanks the labels leave: the "1" at column
// 25 goes just before the colon at column 26.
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
  // Text and line colours may go up to bright white, backgrounds only up to white.
  Color top;
  Color AppConfig::*partner;
};
// Indexed by scan code less that of F2. The order has to match kShownColors and the label rows, or
// a key would change a different colour from the one named beside it.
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

// Returns exactly the given width: a longer text is cut, and a shorter one gets blanks that wipe
// what a previous longer value left on the row.
std::string Padded(std::string_view text, size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// Draws the fixed parts of the menu once; the values are left to ShowValues, which can then run
// again without touching the labels.
void OpenMenu(PopupScreen& screen, std::string_view portFailure) {
  WindowLayer& win = screen.win;
  Popups& popups = screen.popups;
  popups.Open({.column = 15, .row = 4, .width = 51, .height = 19, .frameColor = kLightGreen,
               .textColor = kBrightWhite});
  win.WinSetTitle(kPopupWindow, Repeat("═"_cp437, 18) + " SETUP MENU ", kLightGreen, kBlack);
  win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  // Row 1 belongs to F2 and row 8 to F9.
  for (int r = 1; r <= 8; ++r) popups.PrintAt(r, 2, "F" + std::to_string(r + 1));
  win.WinSetColor(kPopupWindow, kLightCyan, kBlack);
  popups.PrintAt(kLabels);
  win.WinSetColor(kPopupWindow, kBrightWhite, kBlue);
  popups.PrintAt(kKeyLetters);
  // Why the modem's port failed, on the free row above the port choice (cut to the window; the
  // whole text goes to standard error at the exit).
  if (!portFailure.empty()) {
    win.WinSetColor(kPopupWindow, kLightRed, kBlack);
    popups.PrintAt(9, 2, VisibleText(portFailure.substr(0, 49)));
  }
  screen.Redraw();
}

// Takes the configuration by non-const reference because it also corrects it: ClampTimings limits
// the two timings and VolumeText wraps the volume. A wait raised from 60 to 61 is back at 60
// before it is printed.
void ShowValues(PopupScreen& screen, AppConfig& c) {
  Popups& popups = screen.popups;
  ClampTimings(c);
  screen.win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  for (int r = 0; r < 8; ++r) popups.PrintAt(r + 1, 41, ColorName(c.*kShownColors[r]));
  popups.PrintAt(10, 41, "COM " + std::to_string(PortNumber(c.comPort)) + ":");
  popups.PrintAt(11, 41, c.logCalls ? "YES" : "NO ");
  popups.PrintAt(12, 41, c.dialMethod == DialMethod::Tone ? "TONE " : "PULSE");
  popups.PrintAt(13, 40, SignedText(c.hangupWaitSeconds));
  popups.PrintAt(14, 40, SignedText(c.commandDelay));
  popups.PrintAt(15, 41, VolumeText(c.speakerVolume));
  // The trailing blank wipes the last digit of 9600 when the speed goes round to 300.
  popups.PrintAt(16, 41, std::to_string(c.modemSpeed) + " ");
  // A text longer than the field can only come from a hand-edited file; it is shown cut.
  popups.PrintAt(17, 15, VisibleText(Padded(c.dialPrefix, 31)));
  popups.PrintAt(18, 15, VisibleText(Padded(c.modemSetup, 31)));
  screen.Redraw();
}

// Colour changes show at once on the directory screen behind the menu.
void RepaintBehind(PopupScreen& screen, const std::function<void()>& drawBehind) {
  // The menu is hidden, not closed: its labels have to survive, since only the values are printed
  // again afterwards.
  screen.win.WinHide(kPopupWindow);
  drawBehind();
  screen.win.WinShow(kPopupWindow);
  screen.Redraw();
}

// Edits a text setting in a field window laid over the menu's row; Esc keeps the old text. Both
// text settings are modem commands: printable ASCII only (a letter beyond it would reach the
// modem's dial line as a code page byte), and never the double quote.
void EditText(PopupScreen& screen, int rowOffset, std::string& text) {
  Popups& popups = screen.popups;
  popups.Open({.window = kFieldWindow, .column = popups.Column(), .row = popups.Row(), .width = 31,
               .height = 1, .textColor = kBrightWhite});
  // The row offset is the menu row less one, and 14 is likewise one less than column 15, where
  // ShowValues prints the text. The position is asked for at each edit because the menu can be
  // dragged.
  screen.win.WinMove(kFieldWindow, popups.Row() + rowOffset, popups.Column() + 14);
  screen.Redraw();
  screen.StuffKeys({keys::End});  // editing starts after the existing text
  const LineEditResult edit = EditLine(
      screen.win, screen, text, {.allowed = kTypeableChars, .exitChars = "\r\x1b", .maxLength = 30});
  screen.win.WinHide(kFieldWindow);
  // Upper case also keeps a typed "none" apart from the lower-case "none" that stands for an empty
  // text in the configuration file.
  if (edit.exitKey != keys::Esc) text = UpperAscii(edit.text);
}

}  // namespace

// The mask keeps the index inside the table even for an odd number read from the file: 17 gives 1,
// "BLUE".
std::string ColorName(Color color) { return kColorNames[color & 15]; }

// Steps to the next colour, going round to black after the top, and steps once more if that lands
// on the partner, so text and background never become equal here. With top 7 and partner 7, a
// value of 6 steps to 7, then on to black.
Color CycleColor(Color value, Color top, Color partner) {
  auto next = [top](Color c) { return c + 1 > top ? kBlack : Color{c + 1}; };
  value = next(value);
  if (value == partner) value = next(value);
  return value;
}

// False means the key is not F2 to F9 and nothing was changed, so the caller can skip the repaint.
// F5 gives index 3, the title background.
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

// A speed outside the cycle goes to 300, which brings it back in.
long NextSpeed(long speed) {
  switch (speed) {
    case 300: return 1200;
    case 1200: return 2400;
    case 2400: return 9600;
    default: return 300;
  }
}

// Writes the corrected volume back through the reference. This is what makes the V key go round:
// from 3 it counts to 4, which becomes 0, "Off".
std::string VolumeText(int& volume) {
  static constexpr const char* kNames[4] = {"Off ", "Low ", "Med ", "High"};
  if (volume > 3 || volume < 0) volume = 0;
  return kNames[volume];
}

// Puts a minus or a blank before the digits and a blank after them, so 9 printed over 10 leaves no
// stray digit. The negation is done in long, which can hold the magnitude of the lowest int where
// long is wider.
std::string SignedText(int value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -static_cast<long>(value) : value) +
         " ";
}

SetupExit SetupMenu(PopupScreen& screen, AppConfig& config, std::string_view portFailure,
                    const std::function<void()>& drawBehind) {
  // Copied before the timings are clamped, so Esc brings back even values that were out of range.
  const AppConfig snapshot = config;
  OpenMenu(screen, portFailure);
  ClampTimings(config);
  ShowValues(screen, config);
  static constexpr Key kColorKeysPressed[] = {
      Key::Extended(keys::kF2), Key::Extended(keys::kF3), Key::Extended(keys::kF4),
      Key::Extended(keys::kF5), Key::Extended(keys::kF6), Key::Extended(keys::kF7),
      Key::Extended(keys::kF8), Key::Extended(keys::kF9)};
  const ModalKeys modal{.helpTopic = help::kSetupMenu,
                        .drag = DragLimits{.leftmost = 2, .rightmost = 28, .topmost = 2, .bottom = 5},
                        .own = kColorKeysPressed};
  for (;;) {
    const Key key = screen.ReadModalKey(modal);
    if (key.IsExtended()) {
      if (CycleColorKey(config, key.ScanCode())) {
        RepaintBehind(screen, drawBehind);
        ShowValues(screen, config);
      }
      // Extended keys end here, whether or not they changed a colour; the tests below are for
      // characters.
      continue;
    }
    const char k = key.Upper();
    if (k == keys::Esc.Character()) {
      // The old settings must be back before drawBehind runs, or the screen would be painted in
      // the abandoned colours.
      config = snapshot;
      screen.popups.CloseAll();
      drawBehind();
      screen.Redraw();
      return SetupExit::Cancel;
    }
    if (k == 'S') {
      // Only the message is shown here. The window stays open for the caller, which writes the
      // file and then closes it.
      screen.win.WinClear(kPopupWindow);
      screen.Redraw();
      screen.win.WinSetColor(kPopupWindow, kBlink | kBrightWhite, kBlack);
      screen.popups.PrintAt(8, 17, "Saving CONFDAT.DAT");
      screen.Redraw();
      return SetupExit::Save;
    }
    if (k == 'U') {
      screen.popups.CloseAll();
      return SetupExit::Use;
    }
    // Stays true after an edit left with Esc as well, which merely prints the same values again.
    bool changed = true;
    switch (k) {
      case '1': config.comPort = ComPort::Com1; break;
      case '2': config.comPort = ComPort::Com2; break;
      case '3': config.comPort = ComPort::Com3; break;
      case '4': config.comPort = ComPort::Com4; break;
      case 'Y': config.logCalls = true; break;
      case 'N': config.logCalls = false; break;
      case 'T': config.dialMethod = DialMethod::Tone; break;
      case 'P': config.dialMethod = DialMethod::Pulse; break;
      case 'V': ++config.speakerVolume; break;
      case 'D': EditText(screen, 16, config.dialPrefix); break;
      case 'M': EditText(screen, 17, config.modemSetup); break;
      case '\t': config.modemSpeed = NextSpeed(config.modemSpeed); break;
      // Both characters of a key on a US keyboard are accepted, here and in the next three cases,
      // so Shift makes no difference.
      case '-': case '_': --config.hangupWaitSeconds; break;
      case '+': case '=': ++config.hangupWaitSeconds; break;
      case '<': case ',': --config.commandDelay; break;
      case '>': case '.': ++config.commandDelay; break;
      default: changed = false; break;
    }
    if (changed) ShowValues(screen, config);
  }
}
