// dlv13: the telephone directory and modem dialer.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "interchange/commands.h"
#include "platform/clock.h"
#include "platform/data_dir_lock.h"
#include "platform/descriptor_stream.h"
#include "platform/files.h"
#include "platform/headless_terminal.h"
#include "platform/own_program.h"
#include "platform/terminfo_terminal.h"
#include "platform/phone_numbers.h"
#include "platform/printer_channel.h"
#include "platform/process.h"
#include "platform/shown_text.h"
#include "platform/signals.h"
#include "platform/tcp_connection.h"
#include "platform/termios_serial.h"
#include "platform/zone_db.h"
#include "app/command_line.h"
#include "app/dial_command.h"
#include "app/program.h"
#include "runtime/app.h"

#ifndef DOLVANE_VERSION
#define DOLVANE_VERSION "1.3"
#endif

namespace {

std::string Env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

#ifndef DOLVANE_DATADIR_FROM_BIN
#define DOLVANE_DATADIR_FROM_BIN "../share/dolvane"
#endif
#ifndef DOLVANE_SOURCE_DIR
#define DOLVANE_SOURCE_DIR ""
#endif

// The folders of the program's own README.DOC, whatever the current folder: beside the binary
// (PREFIX/BINDIR/dlv13 -> PREFIX/DATADIR/dolvane as the build was configured, wherever the prefix
// was chosen at install time), and the source folder of the build, for the build tree's binary.
std::vector<std::string> HelpFolders() {
  std::vector<std::string> folders;
  const std::string fromBin = DOLVANE_DATADIR_FROM_BIN;
  for (const std::string& relative : {std::string("."), fromBin})
    if (std::string folder = relative.empty() ? "" : FolderBesideProgram(relative, "README.DOC"); !folder.empty())
      folders.push_back(std::move(folder));
  if (const std::string source = DOLVANE_SOURCE_DIR; !source.empty()) folders.push_back(source);
  return folders;
}

// --export, --import, --query and the other commands on the phonebook: no screen.
int RunInterchangeCommand(const std::vector<std::string>& args) {
  DescriptorStreamBuf outBuf(kStandardOutputFd), errBuf(kStandardErrorFd), inBuf(kStandardInputFd);
  std::ostream out(&outBuf), err(&errBuf);
  std::istream in(&inBuf);
  err.setf(std::ios::unitbuf);  // each message out at once, as std::cerr's
  return RunInterchange(args, out, err, in, [](const char* name) { return Env(name); });
}

// --dial: the dial through the configured route, without the screen.
int RunDial(const CommandLine& cl) {
  // No data-directory lock: a dial runs beside the interactive program; the modem's port lock
  // is what keeps the two apart.
  std::setlocale(LC_CTYPE, "");
  HeadlessTerminal terminal;
  SystemClock clock;
  TermiosSerialPort serial;
  PrinterChannel printer("");
  PosixProcessRunner process;
  DiskFiles files;
  PosixNetwork network;
  App app(Platform{terminal, clock, serial, printer, process, files, [] { return 0.0; },
                   [](const std::string& name) { return Env(name); }, &network});
  app.options.dataDir = ChooseDataDir(cl.dataDir, Env("DOLVANE_HOME"));
  app.options.speedFromCommandLine = cl.speedGiven;
  app.config.modemSpeed = cl.speedGiven ? cl.speed : 300;
  std::string message;
  const int status = RunDialCommand(app, cl.dialNumber, cl.dialName, message);
  if (!message.empty()) std::fprintf(stderr, "dlv13: %s\n", ShownWhole(message).c_str());
  return status;
}

// The full-screen program on the real terminal and devices; what it has to say at its end goes
// to standard error once the terminal is restored.
int RunInteractive(const CommandLine& cl, const std::string& zoneProblem) {
  // The data files' folder, chosen as the interchange commands choose it; one program at a time
  // on it, told before the screen is touched. A folder that is not there is an error rather than
  // a second phonebook made somewhere.
  const std::string dataDir = ChooseDataDir(cl.dataDir, Env("DOLVANE_HOME"));
  DataDirLock dataDirLock;
  std::string lockProblem;
  if (const int status = TakeDataDirLock(dataDir, dataDirLock, lockProblem)) {
    std::fprintf(stderr, "dlv13: %s\n", ShownWhole(lockProblem).c_str());
    return status;
  }
  std::string error;
  // Only the character set comes from the environment: texts, numbers and times are the program's
  // own (and the other categories' tables would only take memory).
  std::setlocale(LC_CTYPE, "");
  InstallSignalHandlers();
  // An explicit /C wins over NO_COLOR, which only sets the default.
  const bool colourAsked = cl.monochromeSet && !cl.monochrome;
  std::unique_ptr<Terminal> terminal = OpenTerminfoTerminal(error, colourAsked);
  if (!terminal) {
    std::fprintf(stderr, "dlv13: %s\n", ShownWhole(error).c_str());
    return 1;
  }

  SystemClock clock;
  TermiosSerialPort serial;
  std::string printerTarget = Env("DOLVANE_PRINTER");
  PrinterChannel printer(printerTarget);
  PosixProcessRunner process;
  DiskFiles files;
  PosixNetwork network;
  std::mt19937_64 rng(std::random_device{}() ^ static_cast<unsigned long>(clock.SecondsSinceMidnight() * 1000));
  std::uniform_real_distribution<double> uniform(0.0, 1.0);

  App app(Platform{*terminal, clock, serial, printer, process, files,
                   [&] { return uniform(rng); }, Env, &network});
  app.options.dataDir = dataDir;
  app.options.helpFolders = HelpFolders();
  if (!zoneProblem.empty()) app.exitMessages.Set("TZ", zoneProblem);
  const int rc = RunProgram(app, cl);
  terminal.reset();
  for (const std::string& message : app.exitMessages.Lines()) std::fprintf(stderr, "dlv13: %s\n", message.c_str());
  if (const std::string problem = PhoneNumbersProblem(); !problem.empty())
    std::fprintf(stderr, "dlv13: %s\n", ShownWhole(problem).c_str());
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any local time is read.
  const std::string zoneProblem = KeepUserZoneFromHanging();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (IsInterchangeCommand(args)) return RunInterchangeCommand(args);
  const CommandLine cl = ParseArguments(args);
  switch (cl.action) {
    case CommandLine::Action::Version:
      std::printf("dlv13 (Dolvane) %s\n", DOLVANE_VERSION);
      return 0;
    case CommandLine::Action::Help:
      std::fputs((HelpText() + "\n" + InterchangeUsage()).c_str(), stdout);
      return 0;
    case CommandLine::Action::Error:
      std::fprintf(stderr, "dlv13: %s\n", ShownWhole(cl.error).c_str());
      return kExitBadOption;
    case CommandLine::Action::Usage:
      if (StandardOutputIsTerminal()) std::fputs("\033[H\033[2J", stdout);
      std::fputs(UsageText().c_str(), stdout);
      return 1;
    case CommandLine::Action::Dial:
      return RunDial(cl);
    case CommandLine::Action::Run:
      break;
  }
  return RunInteractive(cl, zoneProblem);
}
