#pragma once
#include <string>
#include <string_view>

class App;

// Elapsed time between two clock texts, across midnight.
std::string ELAPSEDT(std::string_view start, std::string_view now);

// The once-a-second clock line on screen row 25.
void TimerEvent(App& app);
