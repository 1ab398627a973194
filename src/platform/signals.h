#pragma once
#include <vector>

// How the program meets signals, for the whole run (InstallSignalHandlers, before the terminal is
// opened so that the terminal library keeps its own handlers off SIGINT and SIGTERM):
// - SIGTERM, SIGHUP and SIGINT end the program through its exit path: the handler only raises the
//   terminate flag, which the key reader and pauses look at.
// - SIGPIPE and SIGXFSZ are ignored: the write that meets them fails instead (a printer command
//   gone, a file-size limit hit during a save, which is then a disk error like a full disk).
// - Every other signal whose default action ends the process restores the terminal first and then
//   takes that action (FatalSignals).
void InstallSignalHandlers();
// The signals of the last kind, as this system numbers them.
std::vector<int> FatalSignals();

// Called from a fatal signal's handler (so async-signal-safe) and at exit; null for none.
void SetEmergencyRestore(void (*restore)());

// While held (the terminal is handed to a shell or pager), the terminal's interrupt keys belong
// to the program in the foreground: SIGINT and SIGQUIT are ignored here.
void HoldInterruptKeys(bool hold);

void RequestTerminate();
bool TerminateSignalled();
void ClearTerminate();
