#include "platform/zone_db.h"

#include <chrono>
#include <exception>

#include <date/tz.h>

std::optional<int> ZoneUtcOffset(std::string_view zone, std::int64_t unixSeconds) {
  // The library reports a missing zone or an unreadable database by throwing; neither may end
  // the program, so both become "unknown".
  try {
    const date::time_zone* tz = date::locate_zone(zone);
    const date::sys_seconds at{std::chrono::seconds{unixSeconds}};
    return static_cast<int>(tz->get_info(at).offset.count());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}
