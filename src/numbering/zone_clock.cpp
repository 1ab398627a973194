/*
 * Tells a zone's clock time and its distance from Eastern time, taking both offsets at the same
 * instant so that daylight saving counts on either side.
 */
#include "numbering/zone_clock.h"

#include <cstdio>
#include <cstdlib>

#include "platform/zone_db.h"

std::optional<ZoneReading> ReadZone(std::string_view zone, std::int64_t unixSeconds) {
  const std::optional<int> offset = ZoneUtcOffset(zone, unixSeconds);
  const std::optional<int> eastern = ZoneUtcOffset(kEasternZone, unixSeconds);
  if (!offset || !eastern) return std::nullopt;
  return ZoneReading{*offset - *eastern, ClockText(unixSeconds, *offset)};
}

std::string OffsetText(int seconds) {
  // Less than a minute either way counts as none; -5400 gives "-1:30".
  if (seconds / 60 == 0) return "";
  const int minutes = std::abs(seconds) / 60;
  char buf[16];
  if (minutes % 60 == 0)
    std::snprintf(buf, sizeof buf, "%c%d", seconds < 0 ? '-' : '+', minutes / 60);
  else
    std::snprintf(buf, sizeof buf, "%c%d:%02d", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return buf;
}

std::string ClockText(std::int64_t unixSeconds, int utcOffset) {
  constexpr std::int64_t kMinutesPerDay = 1440;
  std::int64_t minute = MinuteOf(unixSeconds + utcOffset) % kMinutesPerDay;
  // The remainder keeps its sign: instant 0 at offset -18000 is minute -300, which becomes 1140,
  // or 19:00.
  if (minute < 0) minute += kMinutesPerDay;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(minute / 60),
                static_cast<int>(minute % 60));
  return buf;
}
