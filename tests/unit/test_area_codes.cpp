#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numbering/area_code_table.h"
#include "accessories/area_codes.h"
#include "support/screen_text.h"

namespace {

std::vector<std::string> Regions(const std::vector<std::size_t>& found) {
  std::vector<std::string> out;
  for (std::size_t i : found) out.emplace_back(kAreaCodes[i].region);
  return out;
}

TEST(AreaCodeTable, HoldsEveryRegionAndItsGroups) {
  ASSERT_EQ(kAreaCodes.size(), 143u);
  ASSERT_EQ(kAreaGroups.size(), 67u);

  // Spot checks against the published list, including texts without a blank after a comma.
  struct Spot {
    int entry;
    const char* region;
    const char* code;
  };
  const Spot spots[] = {
      {1, "ALABAMA (Birmingham, Mobile, Huntsville)", "205"},
      {26, "FLORIDA (Daytona, Jacksonville,Tallahassee)", "904"},
      {87, "NEW YORK (NYC: Staten Island)", "718"},
      {94, "NORTHWEST TERRITORIES (Yellowknife)", "403"},
      {134, "VIRGIN ISLANDS (Charlotte Amalie)", "809"},
      {137, "WASHINGTON D.C.", "202"},
      {143, "YUKON (Whitehorse)", "403"},
  };
  for (const Spot& s : spots) {
    EXPECT_EQ(kAreaCodes[s.entry - 1].region, s.region) << s.entry;
    EXPECT_EQ(kAreaCodes[s.entry - 1].code, s.code) << s.entry;
  }

  auto groupOf = [](std::string_view state) {
    for (const AreaGroup& g : kAreaGroups)
      if (AreaStateName(kAreaCodes[g.first - 1].region) == state) return g;
    return AreaGroup{0, 0};
  };
  EXPECT_EQ(groupOf("CALIFORNIA").first, 8);
  EXPECT_EQ(groupOf("CALIFORNIA").last, 20);
  EXPECT_EQ(groupOf("NEW YORK").first, 81);
  EXPECT_EQ(groupOf("NEW YORK").last, 89);
  // Look-alike names stay apart.
  EXPECT_EQ(groupOf("WASHINGTON").last, 136);
  EXPECT_EQ(groupOf("WASHINGTON D.C.").first, 137);
  EXPECT_EQ(groupOf("VIRGIN ISLANDS").first, 134);

  // California fills the list exactly; nothing else comes close.
  for (const AreaGroup& g : kAreaGroups) {
    const int size = g.last - g.first + 1;
    if (g.first == 8) {
      EXPECT_EQ(size, static_cast<int>(kAreaListRows));
    } else {
      EXPECT_LE(size, g.first == 81 ? 9 : 7) << kAreaCodes[g.first - 1].region;
    }
  }
}

TEST(AreaCodeTable, InstructionLinesBreakBetweenWords) {
  const char* expected[] = {
      "Type the first few characters of the city, state,",
      "or province you are searching for, or type in the",
      "area code to find the matching location.",
      "Also use: ↑, ↓, Page Up, Page Down, Home, and End",
      "to scroll the listing.  Escape to exit.",
  };
  for (int k = 1; k <= 5; ++k) {
    const std::string line(AreaInstructionLine(k));
    ASSERT_EQ(line.size(), 49u) << k;
    EXPECT_EQ(ScreenText(TrimTrailingBlanks(line)), expected[k - 1]) << k;
  }
  EXPECT_TRUE(AreaInstructionLine(0).empty());
  EXPECT_TRUE(AreaInstructionLine(6).empty());
}

TEST(AreaCodeSearch, MatchesRegionsAnywhereAndCodesByTheirStart) {
  struct Case {
    const char* text;
    std::size_t count;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"SAN", 10, "CALIFORNIA (Bakersfield, Santa Barbara)",
       "TEXAS (Austin, San Antonio, Corpus Christi)"},
      // 17 match; the list stops at its 13 rows, one short of Staten Island.
      {"NEW", 13, "LOUISIANA (Baton Rouge, New Orleans)",
       "NEW YORK (NYC: Bronx, Brooklyn, Queens)"},
      {"CALIFORNIA", 13, "CALIFORNIA (Anaheim)", "CALIFORNIA (Santa Rosa)"},
      {"213", 1, "CALIFORNIA (Los Angeles)", "CALIFORNIA (Los Angeles)"},
      {"809", 4, "BERMUDA", "VIRGIN ISLANDS (Charlotte Amalie)"},
      {"71", 9, "CALIFORNIA (Anaheim)", "WISCONSIN (Ashland, Eau Claire, Wausau)"},
      // Trailing blanks match the padding after a short region text.
      {"D.C.   ", 1, "WASHINGTON D.C.", "WASHINGTON D.C."},
      {"(WHITEHORSE) ", 1, "YUKON (Whitehorse)", "YUKON (Whitehorse)"},
      {"NYC:", 3, "NEW YORK (NYC: Bronx, Brooklyn, Queens)", "NEW YORK (NYC: Manhattan)"},
  };
  for (const Case& c : cases) {
    const auto found = Regions(SearchAreaCodes(c.text));
    ASSERT_EQ(found.size(), c.count) << c.text;
    EXPECT_EQ(found.front(), c.first) << c.text;
    EXPECT_EQ(found.back(), c.last) << c.text;
  }

  // A code is only found from its first digit; digits inside codes, an empty text, a text past
  // every region and a text longer than any region find nothing.
  const std::string pastPadding(kAreaRegionWidth + 1, ' ');
  for (std::string_view text : {std::string_view(""), std::string_view("1"), std::string_view("13"),
                                std::string_view("ZZ"), std::string_view("QUEBECX"),
                                std::string_view(pastPadding)})
    EXPECT_TRUE(SearchAreaCodes(text).empty()) << '"' << text << '"';
}

TEST(AreaCodeSearch, LimitCutsTheListInTableOrder) {
  const auto all = SearchAreaCodes("NEW", kAreaCodes.size());
  ASSERT_EQ(all.size(), 17u);
  const auto shown = SearchAreaCodes("NEW");
  EXPECT_EQ(shown, std::vector<std::size_t>(all.begin(), all.begin() + 13));
  EXPECT_EQ(kAreaCodes[all.back()].region, "NEWFOUNDLAND (St Johns)");
  EXPECT_EQ(SearchAreaCodes(" ", kAreaCodes.size()).size(), kAreaCodes.size());
}

TEST(AreaCodeSearch, EditingFollowsTheInputRules) {
  struct Case {
    const char* before;
    char key;
    SearchEdit edit;
    const char* after;
  };
  const Case cases[] = {
      {"", 's', SearchEdit::kAppended, "S"},
      {"SA", 'N', SearchEdit::kAppended, "SAN"},
      {"", ' ', SearchEdit::kAppended, " "},
      {"", '7', SearchEdit::kAppended, "7"},
      {"", ',', SearchEdit::kAppended, ","},
      {"", 'Z', SearchEdit::kAppended, "Z"},
      {"", '[', SearchEdit::kNone, ""},
      {"", '{', SearchEdit::kNone, ""},
      {"", '~', SearchEdit::kNone, ""},
      {"", '\r', SearchEdit::kNone, ""},
      {"", '\x1F', SearchEdit::kNone, ""},
      {"", '\xC4', SearchEdit::kNone, ""},
      {"SAN", '\b', SearchEdit::kRemoved, "SA"},
      {"", '\b', SearchEdit::kNone, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.before;
    EXPECT_EQ(EditAreaSearch(text, c.key), c.edit) << int(c.key);
    EXPECT_EQ(text, c.after) << int(c.key);
  }

  std::string text(28, 'A');
  EXPECT_EQ(EditAreaSearch(text, 'B'), SearchEdit::kAppended);
  EXPECT_EQ(text.size(), 29u);
  EXPECT_EQ(EditAreaSearch(text, 'C'), SearchEdit::kNone);
  EXPECT_EQ(text, std::string(28, 'A') + 'B');
}

}  // namespace
