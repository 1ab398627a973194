#pragma once
#include <string>

#include "screen/color.h"

// The serial port the modem is on. A hand-edited file may name another number: it is kept, shown
// and saved as it is, and opens no port.
enum class ComPort : int { Com1 = 1, Com2, Com3, Com4 };
constexpr int PortNumber(ComPort port) { return static_cast<int>(port); }

// How the modem dials when no dial prefix stands in for its command word.
enum class DialMethod { Tone, Pulse };

// The seventeen user settings, in file order. The colours may hold any number a hand-edited file
// gave (only the setup menu keeps them in 0-15); the screen takes their low four bits.
struct AppConfig {
  Color screenLinesColor = kYellow;
  Color screenBackColor = kBlack;
  Color titleTextColor = kBrightWhite;
  Color titleBackColor = kBlue;
  Color normalTextColor = kBrightWhite;
  Color normalBackColor = kBlack;
  Color highlightTextColor = kLightCyan;
  Color highlightBackColor = kBlack;
  ComPort comPort = ComPort::Com2;
  bool logCalls = true;
  DialMethod dialMethod = DialMethod::Tone;
  int hangupWaitSeconds = 10;
  std::string dialPrefix;
  std::string modemSetup;
  int commandDelay = 10;
  int speakerVolume = 3;
  long modemSpeed = 300;
  // Compares member by member, so a setting added to the struct joins the comparison by itself.
  bool operator==(const AppConfig&) const = default;
};
