#pragma once
// Offsets of named time zones, read from the system's time-zone database (/usr/share/zoneinfo),
// so that a change of rules anywhere needs only newer zone data, not a new program.
#include <cstdint>
#include <optional>
#include <string_view>

// Seconds east of UTC that the clocks of `zone` (such as "America/Phoenix") show at the instant
// `unixSeconds`; nothing when the database has no such zone or cannot be read.
std::optional<int> ZoneUtcOffset(std::string_view zone, std::int64_t unixSeconds);
