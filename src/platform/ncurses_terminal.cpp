#include "platform/ncurses_terminal.h"

// Not built yet.
std::unique_ptr<Terminal> OpenNcursesTerminal(std::string& error) {
  error = "the terminal layer is not built yet";
  return nullptr;
}
