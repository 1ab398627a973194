#pragma once
#include <string>
#include <vector>

struct CommandLine {
  // What the arguments ask for: start the program, or print something and end.
  enum class Action {
    Run,
    Help,     // -h, --help: the usage and the options, status 0
    Version,  // --version, status 0
    Usage,    // words without any toggle: the usage text, status 1
    Error,    // an unknown or incomplete option: `error`, status 2
    Dial,     // --dial NUMBER [--name TEXT]: one call without the screen
  };
  Action action = Action::Run;
  std::string error;  // Action::Error: one line, without the program's name

  bool valid = false;           // at least one toggle was found, or the line was empty
  bool empty = true;
  bool monochromeSet = false;   // a C or M toggle was given
  bool monochrome = false;
  bool noModem = false;
  bool snowFree = false;
  bool speedGiven = false;
  long speed = 300;

  bool noTitle = false;   // --no-title: straight to the directory screen
  bool mouse = false;     // --mouse: the wheel and clicks, as mouse = on in dolvane.conf
  std::string dataDir;    // --dir DIR; empty when not given
  std::string dialNumber;  // --dial NUMBER or tel: URI
  std::string dialName;    // --name TEXT (UTF-8)
};

// Status for a command line that names an option wrongly.
constexpr int kExitBadOption = 2;

// The toggles only: the text after the program name (arguments joined by blanks).
CommandLine ParseCommandLine(const std::string& text);

// The arguments after the program name: the options in their usual form (-h, --help, --version,
// --no-title, --dir DIR or --dir=DIR), every other word taken for the toggles. Options are not
// scanned for toggles, so a folder's name never turns the display monochrome.
CommandLine ParseArguments(const std::vector<std::string>& args);

// The three usage lines, each ended by a newline.
std::string UsageText();
// --help: the usage lines and the options.
std::string HelpText();
