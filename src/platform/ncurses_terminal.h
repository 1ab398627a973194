#pragma once
#include <memory>
#include <string>

#include "platform/terminal.h"

// The terminal on ncursesw in raw mode. Returns null with a message in `error` when the terminal
// cannot be used (unknown type, not a terminal).
std::unique_ptr<Terminal> OpenNcursesTerminal(std::string& error);
