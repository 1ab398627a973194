#pragma once
#include <memory>
#include <string>

#include "platform/terminal.h"

// The terminal in raw mode, drawn and read through its terminfo description (ncurses' terminfo
// library). Returns null with a message in `error` when the terminal cannot be used (unknown
// type, not a terminal).
std::unique_ptr<Terminal> OpenNcursesTerminal(std::string& error);
