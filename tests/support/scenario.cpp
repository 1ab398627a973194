#include "support/scenario.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "app/command_line.h"
#include "config/config_file.h"

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "dolvane-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
  // Files made here are the user's alone to write, as a dolvane.conf that names a command must be,
  // whatever umask the run was started with.
  ::umask(022);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string Entry(const std::string& name, const std::string& number, const std::string& notes) {
  auto pad = [](std::string s, size_t w) {
    s.resize(w, ' ');
    return s;
  };
  return pad(name, 21) + pad(number, 30) + pad(notes, 38);
}

std::string NumberedEntry(int i) {
  const std::string n = std::to_string(i);
  return Entry("Name " + n, "555-" + std::to_string(1000 + i), "note " + n);
}

std::vector<std::string> NumberedEntries(int count) {
  std::vector<std::string> entries;
  for (int i = 1; i <= count; ++i) entries.push_back(NumberedEntry(i));
  return entries;
}

std::string PhonelisBytes(const std::vector<std::string>& entries) {
  std::string s = std::to_string(entries.size()) + "\r\n";
  for (const auto& e : entries) s += e + "\r\n";
  return s;
}

Key ArbitraryKey(std::mt19937& gen, std::string_view avoid, char instead) {
  const unsigned r = gen();
  if (r % 3 == 0) return Key::Extended(static_cast<int>((r >> 8) & 0xFF));
  const char c = static_cast<char>((r >> 8) & 0xFF);
  return Key::Char(avoid.find(c) == std::string_view::npos ? c : instead);
}

Scenario::Scenario() = default;

App& Scenario::MakeApp() { return MakeAppWithPrinter(printer); }

App& Scenario::MakeAppWithPrinter(Printer& printerInUse) {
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
  term.Then([this, config] { app->config = config; });
}

void Scenario::Directory(const std::vector<std::string>& entries) {
  WriteFileBytes("phonelis", PhonelisBytes(entries));
}

void Scenario::NoCallerId(const std::string& more) { WriteFileBytes("dolvane.conf", "callerid = none\n" + more); }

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
