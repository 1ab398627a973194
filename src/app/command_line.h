#pragma once
#include <string>

struct CommandLine {
  bool valid = false;           // at least one toggle was found, or the line was empty
  bool empty = true;
  bool monochromeSet = false;   // a C or M toggle was given
  bool monochrome = false;
  bool noModem = false;
  bool snowFree = false;
  bool speedGiven = false;
  long speed = 300;
};

// The text after the program name (arguments joined by blanks).
CommandLine ParseCommandLine(const std::string& text);

// The three usage lines, each ended by a newline.
std::string UsageText();
