#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "numbering/area_code_zones.h"
#include "numbering/callee.h"
#include "platform/zone_db.h"
#include "support/screen_text.h"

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

// The source's own lines for the numbering tables, kind|key|value ("tz", "geo", "geocoder").
std::vector<std::array<std::string, 3>> SourceLines(std::string_view kind) {
  std::ifstream in(std::string(DOLVANE_SOURCE_DIR) + "/tests/unit/fixtures/numbering_source.txt");
  std::vector<std::array<std::string, 3>> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t a = line.find('|');
    const std::size_t b = line.find('|', a + 1);
    if (line.compare(0, a, kind) == 0)
      lines.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  return lines;
}

TEST(CalleeTime, ZoneTableIsTheSourcesAndItsZonesAreInTheSystemDatabase) {
  const auto source = SourceLines("tz");
  ASSERT_EQ(source.size(), kAreaCodeZones.size());
  for (std::size_t i = 0; i < kAreaCodeZones.size(); ++i) {
    const AreaCodeZones& a = kAreaCodeZones[i];
    const std::string_view prefix = a.prefix;
    if (i > 0) {
      EXPECT_LT(std::string_view(kAreaCodeZones[i - 1].prefix), prefix);  // looked up by halves
    }
    ASSERT_LT(a.zoneSet, std::size(kZoneSets)) << prefix;
    std::string zones = kZoneSets[a.zoneSet];
    // The source joins a prefix's zones with "&", in its own order.
    std::string expected = source[i][2];
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= expected.size();) {
      const std::size_t amp = std::min(expected.find('&', at), expected.size());
      parts.push_back(expected.substr(at, amp - at));
      at = amp + 1;
    }
    std::sort(parts.begin(), parts.end());
    std::string joined;
    for (const std::string& z : parts) joined += (joined.empty() ? "" : " ") + z;
    EXPECT_EQ(prefix, source[i][1]);
    EXPECT_EQ(zones, joined) << prefix;
    for (const std::string& zone : parts) {
      EXPECT_TRUE(std::filesystem::is_regular_file("/usr/share/zoneinfo/" + zone)) << prefix << zone;
      EXPECT_TRUE(ZoneUtcOffset(zone, kJan15Noon).has_value()) << prefix << zone;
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
      // Arizona too, all year, in Phoenix and Tucson; the Navajo Nation keeps daylight time, so
      // its exchanges show a time only in winter.
      {"602-555-1234", kJan15Noon, "10:00"},
      {"602-555-1234", kJul15Noon, "09:00"},
      {"480-555-1234", kJul15Noon, "09:00"},
      {"520-555-1234", kJul15Noon, "09:00"},
      {"623-555-1234", kJul15Noon, "09:00"},
      {"928-555-1234", kJul15Noon, "09:00"},
      {"928-283-1234", kJan15Noon, "10:00"},
      {"928-283-1234", kJul15Noon, std::nullopt},
      // Alaska's and Newfoundland's codes reach past one zone; their exchanges decide.
      {"907-272-1234", kJan15Noon, "08:00"},  // Anchorage
      {"907-555-1234", kJan15Noon, std::nullopt},
      {"709-237-1234", kJan15Noon, "13:30"},  // St. John's
      {"709-555-1234", kJan15Noon, std::nullopt},
      // Codes newer than Debian's libphonenumber.
      {"(942) 555-0123", kJan15Noon, "12:00"},  // Toronto
      {"324-555-0123", kJan15Noon, "12:00"},    // Florida
      {"800-555-1234", kJan15Noon, std::nullopt},  // no place at all
      {"555-1234", kJan15Noon, std::nullopt},
      {"9,212-555-1234", kJan15Noon, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CalleeLocalTime(c.number, c.at), c.time) << c.number;
}

// The place is what the data's own geocoder says for the same number (the fixture holds its
// answers, recorded when the tables were written).
TEST(CalleePlace, IsWhatTheSourcesGeocoderSays) {
  const auto answers = SourceLines("geocoder");
  ASSERT_GE(answers.size(), 10u);
  for (const auto& [kind, number, place] : answers) {
    const std::optional<std::string> ours = CalleePlace(number);
    if (place.empty()) {
      EXPECT_FALSE(ours.has_value()) << number << ": " << *ours;
    } else {
      ASSERT_TRUE(ours.has_value()) << number;
      EXPECT_EQ(ScreenText(*ours), place) << number;
    }
  }
  // Numbers that are not North American have none.
  for (const char* number : {"555-1234", "+44 20 7946 0958", "212-555-1234 x22", ""})
    EXPECT_FALSE(CalleePlace(number).has_value()) << number;
}

}  // namespace
