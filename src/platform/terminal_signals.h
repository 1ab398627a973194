#pragma once
// The terminal's modes as signal handlers need them: a stop from outside (SIGTSTP) leaves the
// terminal as it was found and takes the program's modes again when continued, a fatal signal
// restores it, and a size change is noted for the next key read. Everything a handler uses is
// prepared here while the terminal is opened, so the handlers only call write(), tcsetattr() and
// sigaction(), all async-signal-safe.
#include <termios.h>

#include <string>

// The modes found and the modes the program uses, with what enters and what leaves the latter
// (alternate screen, keypad, ...). Keeps them for the handlers; nothing is sent yet.
void SetTerminalModes(const termios& saved, const termios& raw, const std::string& enter,
                      const std::string& leave);

// The program's modes and sequences on, or the terminal as it was found; `armed` tells a handler
// whether there is anything to restore. Leaving drains the output first.
void EnterProgramModes();
void LeaveProgramModes();

// The handlers for SIGWINCH and SIGTSTP, and the emergency restore for fatal signals (the signal
// module's); Remove puts back what was there.
void InstallTerminalHandlers();
void RemoveTerminalHandlers();

// True once after the window changed size or the program was continued after a stop: what the
// terminal shows is no longer known. Forget drops a size change seen meanwhile (another program
// had the terminal and the screen is repainted anyway).
bool TakeTerminalChange();
void ForgetSizeChange();
