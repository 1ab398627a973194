#include "runtime/notices.h"

#include <optional>
#include <string>

#include "platform/process.h"
#include "runtime/app.h"

#ifndef DOLVANE_DATADIR
#define DOLVANE_DATADIR "/usr/local/share/dolvane"
#endif

namespace {

// Help topics are code page 437; the help file is UTF-8, and only the vertical bar is used.
std::string TopicToUtf8(std::string_view topic) {
  std::string out;
  for (char c : topic) {
    if (static_cast<unsigned char>(c) == 179)
      out += "\u2502";
    else
      out += c;
  }
  return out;
}

// The current folder's, else DOLVANE_DATADIR's when it is set; else the first of the program's
// own folders (beside its binary, its source folder) and the install data folder that has one.
std::string FindHelpFile(App& app) {
  Files& files = app.platform.files;
  for (const char* name : {"README.DOC", "readme.doc"})
    if (files.Exists(name)) return name;
  std::vector<std::string> folders;
  if (const std::string chosen = app.platform.env("DOLVANE_DATADIR"); !chosen.empty()) {
    folders.push_back(chosen);
  } else {
    folders = app.options.helpFolders;
    folders.emplace_back(DOLVANE_DATADIR);
  }
  for (const std::string& folder : folders)
    if (files.Exists(folder + "/README.DOC")) return folder + "/README.DOC";
  return "";
}

}  // namespace

namespace {

// Help starts the pager at its topic with +/pattern; these take it.
bool TakesSearchArgument(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  const std::string& program = words.front();
  // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole word is kept;
  // "/usr/bin/less" gives "less".
  const std::string name = program.substr(program.rfind('/') + 1);
  for (const char* pager : {"less", "more", "most", "vi", "vim", "view", "nvim"})
    if (name == pager) return true;
  return false;
}

// Swaps the program word for the path Find returns and keeps the arguments; an empty list means
// there is nothing to run.
std::vector<std::string> FoundCommand(App& app, std::vector<std::string> words) {
  if (words.empty() || words.front().empty()) return {};
  words.front() = app.platform.process.Find(words.front());
  if (words.front().empty()) return {};
  return words;
}

}  // namespace

std::vector<std::string> FindViewer(App& app) {
  const std::string chosen = app.platform.env("DOLVANE_VIEWER");
  // An explicit choice is final: if it cannot be split or found, the result is empty and PAGER is
  // not tried.
  if (!chosen.empty()) return FoundCommand(app, SplitCommandWords(chosen).value_or(std::vector<std::string>{}));
  const std::optional<std::vector<std::string>> pager = SplitCommandWords(app.platform.env("PAGER"));
  // A PAGER such as "cat" is passed over here, because ShowHelp adds a +/ argument it would not
  // understand.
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

void ShowHelp(App& app, HelpTopic topic) {
  std::vector<std::string> viewer = FindViewer(app);
  if (viewer.empty()) ShowNotice(app, kNoticeViewerMissing);
  const std::string help = FindHelpFile(app);
  if (help.empty()) ShowNotice(app, kNoticeHelpMissing);
  viewer.push_back("+/" + TopicToUtf8(topic.Text()));
  viewer.push_back(help);
  RunExternal(app, viewer);
  app.Redraw();
}

void ShowNotice(PopupScreen& screen, std::string_view text) {
  screen.popups.Open({.column = 22, .row = 8, .width = 34, .height = 1, .frameColor = kWhite,
                      .textColor = kBrightWhite});
  screen.win.WinPrint(kPopupWindow, text);
  screen.Redraw();
  screen.PauseUntilEsc(3000);
  screen.popups.CloseAll();
  throw BackToCommandLoop{};
}

void DiskError(PopupScreen& screen) { ShowNotice(screen, kNoticeDiskError); }
