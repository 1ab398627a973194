/*
 * Drives the area code finder through a scripted terminal and compares the screen with the area
 * code table and with fixed rows. Each test builds a Finder, which queues the keys that open the
 * window, then queues more keys with checks between them. Nothing is played until Run, so a check
 * sees the screen as the keys queued before it left it. Each test ends by requiring an empty
 * script, since a step left in it would be a check that never ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accessories/area_codes.h"
#include "numbering/area_code_table.h"
#include "screen/text.h"
#include "screen/windows.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace {

// The rows of a state or province, in the table's order.
std::vector<std::string> StateRows(std::string_view state) {
  // Collected from the table itself, so tests that compare with it keep holding when rows are
  // added to a state. A name that matches no row gives an empty list.
  std::vector<std::string> rows;
  for (const AreaCode& a : kAreaCodes)
    if (AreaStateName(a.region()) == state) rows.emplace_back(a.region());
  return rows;
}

// The page (Down presses from the first) on which a state's rows begin.
int FirstPageOf(std::string_view state) {
  // A page's first is a row number counted from 1, hence the - 1: first = 1 reads kAreaCodes[0]. A
  // state that spans several pages gives the earliest, and one that begins no page gives -1, which
  // makes a loop of Down presses run zero times.
  const auto pages = AreaListPages();
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (AreaStateName(kAreaCodes[pages[i].first - 1].region()) == state) return static_cast<int>(i);
  return -1;
}

// The finder's window opens with its top-left cell at screen row 2, column 24.
constexpr int kTop = 2, kLeft = 24;
// The list's 13 rows are screen rows 12 to 24.
constexpr int kListRow = kTop + 10;  // first list row on screen
// Screen columns 26, 74 and 69: the region text ends just before the bar, and the code stands to
// the right of it.
constexpr int kRegionCol = kLeft + 2, kCodeCol = kLeft + 50, kBarCol = kLeft + 45;
constexpr int kTextRow = kTop + 6, kTextCol = kLeft + 9;  // the search text inside its box

// Shared start of the tests: a directory of one entry with the finder opened over it. The readers
// look at the terminal as it is when they are called, so they belong inside a Then step; called
// before Run they would not see the finder. The queued steps hold references to this object, so it
// must outlive Run.
struct Finder {
  Scenario s;

  Finder() {
    s.Directory({Entry("Ann Smith", "555-1234", "friend")});
    s.PassTitle().Type("a");
  }
  FakeTerminal& term() { return s.term; }
  std::string Region(int i) const {  // list row i, 0-based
    // 43 cells from column 26 end at column 68, so the bar at 69 is never part of the text.
    return TrimTrailingBlanks(s.term.Text(kListRow + i, kRegionCol, 43));
  }
  std::string Code(int i) const { return s.term.Text(kListRow + i, kCodeCol, 3); }
  std::vector<std::string> Regions() const {
    std::vector<std::string> out;
    // Stops at the first empty row, so a gap would hide the rows after it. ExpectBlankFrom covers
    // what lies below the last row.
    for (int i = 0; i < 13 && !Region(i).empty(); ++i) out.push_back(Region(i));
    return out;
  }
  // Every row of the list below `from` is the blank template with its column bar.
  void ExpectBlankFrom(int from) const {
    for (int i = from; i < 13; ++i) {
      // The 54 cells start at column 25: 44 blanks reach column 68, the bar is at 69, and 9 blanks
      // end at 78.
      EXPECT_EQ(ScreenText(s.term.Text(kListRow + i, kLeft + 1, 54)),
                std::string(44, ' ') + "│" + std::string(9, ' '))
          << "row " << i << "\n" << s.term.Dump();
    }
  }
};

TEST(AreaCodes, OpensWithInstructionsHeadingsAndTheFirstGroup) {
  Finder f;
  f.term().Then([&] {
    const FakeTerminal& t = f.s.term;
    // Double frame just outside the window, no shadow.
    EXPECT_EQ(GlyphAt(t, kTop - 1, kLeft - 1), "╔") << t.Dump();
    EXPECT_EQ(GlyphAt(t, kTop - 1, kLeft + 56), "╗");
    EXPECT_EQ(t.Attr(kTop - 1, kLeft), MakeAttr(14, 0));
    EXPECT_EQ(t.Text(kTop, kLeft + 5, 49), "Type the first few characters of the city, state,");
    EXPECT_EQ(t.Text(kTop + 4, kLeft + 5, 49),
              "to scroll the listing.  Escape to exit.          ");
    EXPECT_EQ(t.Attr(kTop, kLeft + 5), MakeAttr(15, 0));
    EXPECT_EQ(ScreenText(t.Text(kTop + 5, kLeft + 7, 33)), "╔" + Repeated("═", 31) + "╗");
    EXPECT_EQ(t.Attr(kTop + 5, kLeft + 7), MakeAttr(7, 0));
    EXPECT_EQ(t.Text(kTop + 8, kLeft + 7, 48), "     CITY, STATE OR PROVINCE           AREA CODE");
    EXPECT_EQ(t.Attr(kTop + 8, kLeft + 12), MakeAttr(11, 0));
    // The tee comes after 45 cells, at column 24 + 45 = 69, right above the list's bar.
    EXPECT_EQ(ScreenText(t.Text(kTop + 9, kLeft, 56)), Repeated("─", 45) + "┬" + Repeated("─", 10));
    EXPECT_EQ(GlyphAt(t, kListRow, kBarCol), "│");
    // The blinking input cursor waits in the box.
    EXPECT_EQ(t.Char(kTextRow, kTextCol), '_');
    EXPECT_EQ(t.Attr(kTextRow, kTextCol), MakeAttr(31, 0));

    // Alabama alone, its row of old first, then its codes of today.
    const auto alabama = StateRows("ALABAMA");
    // The bounds keep the later checks meaningful: more than one row shows that old and new codes
    // stand together, and fewer than 13 leaves a blank row at kListRow + next to look at.
    ASSERT_GT(alabama.size(), 1u);
    ASSERT_LT(alabama.size(), 13u);
    EXPECT_EQ(f.Regions(), alabama);
    EXPECT_EQ(f.Regions().front(), "ALABAMA (Birmingham, Mobile, Huntsville)");
    EXPECT_EQ(f.Code(0), "205");
    const int next = static_cast<int>(alabama.size());
    EXPECT_EQ(t.Attr(kListRow, kRegionCol), MakeAttr(15, 0));
    // The first row after the state's own has another colour, so filled rows differ from blank
    // ones by attribute as well as by text.
    EXPECT_EQ(t.Attr(kListRow + next, kRegionCol), MakeAttr(14, 0));
    f.ExpectBlankFrom(next);
    // The directory still shows around the window.
    EXPECT_EQ(t.Text(4, 2, 9), "Ann Smith");
  });
  f.s.Run("/N");
  EXPECT_TRUE(f.term().ScriptEmpty());
}

TEST(AreaCodes, BrowsesOneStateAtATimeAndStopsAtBothEnds) {
  Finder f;
  // Returns a step to be run later. The region pointer is copied, because the parameter is gone by
  // the time the script plays.
  auto first = [&](const char* region) {
    return [&f, region] { EXPECT_EQ(f.Region(0), region) << f.s.term.Dump(); };
  };
  f.term()
      .Ext(keys::kDown)
      .Then(first("ALASKA (Fairbanks, Anchorage)"))
      .Ext(keys::kUp)
      .Ext(keys::kUp)  // already at the first group
      .Then(first("ALABAMA (Birmingham, Mobile, Huntsville)"))
      .Ext(keys::kEnd)
      .Then(first("YUKON (Whitehorse)"))
      .Ext(keys::kPgDn)
      .Then([&] {
        // PgDn on the last page changes nothing: the same two rows stay.
        EXPECT_EQ(f.Regions(), (std::vector<std::string>{"YUKON (Whitehorse)", "YUKON (Whitehorse, Dawson)"}));
        EXPECT_EQ(f.Code(0), "403");
        EXPECT_EQ(f.Code(1), "867");
      })
      .Ext(keys::kPgUp)
      .Then([&] { EXPECT_EQ(f.Regions(), StateRows("WYOMING")); })
      .Ext(keys::kHome)
      .Then(first("ALABAMA (Birmingham, Mobile, Huntsville)"));
  // Home has just brought back page 0, so one Down for each page index lands on the state's first
  // page.
  for (int i = 0; i < FirstPageOf("CALIFORNIA"); ++i) f.term().Ext(keys::kDown);
  f.term().Then([&] {
    // California's first page is its 13 rows of old; its codes of today follow on further pages,
    // and the next state's rows are cleared when it shows.
    const auto rows = f.Regions();
    ASSERT_EQ(rows.size(), 13u) << f.s.term.Dump();
    EXPECT_EQ(rows.front(), "CALIFORNIA (Anaheim)");
    EXPECT_EQ(rows.back(), "CALIFORNIA (Santa Rosa)");
    EXPECT_EQ(f.Code(12), "707");
  });
  const auto california = StateRows("CALIFORNIA");
  // More than 26 rows make the second page a full one and keep begin() + 26 inside the vector.
  ASSERT_GT(california.size(), 26u);
  f.term().Ext(keys::kDown).Then([&] {
    EXPECT_EQ(f.Regions(), std::vector<std::string>(california.begin() + 13, california.begin() + 26));
  });
  // Two pages, 26 rows, have been shown, and each Down shows up to 13 more. With 40 rows, shown
  // takes 26 and 39, so two presses reach the last page.
  for (std::size_t shown = 26; shown < california.size(); shown += 13) f.term().Ext(keys::kDown);
  f.term().Then([&] {
    // Start of the last page: 40 rows give 39 / 13 * 13 = 39, a page of one row. The - 1 matters
    // for exact multiples: 39 rows give 26, a full page, where 39 / 13 * 13 would give an empty
    // one.
    EXPECT_EQ(f.Regions(), std::vector<std::string>(california.begin() + (california.size() - 1) / 13 * 13,
                                                    california.end()));
  });
  f.term().Ext(keys::kDown).Then([&] {
    EXPECT_EQ(f.Regions(), std::vector<std::string>{"CARIBBEAN ISLANDS"});
    f.ExpectBlankFrom(1);
  });
  f.s.Run("/N");
  EXPECT_TRUE(f.term().ScriptEmpty());
}

TEST(AreaCodes, TypedTextFiltersTheList) {
  Finder f;
  f.term()
      .Type("san")
      .Then([&] {
        const FakeTerminal& t = f.s.term;
        EXPECT_EQ(t.Text(kTextRow, kTextCol, 4), "SAN_");
        EXPECT_EQ(t.Attr(kTextRow, kTextCol), MakeAttr(15, 0));
        EXPECT_EQ(t.Attr(kTextRow, kTextCol + 3), MakeAttr(31, 0));
        // More match than the list holds: the first 13 in table order.
        const auto rows = f.Regions();
        // Must come before the indexing below, which would read past the end of a shorter list. A
        // failure leaves only this step, and the script plays on.
        ASSERT_EQ(rows.size(), 13u) << t.Dump();
        EXPECT_EQ(rows.front(), "CALIFORNIA (Bakersfield, Santa Barbara)");
        EXPECT_EQ(rows[4], "CALIFORNIA (Santa Rosa)");
        EXPECT_EQ(rows[5], "CALIFORNIA (Redwood City, San Mateo)");
        EXPECT_EQ(rows[8], "NEW MEXICO (Albuquerque, Santa Fe)");
        EXPECT_EQ(rows.back(), "TEXAS (Austin, San Antonio, Corpus Christi)");
        EXPECT_EQ(f.Code(12), "512");
      })
      // Backspace to empty: the text goes, the list of the last search ("S") stays.
      .Type("\b\b\b")
      .Then([&] {
        EXPECT_EQ(f.s.term.Text(kTextRow, kTextCol, 2), "_ ");
        const auto rows = f.Regions();
        ASSERT_EQ(rows.size(), 13u);
        EXPECT_EQ(rows[0], "ALABAMA (Birmingham, Mobile, Huntsville)");
        EXPECT_EQ(rows[3], "ALASKA (Fairbanks, Anchorage)");
      })
      .Type("\b")  // nothing left to remove
      .Type("New")
      .Then([&] {
        // The rows run out long before New York.
        const auto rows = f.Regions();
        ASSERT_EQ(rows.size(), 13u) << f.s.term.Dump();
        // The match ignores case and may lie anywhere in the row, here inside the brackets.
        EXPECT_EQ(rows.front(), "BAHAMAS (New Providence, Grand Bahama)");
        EXPECT_EQ(rows[2], "LOUISIANA (Baton Rouge, New Orleans)");
        EXPECT_FALSE(f.s.term.Contains("NEW YORK"));
      })
      .Type("\b\b\b")
      .Type("718")
      .Then([&] {
        // Digits are matched against the code, as neither region text holds 718. One more digit
        // makes 7189, which matches nothing and must clear both rows.
        EXPECT_EQ(f.Regions(), (std::vector<std::string>{"NEW YORK (NYC: Bronx, Brooklyn, Queens)",
                                                         "NEW YORK (NYC: Staten Island)"}));
        f.ExpectBlankFrom(2);
      })
      .Type("9")
      .Then([&] {
        EXPECT_TRUE(f.Regions().empty()) << f.s.term.Dump();
        f.ExpectBlankFrom(0);
      });
  f.s.Run("/N");
  EXPECT_TRUE(f.term().ScriptEmpty());
}

TEST(AreaCodes, SearchTextStopsAt29AndIgnoresOtherKeys) {
  Finder f;
  f.term().Type(std::string(29, 'x')).Type("YZ").Type("[{~\r\t").Then([&] {
    const FakeTerminal& t = f.s.term;
    // The text starts at column 33, so 29 letters put the cursor at 62, the last cell before the
    // box edge at 63. Y and Z are dropped, not written over the last X.
    EXPECT_EQ(t.Text(kTextRow, kTextCol, 30), std::string(29, 'X') + '_') << t.Dump();
    EXPECT_EQ(GlyphAt(t, kTextRow, kTextCol + 30), "║");  // the box edge is untouched
    EXPECT_TRUE(f.Regions().empty());
  });
  f.s.Run("/N");
  EXPECT_TRUE(f.term().ScriptEmpty());
}

TEST(AreaCodes, GroupKeysContinueFromTheGroupBeforeTheSearch) {
  Finder f;
  f.term().Ext(keys::kDown).Type("NEW").Ext(keys::kDown).Then([&] {
    // The first Down went from Alabama to Alaska. The search leaves that place alone, so the next
    // Down shows Alberta, not Alaska again or a page near the matches.
    EXPECT_EQ(f.Regions(), StateRows("ALBERTA"));
    EXPECT_EQ(f.Region(0), "ALBERTA (Edmonton, Calgary)");
    // The search text stays in its box.
    EXPECT_EQ(f.s.term.Text(kTextRow, kTextCol, 4), "NEW_");
  });
  f.s.Run("/N");
  EXPECT_TRUE(f.term().ScriptEmpty());
}

TEST(AreaCodes, ArrowsDragTheWindowWithinItsLimits) {
  Finder f;
  auto column = [&] {
    int row = 0, col = 0;
    f.s.app->win.WinGetPosition(1, row, col);
    // Checked at each reading, so a drag that also moved the window down or up would fail.
    EXPECT_EQ(row, kTop);
    return col;
  };
  // The window opens at its right limit: at column 24 its frame already stands in column 80.
  f.term().Ext(keys::kRight).Then([&] { EXPECT_EQ(column(), kLeft); });
  f.term().Ext(keys::kLeft).Then([&] {
    EXPECT_EQ(column(), kLeft - 1);
    // The contents move with the window, not just its recorded position.
    EXPECT_EQ(f.s.term.Text(kListRow, kRegionCol - 1, 7), "ALABAMA");
  });
  for (int i = 0; i < 30; ++i) f.term().Ext(keys::kLeft);
  // From column 23, 30 presses would pass the screen's edge; the stop at 2 leaves column 1 for the
  // frame.
  f.term().Then([&] { EXPECT_EQ(column(), 2); });
  f.s.Run("/N");
  EXPECT_TRUE(f.term().ScriptEmpty());
}

TEST(AreaCodes, HelpAtItsTopicThenBackInTheFinder) {
  Finder f;
  // Written at once, while the keys wait for Run, so the file is there when F1 is played.
  WriteFileBytes("README.DOC", "help\n");
  f.term().Ext(keys::kF1).Type("ohio").Then([&] {
    ASSERT_EQ(f.s.process.runs.size(), 1u);
    EXPECT_EQ(f.s.process.runs[0][1], "+/A - Area");
    // The letters typed after F1 reached the search box, which shows that the finder has the keys
    // again once help is over.
    EXPECT_EQ(f.Regions().size(), 13u) << f.s.term.Dump();
    EXPECT_EQ(f.Region(0), "OHIO (Akron, Cleveland, Youngstown)");
  });
  f.s.Run("/N");
  EXPECT_TRUE(f.term().ScriptEmpty());
}

TEST(AreaCodes, EscapeReturnsToTheDirectoryAndTheNextVisitStartsAfresh) {
  Finder f;
  f.term()
      .Ext(keys::kEnd)
      .Type("SAN")
      .Press(keys::Esc)
      .Then([&] {
        const FakeTerminal& t = f.s.term;
        EXPECT_TRUE(f.s.app->win.Hidden(1));
        EXPECT_EQ(ScreenText(t.Row(2)), kDirectoryHeadingRow) << t.Dump();
        EXPECT_FALSE(t.Contains("CALIFORNIA"));
      })
      .Type("A")
      .Then([&] {
        // Neither the last page reached with End nor the text SAN is carried into the new visit.
        EXPECT_EQ(f.Regions(), StateRows("ALABAMA"));
        EXPECT_EQ(f.s.term.Text(kTextRow, kTextCol, 2), "_ ");
      })
      .Press(keys::Esc)
      .Type("T")  // the command loop takes the next accessory
      .Then([&] { EXPECT_TRUE(f.s.term.Contains("CITY NAME")) << f.s.term.Dump(); });
  f.s.Run("/N");
  EXPECT_TRUE(f.term().ScriptEmpty());
}

}  // namespace
