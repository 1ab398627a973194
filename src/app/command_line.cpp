/*
 * Turns the words after the program name into one CommandLine that says what to do and with which
 * settings. ParseArguments takes out the options and their values, joins the remaining words and
 * hands them to ParseCommandLine, which looks for toggles character by character. The option
 * values are put into that result afterwards, and a dial request replaces whatever action the
 * toggles gave, even Usage.
 */
#include "app/command_line.h"

#include <optional>

#include "platform/shown_text.h"
#include "screen/text.h"

CommandLine ParseCommandLine(const std::string& text) {
  CommandLine cl;
  const size_t first = text.find_first_not_of(' ');
  const std::string line = first == std::string::npos ? "" : UpperAscii(text.substr(first));
  // No words at all is a plain start: valid, with empty still true and the action left at Run.
  if (line.empty()) {
    cl.valid = true;
    return cl;
  }
  cl.empty = false;
  // Every position is tried, so toggles need no slash and can be joined; of C and M, or of two
  // speeds, the later one wins.
  for (size_t i = 0; i < line.size(); ++i) {
    switch (line[i]) {
      case 'C': cl.monochromeSet = true; cl.monochrome = false; cl.valid = true; break;
      case 'M': cl.monochromeSet = true; cl.monochrome = true; cl.valid = true; break;
      case 'N': cl.noModem = true; cl.valid = true; break;
      case 'S': cl.snowFree = true; cl.valid = true; break;
      default: break;
    }
    // In "/N /2400" the four characters from index 4 are "2400"; the shorter pieces after it match
    // nothing. Only three are compared for 300, so a blank or another toggle may follow it.
    const std::string four = line.substr(i, 4);
    long speed = 0;
    if (four.compare(0, 3, "300") == 0) speed = 300;
    if (four == "1200") speed = 1200;
    if (four == "2400") speed = 2400;
    if (four == "9600") speed = 9600;
    if (speed != 0) {
      cl.speed = speed;
      cl.speedGiven = true;
      cl.valid = true;
    }
  }
  if (!cl.valid) cl.action = CommandLine::Action::Usage;
  return cl;
}

namespace {

CommandLine Failed(std::string message) {
  CommandLine cl;
  cl.action = CommandLine::Action::Error;
  cl.error = std::move(message);
  return cl;
}

}  // namespace

CommandLine ParseArguments(const std::vector<std::string>& args) {
  std::string toggles;
  bool noTitle = false;
  bool mouse = false;
  std::string dataDir;
  std::optional<std::string> dialNumber, dialName;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      CommandLine cl;
      cl.action = CommandLine::Action::Help;
      return cl;
    }
    if (a == "--version") {
      CommandLine cl;
      cl.action = CommandLine::Action::Version;
      return cl;
    }
    if (a == "--no-title") {
      noTitle = true;
      continue;
    }
    if (a == "--mouse") {
      mouse = true;
      continue;
    }
    if (a == "--dir" || a.rfind("--dir=", 0) == 0) {
      if (a == "--dir") {
        if (i + 1 >= args.size()) return Failed("option --dir needs a directory");
        dataDir = args[++i];
      } else {
        dataDir = a.substr(6);
      }
      if (dataDir.empty()) return Failed("option --dir needs a directory");
      continue;
    }
    // These two have no form with an equals sign: --dial=5 goes on to the unknown options.
    if (a == "--dial" || a == "--name") {
      if (i + 1 >= args.size() || args[i + 1].empty())
        return Failed("option " + a + (a == "--dial" ? " needs a number or a tel: URI" : " needs a text"));
      (a == "--dial" ? dialNumber : dialName) = args[++i];
      continue;
    }
    // A single dash makes no option except -h, so -m reaches the toggles and counts as M.
    if (a.rfind("--", 0) == 0)
      return Failed("unknown option '" + Shown(a) + "' (dlv13 --help lists the options)");
    // The blank keeps the digits of two words apart: 12 and 00 do not become 1200.
    if (!toggles.empty()) toggles += ' ';
    toggles += a;
  }
  // Checked after the loop, so the two can come in either order.
  if (dialName && !dialNumber) return Failed("option --name goes with --dial");
  CommandLine cl = ParseCommandLine(toggles);
  cl.noTitle = noTitle;
  cl.mouse = mouse;
  cl.dataDir = dataDir;
  if (dialNumber) {
    cl.action = CommandLine::Action::Dial;
    cl.dialNumber = *dialNumber;
    cl.dialName = dialName.value_or("");
  }
  return cl;
}

std::string UsageText() {
  return "Type DLV13 /C for color, DLV13 /M for monochrome, or DLV13 /N for no modem.\n"
         "Type DLV13 /S to disable snow on CGA monitors.\n"
         "Set modem speed with /300, /1200, /2400, /9600.  Default is /300 for 300BPS.\n";
}

// This list is separate from the parser, so an option added to ParseArguments needs its line here.
std::string HelpText() {
  return UsageText() +
         "\n"
         "Options:\n"
         "  -h, --help    this text\n"
         "  --version     the program's version\n"
         "  --no-title    straight to the directory screen, without the title screen\n"
         "  --mouse       the wheel moves the selection, a click selects (also mouse = on\n"
         "                in dolvane.conf)\n"
         "  --dir DIR     the data directory (phonelis, confdat.dat, diallog.log,\n"
         "                dolvane.conf); else DOLVANE_HOME, else the current directory\n"
         "  --dial NUMBER|tel:URI [--name TEXT]\n"
         "                one call through the configured route, without the screen\n";
}
