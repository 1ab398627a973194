/*
 * Holds the ways of leaving the directory screen for a while or for good: the help pager, the
 * notice box, a shell and the exit steps. Outside programs run between Suspend and Resume of the
 * terminal, followed by a Redraw by the caller. ShowNotice ends by throwing BackToCommandLoop, so
 * whatever called it is abandoned at that point.
 */
#include "shell/help_notice_shell_exit.h"

#include <string>

#include "modem/call_log.h"
#include "modem/modem_port.h"
#include "platform/process.h"
#include "shell/app.h"

#ifndef DOLVANE_DATADIR
#define DOLVANE_DATADIR "/usr/local/share/dolvane"
#endif

namespace {

// Help topics are code page 437; the help file is UTF-8, and only the vertical bar is used.
std::string TopicToUtf8(const std::string& topic) {
  std::string out;
  for (char c : topic) {
    // The cast matters where char is signed: there the byte 179 would compare as -77 and never
    // match.
    if (static_cast<unsigned char>(c) == 179)
      out += "\u2502";
    else
      out += c;
  }
  return out;
}

// The current directory wins over the data directory, and the environment's directory over the
// built-in one; "" means that none has the file.
std::string FindHelpFile(App& app) {
  for (const char* name : {"README.DOC", "readme.doc"})
    if (app.platform.files.Exists(name)) return name;
  std::string dir = app.platform.env("DOLVANE_DATADIR");
  if (dir.empty()) dir = DOLVANE_DATADIR;
  const std::string installed = dir + "/README.DOC";
  return app.platform.files.Exists(installed) ? installed : "";
}

}  // namespace

namespace {

// Help starts the pager at its topic with +/pattern; these take it.
bool TakesSearchArgument(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  const std::string& program = words.front();
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare "less" is kept whole,
  // while "/usr/bin/less" is cut to "less".
  const std::string name = program.substr(program.rfind('/') + 1);
  for (const char* pager : {"less", "more", "most", "vi", "vim", "view", "nvim"})
    if (name == pager) return true;
  return false;
}

std::vector<std::string> FoundCommand(App& app, std::vector<std::string> words) {
  if (words.empty() || words.front().empty()) return {};
  words.front() = app.platform.process.Find(words.front());
  if (words.front().empty()) return {};
  return words;
}

}  // namespace

std::vector<std::string> FindViewer(App& app) {
  const std::string chosen = app.platform.env("DOLVANE_VIEWER");
  // A viewer chosen here is final: if it cannot be found the result is empty, with no fall back to
  // PAGER or less.
  if (!chosen.empty()) return FoundCommand(app, SplitCommandWords(chosen).value_or(std::vector<std::string>{}));
  const std::optional<std::vector<std::string>> pager = SplitCommandWords(app.platform.env("PAGER"));
  if (pager && TakesSearchArgument(*pager)) {
    std::vector<std::string> found = FoundCommand(app, *pager);
    if (!found.empty()) return found;
  }
  return FoundCommand(app, {"less"});
}

void RunExternal(App& app, const std::vector<std::string>& argv) {
  app.platform.terminal.Suspend();
  app.platform.process.Run(argv);
  app.platform.terminal.Resume();
}

// ShowNotice does not return, so past each check the viewer and the help file are known to exist.
void ShowHelp(App& app) {
  std::vector<std::string> viewer = FindViewer(app);
  if (viewer.empty()) {
    app.state.noticeText = kNoticeViewerMissing;
    ShowNotice(app);
  }
  const std::string help = FindHelpFile(app);
  if (help.empty()) {
    app.state.noticeText = kNoticeHelpMissing;
    ShowNotice(app);
  }
  viewer.push_back("+/" + TopicToUtf8(app.state.helpTopic));
  viewer.push_back(help);
  RunExternal(app, viewer);
  app.Redraw();
}

void ShowNotice(App& app) {
  app.popups.Open(1, 22, 8, 34, 1, 7, 15);
  app.win.WinPrint(1, app.state.noticeText);
  app.Redraw();
  // Delay throws on a termination request, in which case the box is not closed and
  // TerminateRequested leaves instead.
  app.Delay(3000);
  app.popups.PopupsClose();
  throw BackToCommandLoop{};
}

void DiskError(App& app) {
  app.state.noticeText = kNoticeDiskError;
  ShowNotice(app);
}

void DosShell(App& app) {
  Files& files = app.platform.files;
  const std::string dir = files.CurrentDir();
  app.platform.terminal.Suspend();
  app.platform.terminal.WritePlain(
      "            Type EXIT And Press Enter To Return To Dolvane!\n", true);
  std::string shell = app.platform.env("SHELL");
  // A negative result from Run, like an unset SHELL, leads to /bin/sh.
  if (shell.empty() || app.platform.process.Run({shell}) < 0) app.platform.process.Run({"/bin/sh"});
  if (!dir.empty()) files.ChangeDir(dir);
  app.platform.terminal.Resume();
  app.Redraw();
}

void ExitProgram(App& app) {
  CompleteLogLine(app);
  app.win.WinHide(1, 1);
  app.win.WinSetColor(0, 15, 0);
  app.win.WinClear(0);
  app.platform.terminal.ClearDirect();
  app.Redraw();
  if (!app.state.noModem) {
    try {
      ResetModemAtExit(app);
    } catch (const ModemNotRespondingError&) {
      // a port failure at exit is ignored
    }
  }
  // Comes after the last drawing and the modem reset, since the calls above still use the windows.
  app.win.WinShutdown();
}
