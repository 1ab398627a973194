#pragma once
// What the clocks of a time zone show at an instant, measured against Eastern time (New York's
// clocks), for the time-zone finder and the dialer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kEasternZone = "America/New_York";

struct ZoneReading {
  int fromEastern = 0;    // seconds ahead of Eastern time; negative when behind
  std::string localTime;  // "HH:MM"
  bool operator==(const ZoneReading&) const = default;
};

// Nothing when the zone, or Eastern time itself, is not in the system's time-zone database.
std::optional<ZoneReading> ReadZone(std::string_view zone, std::int64_t unixSeconds);

// An offset as the finder shows it: "+1", "-3", "+1:30", and "" for none.
std::string OffsetText(int seconds);

// "HH:MM" of the instant on clocks `utcOffset` seconds east of UTC.
std::string ClockText(std::int64_t unixSeconds, int utcOffset);

// The minute an instant falls in, counted from 1970 (a screen redraws its times when it changes).
inline std::int64_t MinuteOf(std::int64_t unixSeconds) {
  return unixSeconds / 60 - (unixSeconds % 60 < 0 ? 1 : 0);
}
