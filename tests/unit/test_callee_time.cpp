#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "numbering/area_code_zones.h"
#include "numbering/callee.h"
#include "platform/zone_db.h"

namespace {

constexpr std::int64_t kJan15Noon = 1736960400;  // 2025-01-15 12:00 in New York (EST)
constexpr std::int64_t kJul15Noon = 1752595200;  // 2025-07-15 12:00 in New York (EDT)

TEST(CalleeTime, AreaCodeOfAPlainNorthAmericanNumberOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"(212) 555-1234", "212"},
      {"212-555-1234", "212"},
      {"212.555.1234", "212"},
      {"212/555-1234", "212"},
      {"1-212-555-1234", "212"},
      {"+1 212 555 1234", "212"},
      {"12125551234", "212"},
      {"2125551234                    ", "212"},  // the field's trailing blanks
      {"555-1234", ""},                           // a local number
      {"212-555-1234 x22", ""},                   // an extension
      {"212-555-1234-22", ""},
      {"9,212-555-1234", ""},                     // an outside line and a pause
      {"*67 212 555 1234", ""},
      {"011 44 20 7946 0958", ""},                // abroad
      {"+44 20 7946 0958", ""},
      {"22125551234", ""},                        // eleven digits, not after the 1
      {"2+12-555-1234", ""},
      {"112-555-1234", ""},                       // no area code begins with 1 or 0
      {"012-555-1234", ""},
      {"212-155-1234", ""},                       // nor an exchange
      {"", ""},
      {"                              ", ""},
  };
  for (const auto& [number, code] : cases) EXPECT_EQ(NorthAmericanAreaCode(number), code) << number;
}

TEST(CalleeTime, AreaCodeTableIsOrderedAndItsZonesAreInTheSystemDatabase) {
  for (std::size_t i = 0; i < kAreaCodeZones.size(); ++i) {
    const AreaCodeZones& a = kAreaCodeZones[i];
    ASSERT_EQ(a.code.size(), 3u) << i;
    if (i > 0) {
      EXPECT_LT(kAreaCodeZones[i - 1].code, a.code) << a.code;  // looked up by halves
    }
    std::string_view zones = a.zones;
    ASSERT_FALSE(zones.empty()) << a.code;
    while (!zones.empty()) {
      const std::string zone(zones.substr(0, zones.find(' ')));
      EXPECT_TRUE(std::filesystem::is_regular_file("/usr/share/zoneinfo/" + zone)) << a.code << zone;
      EXPECT_TRUE(ZoneUtcOffset(zone, kJan15Noon).has_value()) << a.code << zone;
      zones.remove_prefix(std::min(zones.size(), zone.size() + 1));
    }
  }
}

// A time only where it is certain: an area code in one zone, or in zones whose clocks agree at
// that moment (Arizona's codes also take in the Navajo Nation, which keeps daylight time).
TEST(CalleeTime, LocalTimeWhereTheAreaCodeGivesOne) {
  struct Case {
    const char* number;
    std::int64_t at;
    std::optional<std::string> time;
  };
  const Case cases[] = {
      {"(212) 555-1234", kJan15Noon, "12:00"},
      {"1-213-555-1234", kJan15Noon, "09:00"},
      {"+1 808 555 1234", kJul15Noon, "06:00"},  // Hawaii keeps standard time
      {"787-555-1234", kJul15Noon, "12:00"},     // so does Puerto Rico
      {"306-555-1234", kJul15Noon, "10:00"},     // and Saskatchewan
      {"602-555-1234", kJan15Noon, "10:00"},
      {"602-555-1234", kJul15Noon, std::nullopt},
      {"219-555-1234", kJan15Noon, std::nullopt},  // Indiana, on Chicago's and New York's time
      {"907-555-1234", kJan15Noon, std::nullopt},  // Alaska reaches past one zone
      {"800-555-1234", kJan15Noon, std::nullopt},  // no place at all
      {"555-1234", kJan15Noon, std::nullopt},
      {"9,212-555-1234", kJan15Noon, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CalleeLocalTime(c.number, c.at), c.time) << c.number;
}

}  // namespace
