#pragma once

class App;

// Help at app.state.helpTopic through the pager; returns when it ends. A missing pager or help
// file ends in the notice box instead (and so in the command loop).
void ShowHelp(App& app);
// Shows app.state.noticeText for three seconds, then continues with the command loop: never
// returns to its caller.
[[noreturn]] void ShowNotice(App& app);
// The disk-error recovery: the disk-error notice, then the command loop.
[[noreturn]] void DiskError(App& app);
void DosShell(App& app);
// The exit path after the timer event has been stopped (no terminal shutdown: Run does that).
void ExitProgram(App& app);

#include <string>
#include <vector>

// The pager's command words, the program as a full path: DOLVANE_VIEWER, else $PAGER when it names
// a pager that takes +/pattern, else less. Empty when it is not installed (or DOLVANE_VIEWER does
// not split into words).
std::vector<std::string> FindViewer(App& app);
// Runs a program in the foreground with the terminal handed over to it.
void RunExternal(App& app, const std::vector<std::string>& argv);
