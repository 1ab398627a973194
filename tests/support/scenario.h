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
#include "support/fakes.h"
#include "support/file_bytes.h"

// A fresh temporary directory that is the current directory while it lives.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Row 2 of the directory screen, as the user reads it: the column headings in the frame.
inline constexpr const char* kDirectoryHeadingRow =
    "║         Name        │  Phone Number   │                  Notes               ║";

// An 89-character entry from its three fields.
std::string Entry(const std::string& name, const std::string& number = "",
                  const std::string& notes = "");
// Entries "Name 1".."Name <count>", numbered 555-1001 on, with notes "note 1" on.
std::vector<std::string> NumberedEntries(int count);
std::string NumberedEntry(int i);  // the i-th of them
// A phonelis file's bytes for these entries.
std::string PhonelisBytes(const std::vector<std::string>& entries);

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
