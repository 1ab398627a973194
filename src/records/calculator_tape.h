#pragma once
#include <array>
#include <string>

namespace calc {

constexpr int kTapeLines = 5;
// The calculator's last results, oldest first; it lives as long as the program.
using Tape = std::array<std::string, kTapeLines>;

}  // namespace calc
