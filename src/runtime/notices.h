#pragma once
// Help, notices and the disk-error recovery, and handing the terminal to other programs.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/help_topics.h"

class App;
class PopupScreen;

inline constexpr std::string_view kNoticeDiskError = "  There Has Been A Disk Error!   ";
inline constexpr std::string_view kNoticeViewerMissing = "  The File VIEW.COM Is Missing.  ";
inline constexpr std::string_view kNoticeHelpMissing = " The File  README.DOC  Is Missing";
inline constexpr std::string_view kNoticeLogMissing = " The File DIALLOG.LOG Is Missing.";

// Help at `topic` through the pager; returns when it ends. A missing pager or help file ends in
// the notice box instead (and so in the command loop).
void ShowHelp(App& app, HelpTopic topic);
// Shows the text for three seconds, then continues with the command loop: never returns.
[[noreturn]] void ShowNotice(PopupScreen& screen, std::string_view text);
// The disk-error recovery: the disk-error notice, then the command loop.
[[noreturn]] void DiskError(PopupScreen& screen);

// The pager's command words, the program as a full path: DOLVANE_VIEWER, else $PAGER when it names
// a pager that takes +/pattern, else less. Empty when it is not installed (or DOLVANE_VIEWER does
// not split into words).
std::vector<std::string> FindViewer(App& app);
// Runs a program in the foreground with the terminal handed over to it.
void RunExternal(App& app, const std::vector<std::string>& argv);
