#include "numbering/callee.h"

#include <algorithm>

#include "numbering/area_code_zones.h"
#include "numbering/zone_clock.h"

namespace {

std::string_view ZonesOf(std::string_view code) {
  const auto it = std::lower_bound(
      kAreaCodeZones.begin(), kAreaCodeZones.end(), code,
      [](const AreaCodeZones& a, std::string_view c) { return a.code < c; });
  return it != kAreaCodeZones.end() && it->code == code ? it->zones : std::string_view{};
}

}  // namespace

std::string NorthAmericanAreaCode(std::string_view number) {
  std::string digits;
  for (char c : number) {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == '+') {
      if (!digits.empty()) return "";
    } else if (c != ' ' && c != '-' && c != '.' && c != '(' && c != ')' && c != '/') {
      return "";
    }
  }
  if (digits.size() == 11 && digits[0] == '1') digits.erase(0, 1);
  // Area codes and exchanges never begin with 0 or 1.
  if (digits.size() != 10 || digits[0] < '2' || digits[3] < '2') return "";
  return digits.substr(0, 3);
}

std::optional<std::string> CalleeLocalTime(std::string_view number, std::int64_t unixSeconds) {
  std::string_view zones = ZonesOf(NorthAmericanAreaCode(number));
  std::optional<std::string> agreed;
  while (!zones.empty()) {
    const std::size_t blank = zones.find(' ');
    const std::optional<ZoneReading> reading = ReadZone(zones.substr(0, blank), unixSeconds);
    if (!reading || (agreed && *agreed != reading->localTime)) return std::nullopt;
    agreed = reading->localTime;
    zones = blank == std::string_view::npos ? std::string_view{} : zones.substr(blank + 1);
  }
  return agreed;
}
