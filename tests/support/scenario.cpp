/*
 * Builds one App over the scenario's own fakes and plays a scripted run through it. Files and keys
 * are laid down first; Run then builds the App if needed and returns when the program does or when
 * the script runs dry.
 */
#include "support/scenario.h"

#include "app/command_line.h"
#include "config/config_file.h"

Key ArbitraryKey(std::mt19937& gen, std::string_view avoid, char instead) {
  const unsigned r = gen();
  // r = 0x3B01 divides by 3 and gives extended key 0x3B; r = 0x4103 leaves 2 and gives 'A'.
  if (r % 3 == 0) return Key::Extended(static_cast<int>((r >> 8) & 0xFF));
  const char c = static_cast<char>((r >> 8) & 0xFF);
  return Key::Char(avoid.find(c) == std::string_view::npos ? c : instead);
}

Scenario::Scenario() = default;

App& Scenario::MakeApp() { return MakeAppWithPrinter(printer); }

App& Scenario::MakeAppWithPrinter(Printer& printerInUse) {
  // Once the App exists a different printer is ignored, so pass it before UseConfig or Run.
  if (!app) {
    Platform p{term,
               clock,
               serial,
               printerInUse,
               process,
               files,
               [this] { return randomValue; },
               [this](const std::string& name) {
                 auto it = env.find(name);
                 return it == env.end() ? std::string() : it->second;
               }};
    app = std::make_unique<App>(p);
  }
  return *app;
}

void Scenario::UseConfig(const AppConfig& config) {
  WriteFileBytes("confdat.dat", FormatConfig(config));
  MakeApp();
  // config is copied into the step, which may run after the caller's object is gone.
  term.Then([this, config] { app->config = config; });
}

void Scenario::Directory(const std::vector<std::string>& entries) {
  WriteFileBytes("phonelis", PhonelisBytes(entries));
}

void Scenario::NoCallerId(const std::string& more) { WriteFileBytes("dolvane.conf", "callerid = none\n" + more); }

// 0.5 gives 12 + 66 = 78, 'N'; values below 1.0 stay within 'B' to 'Z'.
char Scenario::TitleLetter() const { return static_cast<char>(static_cast<int>(randomValue * 25) + 66); }

FakeTerminal& Scenario::PassTitle() { return term.Type(std::string(1, TitleLetter())); }

int Scenario::Run(const std::string& commandLine) {
  App& a = MakeApp();
  try {
    return RunProgram(a, ParseCommandLine(commandLine));
  } catch (const ScriptDone&) {
    return -1;
  }
}
