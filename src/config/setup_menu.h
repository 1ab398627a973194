#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "records/app_config.h"

class PopupScreen;

// How the setup menu was left. On Use and Save the program sets the modem up with the settings;
// on Save it then writes them to the file (a modem that does not answer leaves the file as it was)
// and takes down the "Saving CONFDAT.DAT" notice that the menu leaves up.
enum class SetupExit { Cancel, Use, Save };
// X: the setup menu over the directory screen, on the settings in `config`; `drawBehind` repaints
// the screen behind it when a colour changes, and why the modem's port failed (`portFailure`, empty
// when it did not) is shown above the port choice.
SetupExit SetupMenu(PopupScreen& screen, AppConfig& config, std::string_view portFailure,
                    const std::function<void()>& drawBehind);

// --- The menu's rules, free of the screen. ---

// The 10-character name of a colour; values outside 0-15 are named as the screen shows them.
std::string ColorName(Color color);
// One press of a colour key: the next value in 0..top, skipping the partner's value.
Color CycleColor(Color value, Color top, Color partner);
// F2-F9 (scan codes 60-67) applied to the configuration; false for any other code.
bool CycleColorKey(AppConfig& config, int scanCode);
// Holds hangupWaitSeconds to 0-60 and commandDelay to 0-99.
void ClampTimings(AppConfig& config);
// Tab: 300, 1200, 2400, 9600, then 300 again; anything else becomes 300.
long NextSpeed(long speed);
// The volume's text ("Off ", "Low ", "Med ", "High"); a value past 3 (or below 0) becomes 0 first.
std::string VolumeText(int& volume);
// A number as the menu prints it: a sign position (blank when not negative), digits, a blank.
std::string SignedText(int value);
