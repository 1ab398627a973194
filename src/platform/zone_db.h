#pragma once
// Offsets of named time zones, read from the system's time-zone database (/usr/share/zoneinfo,
// or TZDIR where the C library is told to look elsewhere), so that a change of rules anywhere
// needs only newer zone data, not a new program.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Seconds east of UTC that the clocks of `zone` (such as "America/Phoenix") show at the instant
// `unixSeconds`; nothing when the database has no such zone or cannot be read.
// The C library reads the zone: TZ is switched to it for the reading and then back to the user's
// own, so only the main thread may convert local times (the terminal's output thread never does).
std::optional<int> ZoneUtcOffset(std::string_view zone, std::int64_t unixSeconds);

// The C library reads the user's zone (TZ, else /etc/localtime) from a file, and would wait for
// ever on a FIFO there or read a device: where that is something other than a plain file, TZ is
// set to UTC. Called before any local time is read; the message for the user, or "".
std::string KeepUserZoneFromHanging();
