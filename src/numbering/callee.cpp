/*
 * Brings a written number to ten digits, then looks up what its leading digits tell. Each lookup
 * starts with NorthAmericanNumber, whose "" for an unusable number simply passes on as no zones,
 * no time or no place. The time comes from the zone list, read one name at a time through
 * ReadZone.
 */
#include "numbering/callee.h"

#include "numbering/area_code_zones.h"
#include "numbering/places.h"
#include "numbering/prefix_lookup.h"
#include "numbering/zone_clock.h"

std::string NorthAmericanNumber(std::string_view number) {
  std::string digits;
  for (char c : number) {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == '+') {
      // A plus may follow blanks or a parenthesis but no digit, so "1+2125550123" has no reading.
      if (!digits.empty()) return "";
    } else if (c != ' ' && c != '-' && c != '.' && c != '(' && c != ')' && c != '/') {
      return "";
    }
  }
  if (digits.size() == 11 && digits[0] == '1') digits.erase(0, 1);
  // Area codes and exchanges never begin with 0 or 1.
  if (digits.size() != 10 || digits[0] < '2' || digits[3] < '2') return "";
  return digits;
}

std::string NorthAmericanAreaCode(std::string_view number) {
  return NorthAmericanNumber(number).substr(0, 3);
}

std::string_view CalleeZones(std::string_view number) {
  const AreaCodeZones* found = LongestPrefix(kAreaCodeZones, NorthAmericanNumber(number));
  if (found == nullptr || found->zoneSet >= std::size(kZoneSets)) return {};
  return kZoneSets[found->zoneSet];
}

std::optional<std::string> CalleeLocalTime(std::string_view number, std::int64_t unixSeconds) {
  std::string_view zones = CalleeZones(number);
  std::optional<std::string> agreed;
  while (!zones.empty()) {
    const std::size_t blank = zones.find(' ');
    const std::optional<ZoneReading> reading = ReadZone(zones.substr(0, blank), unixSeconds);
    // One unreadable zone, or two clocks showing 14:00 and 13:00, settles that the time is
    // uncertain.
    if (!reading || (agreed && *agreed != reading->localTime)) return std::nullopt;
    agreed = reading->localTime;
    // Without the npos test, npos + 1 would wrap to 0 and the last zone would be read forever.
    zones = blank == std::string_view::npos ? std::string_view{} : zones.substr(blank + 1);
  }
  return agreed;
}

std::optional<std::string> CalleePlace(std::string_view number) {
  const std::string digits = NorthAmericanNumber(number);
  if (digits.empty()) return std::nullopt;
  const std::string_view place = PlaceOfNationalNumber(digits);
  if (place.empty()) return std::nullopt;
  return std::string(place);
}
