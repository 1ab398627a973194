#pragma once
// What the program learns about itself from the system: where its binary lies and where its
// standard streams go.
#include <string>
#include <string_view>

inline constexpr int kStandardInputFd = 0, kStandardOutputFd = 1, kStandardErrorFd = 2;

// The folder at `relative` from the running binary's own folder, when it holds a readable `file`;
// "" otherwise, and when the binary's place cannot be known.
std::string FolderBesideProgram(std::string_view relative, std::string_view file);

// True when standard output is a terminal.
bool StandardOutputIsTerminal();
