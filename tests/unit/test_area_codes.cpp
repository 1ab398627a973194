#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "accessories/area_codes.h"
#include "numbering/area_code_table.h"
#include "support/screen_text.h"

namespace {

std::vector<std::string> Regions(const std::vector<std::size_t>& found) {
  std::vector<std::string> out;
  for (std::size_t i : found) out.emplace_back(kAreaCodes[i].region());
  return out;
}

// Lines of a source file in the tree, without comments.
std::vector<std::string> TreeLines(const char* path) {
  std::ifstream in(std::string(DOLVANE_SOURCE_DIR) + "/" + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

std::string UpperText(std::string text) {
  for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

// The rows the finder has always shown (as they stood before the current codes came in) are all
// there, each as it was, in their order.
TEST(AreaCodeTable, KeepsEveryRowItHasAlwaysShown) {
  const std::vector<std::string> kept = TreeLines("scripts/area-code-rows-kept.txt");
  ASSERT_EQ(kept.size(), 143u);
  std::size_t at = 0;
  for (const std::string& row : kept) {
    const std::string region = row.substr(0, row.find('|'));
    const std::string code = row.substr(row.find('|') + 1);
    while (at < kAreaCodes.size() &&
           (kAreaCodes[at].region() != region || kAreaCodes[at].code() != code))
      ++at;
    ASSERT_LT(at, kAreaCodes.size()) << "missing or out of order: " << row;
    ++at;
  }
  // Spot checks against the published list, texts without a blank after a comma too.
  const std::pair<const char*, const char*> spots[] = {
      {"ALABAMA (Birmingham, Mobile, Huntsville)", "205"},
      {"FLORIDA (Daytona, Jacksonville,Tallahassee)", "904"},
      {"NEW YORK (NYC: Staten Island)", "718"},
      {"NORTHWEST TERRITORIES (Yellowknife)", "403"},
      {"VIRGIN ISLANDS (Charlotte Amalie)", "809"},
      {"WASHINGTON D.C.", "202"},
      {"YUKON (Whitehorse)", "403"},
  };
  for (const auto& [region, code] : spots)
    EXPECT_TRUE(std::any_of(kAreaCodes.begin(), kAreaCodes.end(),
                            [&](const AreaCode& a) { return a.region() == region && a.code() == code; }))
        << region;
  // Look-alike names stay apart, and the list still begins and ends where it did.
  EXPECT_EQ(AreaStateName(kAreaCodes.front().region()), "ALABAMA");
  EXPECT_EQ(kAreaCodes.back().region(), "YUKON (Whitehorse, Dawson)");
  EXPECT_EQ(AreaStateName("WASHINGTON D.C."), "WASHINGTON D.C.");
  EXPECT_EQ(AreaStateName("WASHINGTON (Spokane, Yakima)"), "WASHINGTON");
}

// Every area code of the source has a row, every row's code is one of the source's, and a new
// row's state is the one the source names for its code.
TEST(AreaCodeTable, ListsEveryCodeOfTheSourceUnderItsState) {
  std::map<std::string, std::string> sourceLine;  // code -> the source's text for it
  for (const std::string& line : TreeLines("tests/unit/fixtures/numbering_source.txt")) {
    const std::size_t a = line.find('|');
    const std::size_t b = line.find('|', a + 1);
    const std::string kind = line.substr(0, a);
    const std::string key = line.substr(a + 1, b - a - 1);
    if (kind == "geo") sourceLine[key] = line.substr(b + 1);
    if (kind == "tz") sourceLine.try_emplace(key.substr(0, 3));
  }
  ASSERT_GT(sourceLine.size(), 400u);
  const std::vector<std::string> kept = TreeLines("scripts/area-code-rows-kept.txt");
  std::set<std::string> listed;
  const std::map<std::string, std::string> aliases = {
      {"WASHINGTON STATE", "WASHINGTON"},
      {"BRITISH COLOMBIA", "BRITISH COLUMBIA"},
      {"NEWFOUNDLAND AND LABRADOR", "NEWFOUNDLAND"},
  };
  for (const AreaCode& a : kAreaCodes) {
    const std::string code(a.code());
    listed.insert(code);
    EXPECT_TRUE(sourceLine.count(code)) << code << " is no code of the source";
    const std::string row = std::string(a.region()) + "|" + code;
    if (std::find(kept.begin(), kept.end(), row) != kept.end()) continue;
    // A state's own line ("Arizona"), or one shared by neighbours ("Nova Scotia/Prince Edward
    // Island"), names the state of each of its rows.
    const std::string line = UpperText(sourceLine[code]);
    if (line.empty() || line.find(',') != std::string::npos) continue;
    const std::string state(AreaStateName(a.region()));
    bool named = false;
    for (std::size_t at = 0; at <= line.size();) {
      const std::size_t slash = std::min(line.find('/', at), line.size());
      std::string part = line.substr(at, slash - at);
      if (aliases.count(part)) part = aliases.at(part);
      named = named || part == state;
      at = slash + 1;
    }
    EXPECT_TRUE(named) << row << " against " << line;
  }
  for (const auto& [code, line] : sourceLine) EXPECT_TRUE(listed.count(code)) << code << " has no row";
}

// A state is a page of its own; one longer than the list takes as many pages as it fills, in
// order and without a gap.
TEST(AreaCodeTable, PagesCoverEachStateInListSizedParts) {
  const auto pages = AreaListPages();
  int next = 1;
  bool longerThanTheList = false;
  for (const AreaPage& p : pages) {
    ASSERT_EQ(p.first, next);
    ASSERT_LE(p.first, p.last);
    EXPECT_LE(p.last - p.first + 1, static_cast<int>(kAreaListRows));
    const std::string_view state = AreaStateName(kAreaCodes[p.first - 1].region());
    EXPECT_EQ(AreaStateName(kAreaCodes[p.last - 1].region()), state);
    // A page stops short of the list only where its state ends.
    if (p.last - p.first + 1 < static_cast<int>(kAreaListRows) && p.last < static_cast<int>(kAreaCodes.size())) {
      EXPECT_NE(AreaStateName(kAreaCodes[p.last].region()), state) << p.last;
    }
    if (p.first > 1 && AreaStateName(kAreaCodes[p.first - 2].region()) == state) longerThanTheList = true;
    next = p.last + 1;
  }
  EXPECT_EQ(next, static_cast<int>(kAreaCodes.size()) + 1);
  EXPECT_TRUE(longerThanTheList);
  EXPECT_EQ(kAreaGroups.size() + 0u, [] {
    std::set<std::string_view> states;
    for (const AreaCode& a : kAreaCodes) states.insert(AreaStateName(a.region()));
    return states.size();
  }());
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
    // The raw line is padded with blanks to 49 bytes, and each arrow takes one byte there; the
    // longer UTF-8 arrows of the expected text only appear after ScreenText.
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
      // More match than the list holds: the first 13 in table order.
      {"SAN", 13, "CALIFORNIA (Bakersfield, Santa Barbara)",
       "TEXAS (Austin, San Antonio, Corpus Christi)"},
      {"NEW", 13, "BAHAMAS (New Providence, Grand Bahama)", "NEW JERSEY (Newark, Paterson, Morristown)"},
      {"CALIFORNIA", 13, "CALIFORNIA (Anaheim)", "CALIFORNIA (Santa Rosa)"},
      {"213", 1, "CALIFORNIA (Los Angeles)", "CALIFORNIA (Los Angeles)"},
      {"809", 5, "BERMUDA", "VIRGIN ISLANDS (Charlotte Amalie)"},
      // Codes the finder never had are found too.
      {"94", 8, "CALIFORNIA (Irvine, Newport Beach)", "VIRGINIA"},
      {"71", 9, "CALIFORNIA (Anaheim)", "WISCONSIN (Ashland, Eau Claire, Wausau)"},
      // Trailing blanks match the padding after a short region text.
      {"D.C.   ", 2, "WASHINGTON D.C.", "WASHINGTON D.C."},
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
  ASSERT_GT(all.size(), 17u);
  const auto shown = SearchAreaCodes("NEW");
  EXPECT_EQ(shown, std::vector<std::size_t>(all.begin(), all.begin() + 13));
  EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                          [](std::size_t i) { return kAreaCodes[i].region() == "NEWFOUNDLAND (St Johns)"; }));
  EXPECT_EQ(SearchAreaCodes(" ", kAreaCodes.size()).size(), kAreaCodes.size());
}

TEST(AreaCodeSearch, EditingFollowsTheInputRules) {
  struct Case {
    const char* before;
    char key;
    SearchEdit edit;
    const char* after;
  };
  // The refused keys lie just outside the accepted ones: [ follows Z, { follows z and 0x1F comes
  // right before the blank. Small letters are stored as capitals, and a backspace on an empty text
  // counts as no edit.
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

  // The text holds at most 29 characters: starting from 28, B still fits, and C is refused and
  // leaves the text as it was.
  std::string text(28, 'A');
  EXPECT_EQ(EditAreaSearch(text, 'B'), SearchEdit::kAppended);
  EXPECT_EQ(text.size(), 29u);
  EXPECT_EQ(EditAreaSearch(text, 'C'), SearchEdit::kNone);
  EXPECT_EQ(text, std::string(28, 'A') + 'B');
}

}  // namespace
