#pragma once
// The program on top of the features: start-up, the directory screen's key table and command
// loop, and the exit.
#include <string_view>
#include <vector>

#include "app/command_line.h"

class App;

// Start-up, command loop, exit. Returns the process exit code.
int RunProgram(App& app, const CommandLine& commandLine);

// The key-help labels of the commands the key table dispatches, in table order ("" for a
// command that the key help does not show); the key help on the directory screen names the same.
std::vector<std::string_view> CommandHelpLabels();
