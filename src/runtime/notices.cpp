#include "runtime/notices.h"

#include <string>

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

std::string FindHelpFile(App& app) {
  for (const char* name : {"README.DOC", "readme.doc"})
    if (app.platform.files.Exists(name)) return name;
  std::string dir = app.platform.env("DOLVANE_DATADIR");
  if (dir.empty()) dir = DOLVANE_DATADIR;
  const std::string installed = dir + "/README.DOC";
  return app.platform.files.Exists(installed) ? installed : "";
}

}  // namespace

std::string FindViewer(App& app) {
  std::string viewer = app.platform.env("DOLVANE_VIEWER");
  if (viewer.empty()) viewer = "less";
  return app.platform.process.Find(viewer);
}

void RunExternal(App& app, const std::vector<std::string>& argv) {
  app.platform.terminal.Suspend();
  app.platform.process.Run(argv);
  app.platform.terminal.Resume();
}

void ShowHelp(App& app, std::string_view topic) {
  const std::string viewer = FindViewer(app);
  if (viewer.empty()) ShowNotice(app, kNoticeViewerMissing);
  const std::string help = FindHelpFile(app);
  if (help.empty()) ShowNotice(app, kNoticeHelpMissing);
  RunExternal(app, {viewer, "+/" + TopicToUtf8(topic), help});
  app.Redraw();
}

void ShowNotice(App& app, std::string_view text) {
  app.popups.Open({.column = 22, .row = 8, .width = 34, .height = 1, .frameColor = kWhite,
                   .textColor = kBrightWhite});
  app.win.WinPrint(kPopupWindow, text);
  app.Redraw();
  app.Delay(3000);
  app.popups.CloseAll();
  throw BackToCommandLoop{};
}

void DiskError(App& app) { ShowNotice(app, kNoticeDiskError); }
