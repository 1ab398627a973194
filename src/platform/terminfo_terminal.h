#pragma once
#include <memory>
#include <string>

#include "platform/terminal.h"

// The terminal in raw mode, drawn and read through its terminfo description (ncurses' terminfo
// library; none of its drawing). Returns null with a message in `error` when the terminal cannot
// be used (unknown type, not a terminal). NO_COLOR makes it monochrome unless `colourAsked` (the
// user asked for colour on the command line).
std::unique_ptr<Terminal> OpenTerminfoTerminal(std::string& error, bool colourAsked = false);
