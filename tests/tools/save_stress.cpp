// Runs the whole program on a headless terminal with an endless stream of editing keys, so that
// phonelis and confdat.dat are saved over and over, until it is killed. The crash-safety test kills it
// at random moments and checks that each file is always one whole version.
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "runtime/app.h"
#include "support/fakes.h"

namespace {

class EndlessKeys : public FakeTerminal {
 public:
  using FakeTerminal::FakeTerminal;
  Key ReadKey(int timeoutMs, std::span<WatchedFd> watched) override {
    if (ScriptEmpty()) {
      // Insert a blank entry and leave its three fields: a save with one entry more.
      Ext(82).Press(keys::Esc).Press(keys::Esc).Press(keys::Esc);
      // Delete it again: a save of the original directory.
      Ext(83).Type("Y");
      // A colour change saved from the setup menu: a new configuration file.
      Type("X").Ext(60).Type("S");
    }
    return FakeTerminal::ReadKey(timeoutMs, watched);
  }
};

}  // namespace

int main() {
  InstallSignalHandlers();  // as the program does: SIGXFSZ during a save is a failed save
  FakeClock clock;
  EndlessKeys term(clock);
  FakeSerial serial(clock);
  FakePrinter printer;
  FakeProcessRunner process;
  DiskFiles files;
  term.Type("B");  // the title letter for a generator that returns 0
  // A kill may have left the longer version: take its blank entry out first.
  const auto data = files.ReadAll("phonelis");
  if (data && data->rfind("1000\r\n", 0) == 0) term.Ext(83).Type("Y");
  App app(Platform{term, clock, serial, printer, process, files, [] { return 0.0; },
                   [](const std::string&) { return std::string(); }});
  std::puts("running");
  std::fflush(stdout);
  RunProgram(app, ParseCommandLine("/N"));
  return 0;
}
