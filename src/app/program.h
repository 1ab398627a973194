#pragma once
// The program on top of the features: start-up, the directory screen's key table and command
// loop, and the exit.
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "directory/directory_screen.h"
#include "platform/key.h"

class App;

// Start-up, command loop, exit. Returns the process exit code.
int RunProgram(App& app, const CommandLine& commandLine);

// The keys the command loop acts on: Esc, F1 and those of its key table (letters in both cases).
std::vector<Key> CommandLoopKeys();
// The key help that the directory screen shows: the table's cells in its order.
std::vector<KeyHelp> CommandKeyHelp();
