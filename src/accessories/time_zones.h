#pragma once
// The time-zone finder (key T): type the first letters of a city and the matching cities are
// listed with their zones, their offsets from Eastern time and their local times now.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PopupScreen;
struct City;

void TimeZones(PopupScreen& app);

// List rows under the headings; a search shows no more cities than this.
inline constexpr std::size_t kCityListRows = 13;
// The longest prefix that can be typed.
inline constexpr std::size_t kCityPrefixMax = 29;
// A listed city's zone column: its zone word, then its offset from Eastern time at column 10.
inline constexpr std::size_t kZoneColumnWidth = 14;

// The zone word shown for a zone letter (Eastern for any unknown letter).
std::string_view CityZoneWord(char letter);

// What a listed city's row shows besides its name at an instant: the zone column
// (kZoneColumnWidth characters) and the local time, "HH:MM". A zone the system's database cannot
// give shows its word with "?" for the offset and "--:--" for the time.
struct CityReading {
  std::string zone;
  std::string localTime;
  bool operator==(const CityReading&) const = default;
};
CityReading ReadCity(const City& city, std::int64_t unixSeconds);

// Cities (0-based table positions) whose name begins with an upper-case prefix, in table order,
// at most `limit`. An empty prefix matches nothing.
std::vector<std::size_t> FindCities(std::string_view prefix, std::size_t limit = kCityListRows);

// What a key did to the prefix.
enum class PrefixEdit { kNone, kAppended, kRemoved };

// Applies one ordinary key to the prefix: a letter (made a capital) or a space is appended while
// the prefix is under its limit; Backspace removes the last character if there is one and counts
// as a removal either way (the prefix is shown again); anything else is ignored.
PrefixEdit EditCityPrefix(std::string& prefix, char key);
