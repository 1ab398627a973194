#pragma once
// A whole App on fakes in a temporary working directory.
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "records/app_config.h"
#include "runtime/app.h"
#include "support/entries.h"
#include "support/fakes.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

// Row 2 of the directory screen, as the user reads it: the column headings in the frame.
inline constexpr const char* kDirectoryHeadingRow =
    "║         Name        │  Phone Number   │                  Notes               ║";

// A key from the generator: a third of them extended keys of any scan code (F1 and F10 too), the
// rest any byte, where a byte in `avoid` becomes `instead`.
Key ArbitraryKey(std::mt19937& gen, std::string_view avoid, char instead);

class Scenario {
 public:
  Scenario();

  TempDir dir;
  FakeClock clock;
  FakeTerminal term{clock};
  FakeSerial serial{clock};
  FakePrinter printer;
  FakeProcessRunner process;
  FaultyFiles files;
  double randomValue = 0.0;  // the generator's value: 0.0 makes the title letter "B"
  std::map<std::string, std::string> env;
  std::unique_ptr<App> app;

  // Builds the App (once); later calls return the same one.
  App& MakeApp();
  // The same on another printer than the fake one (the real printer channel, say).
  App& MakeAppWithPrinter(Printer& printer);
  // Settings in force from start-up: written to confdat.dat, and set before the file is read.
  void UseConfig(const AppConfig& config);
  // Writes phonelis with these entries before the run.
  void Directory(const std::vector<std::string>& entries);
  // dolvane.conf with caller ID off (and `more` lines): the port closed between calls, as the
  // tests of the modem's own sequences want it.
  void NoCallerId(const std::string& more = "");
  // Scripts the title letter for randomValue ("B" for 0.0).
  FakeTerminal& PassTitle();
  // Runs the program with a command line until Esc ends it (returns its exit code) or the script
  // runs out (returns -1, the App left as it was for inspection).
  int Run(const std::string& commandLine = "/N");
  char TitleLetter() const;
};
