#pragma once
// The time-zone finder (key T): type the first letters of a city and the matching cities are
// listed with their zones and offsets from Eastern time.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class App;

void TimeZones(App& app);

// List rows under the headings; a search shows no more cities than this.
inline constexpr std::size_t kCityListRows = 13;
// The longest prefix that can be typed.
inline constexpr std::size_t kCityPrefixMax = 29;

// The eleven-character zone name shown for a zone letter (Eastern for any unknown letter).
std::string_view CityZoneName(char letter);

// Cities (0-based table positions) whose name begins with an upper-case prefix, in table order,
// at most `limit`. An empty prefix matches nothing.
std::vector<std::size_t> FindCities(std::string_view prefix, std::size_t limit = kCityListRows);

// What a key did to the prefix.
enum class PrefixEdit { kNone, kAppended, kRemoved };

// Applies one ordinary key to the prefix: a letter (made a capital) or a space is appended while
// the prefix is under its limit; Backspace removes the last character if there is one and counts
// as a removal either way (the prefix is shown again); anything else is ignored.
PrefixEdit EditCityPrefix(std::string& prefix, char key);
