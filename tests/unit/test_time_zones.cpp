#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "accessories/city_table.h"
#include "accessories/time_zones.h"

namespace {

using Listing = std::vector<std::pair<std::string, std::string>>;

Listing List(std::string_view prefix, std::size_t limit = kCityListRows) {
  Listing out;
  for (std::size_t i : FindCities(prefix, limit))
    out.emplace_back(kCities[i].name, CityZoneName(kCities[i].zone));
  return out;
}

TEST(CityTable, HoldsEveryCityWithItsZone) {
  ASSERT_EQ(kCities.size(), 304u);
  std::map<char, int> perZone;
  for (const City& c : kCities) ++perZone[c.zone];
  const std::map<char, int> expected = {{'E', 149}, {'C', 88}, {'P', 29}, {'M', 28},
                                        {'F', 6},   {'K', 3},  {'H', 1}};
  EXPECT_EQ(perZone, expected);

  EXPECT_EQ(kCities.front().name, "ABILENE, TX");
  EXPECT_EQ(kCities[179].name, "NEW CASTLE, NEW BRUNSWICK");
  EXPECT_EQ(kCities[179].zone, 'F');
  EXPECT_EQ(kCities.back().name, "YUMA, AZ");
  EXPECT_EQ(kCities.back().zone, 'M');
}

TEST(CityTable, ZoneNamesByLetter) {
  const std::pair<char, const char*> cases[] = {
      {'E', "EASTERN    "}, {'C', "CENTRAL  -1"}, {'M', "MOUNTAIN -2"}, {'P', "PACIFIC  -3"},
      {'K', "ALASKA   -4"}, {'H', "HAWAII   -5"}, {'F', "ATLANTIC +1"}, {'X', "EASTERN    "},
      {'\0', "EASTERN    "}, {'c', "EASTERN    "},
  };
  for (const auto& [letter, name] : cases) EXPECT_EQ(CityZoneName(letter), name) << int(letter);
}

TEST(CitySearch, ListsPrefixMatchesInTableOrder) {
  EXPECT_EQ(List("SAN"), (Listing{{"SAN ANTONIO, TX", "CENTRAL  -1"},
                                  {"SAN BERNADINO, CA", "PACIFIC  -3"},
                                  {"SAN DIEGO, CA", "PACIFIC  -3"},
                                  {"SAN FRANCISCO, CA", "PACIFIC  -3"},
                                  {"SAN JOSE, CA", "PACIFIC  -3"},
                                  {"SAN JUAN, PR", "ATLANTIC +1"},
                                  {"SANTA BARBARA, CA", "PACIFIC  -3"},
                                  {"SANTA FE, NM", "MOUNTAIN -2"}}));

  // The blank after NEW keeps out the cities whose name only starts with those letters.
  const Listing newSpace = List("NEW ");
  ASSERT_EQ(newSpace.size(), 5u);
  const char* names[] = {"NEW BEDFORD, MA", "NEW CASTLE, NEW BRUNSWICK", "NEW HAVEN, CT",
                         "NEW ORLEANS, LA", "NEW YORK, NY"};
  for (std::size_t i = 0; i < newSpace.size(); ++i) EXPECT_EQ(newSpace[i].first, names[i]);
  EXPECT_EQ(List("NEW").size(), 7u);

  // Table order, not sorted order.
  EXPECT_EQ(List("MIAMI"),
            (Listing{{"MIAMI BEACH, FL", "EASTERN    "}, {"MIAMI, FL", "EASTERN    "}}));

  EXPECT_EQ(List("HONOLULU"), (Listing{{"HONOLULU, HI", "HAWAII   -5"}}));
  EXPECT_TRUE(List("").empty());
  EXPECT_TRUE(List("Q U").empty());
  EXPECT_TRUE(List("YUMAS").empty());
  EXPECT_TRUE(List("san").empty());  // the screen upper-cases before searching
}

TEST(CitySearch, StopsAfterThirteenRows) {
  const Listing m = List("M");
  ASSERT_EQ(m.size(), 13u);
  EXPECT_EQ(m.front().first, "MACON, GA");
  EXPECT_EQ(m.back().first, "MISSOULA, MT");
  EXPECT_EQ(FindCities("M", kCities.size()).size(), 21u);
  const auto firstThirteen = FindCities("M", kCities.size());
  EXPECT_EQ(FindCities("M"), std::vector<std::size_t>(firstThirteen.begin(),
                                                      firstThirteen.begin() + 13));
}

TEST(CitySearch, PrefixTakesLettersAndBlanksOnly) {
  struct Case {
    const char* before;
    char key;
    PrefixEdit edit;
    const char* after;
  };
  const Case cases[] = {
      {"", 's', PrefixEdit::kAppended, "S"},
      {"SA", 'N', PrefixEdit::kAppended, "SAN"},
      {"NEW", ' ', PrefixEdit::kAppended, "NEW "},
      {"", 'z', PrefixEdit::kAppended, "Z"},
      {"SAN", '1', PrefixEdit::kNone, "SAN"},
      {"SAN", ',', PrefixEdit::kNone, "SAN"},
      {"SAN", '.', PrefixEdit::kNone, "SAN"},
      {"SAN", '-', PrefixEdit::kNone, "SAN"},
      {"SAN", '@', PrefixEdit::kNone, "SAN"},
      {"SAN", '[', PrefixEdit::kNone, "SAN"},
      {"SAN", '\r', PrefixEdit::kNone, "SAN"},
      {"SAN", '\xE1', PrefixEdit::kNone, "SAN"},
      {"SAN", '\b', PrefixEdit::kRemoved, "SA"},
      {"", '\b', PrefixEdit::kRemoved, ""},
  };
  for (const Case& c : cases) {
    std::string prefix = c.before;
    EXPECT_EQ(EditCityPrefix(prefix, c.key), c.edit) << int(c.key);
    EXPECT_EQ(prefix, c.after) << int(c.key);
  }

  std::string prefix(28, 'A');
  EXPECT_EQ(EditCityPrefix(prefix, 'B'), PrefixEdit::kAppended);
  EXPECT_EQ(prefix.size(), kCityPrefixMax);
  EXPECT_EQ(EditCityPrefix(prefix, 'C'), PrefixEdit::kNone);
  EXPECT_EQ(prefix.size(), 29u);
}

}  // namespace
