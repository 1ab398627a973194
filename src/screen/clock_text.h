#pragma once
// Clock texts: HH:MM:SS, as the system clock gives them.
#include <cstdint>
#include <string>
#include <string_view>

std::string SecondsToClock(std::int32_t s);
std::int32_t ClockToSeconds(std::string_view t);

// The time from `start` to `now`; a `now` earlier in the day is taken as the next day's.
std::string ElapsedClockTime(std::string_view start, std::string_view now);
