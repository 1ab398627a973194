/*
 * Plays the directory's delete prompt end to end: a Scenario is filled with entries, key presses
 * are queued on its fake terminal, and Run works through them. What the screen shows while the
 * prompt is up is checked in Then steps between the keys. The phonelis file, the entry count and
 * the selection are checked after Run has returned.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/text.h"
#include "screen/windows.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace {

// As wide as a whole entry, so it equals both a blanked entry and the unused slot after the last
// one.
const std::string kBlank(89, ' ');

TEST(DeleteEntry, PromptIsCentredForAnyNameLengthInItsColours) {
  const struct {
    std::string name;
    // 4 + (21 - length) / 2 + 1 in whole numbers: 9 letters give 11, 21 give 5, none give 15.
    // Leading spaces count as length, so "  Al" gives 13.
    int startColumn;  // screen column of "Are You Sure"
  } cases[] = {
      {"Ann Smith", 4 + (21 - 9) / 2 + 1},
      {"ABCDEFGHIJKLMNOPQRSTU", 5},  // 21 characters: window column 2
      {"", 15},                      // a blank name: window column 12
      {"  Al", 4 + (21 - 4) / 2 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    s.Directory({Entry(c.name, "555-0100")});
    s.PassTitle().Ext(keys::kDel).Then([&] {
      const FakeTerminal& t = s.term;
      const int col = c.startColumn;
      const std::string prompt = "Are You Sure You Want To Delete " + c.name + "?   (Y)es Or (N)o";
      EXPECT_EQ(t.Text(8, col, static_cast<int>(prompt.size())), prompt) << t.Dump();
      EXPECT_EQ(t.Char(8, col - 1), ' ');
      EXPECT_EQ(t.Attr(8, col), MakeAttr(10, 0));
      const int n = static_cast<int>(c.name.size());
      // The words before the name take 32 columns. With an empty name the "?" stands there
      // instead, in the colour checked next.
      if (n > 0) {
        EXPECT_EQ(t.Attr(8, col + 32), MakeAttr(15, 0));
      }
      // Offsets run from the end of the name: the 5 characters of "?   (" put Y at 5, and the 8 of
      // ")es Or (" put N at 14.
      EXPECT_EQ(t.Attr(8, col + 32 + n), MakeAttr(14, 0));      // "?   ("
      EXPECT_EQ(t.Attr(8, col + 32 + n + 5), MakeAttr(15, 0));  // "Y"
      EXPECT_EQ(t.Attr(8, col + 32 + n + 6), MakeAttr(14, 0));  // ")es Or ("
      EXPECT_EQ(t.Attr(8, col + 32 + n + 14), MakeAttr(15, 0)); // "N"
      EXPECT_EQ(t.Attr(8, col + 32 + n + 15), MakeAttr(14, 0)); // ")o"
      // A single-line frame in light red around the 72 columns from column 4.
      EXPECT_EQ(GlyphAt(t, 7, 3), "┌");
      EXPECT_EQ(GlyphAt(t, 9, 76), "┘");
      EXPECT_EQ(t.Attr(7, 3), MakeAttr(12, 0));
    });
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty());
  }
}

TEST(DeleteEntry, RulesForWhereTheEntryStands) {
  const struct {
    const char* what;
    int count, selection;
    // Deleting 1 of 3 leaves {2, 3}, one shorter. Deleting 3 of 3 leaves {1, 2, 0}: the count
    // stays 3, so the selection still has an entry under it.
    std::vector<int> remaining;  // original entry numbers, 0 for a blank entry
  } cases[] = {
      {"the only entry is blanked", 1, 1, {0}},
      {"the last entry is blanked, not removed", 3, 3, {1, 2, 0}},
      {"the first closes up", 3, 1, {2, 3}},
      {"a middle one closes up", 10, 5, {1, 2, 3, 4, 6, 7, 8, 9, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    const std::vector<std::string> entries = NumberedEntries(c.count);
    s.Directory(entries);
    s.PassTitle();
    for (int i = 1; i < c.selection; ++i) s.term.Ext(keys::kDown);
    s.term.Ext(keys::kDel).Type("y");
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty());
    std::vector<std::string> expected;
    for (int n : c.remaining) expected.push_back(n ? entries[static_cast<size_t>(n - 1)] : kBlank);
    EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes(expected));
    EXPECT_EQ(s.app->directory.Count(), static_cast<int>(expected.size()));
    EXPECT_EQ(s.app->directory.selection, c.selection);
    // The selection now stands on what followed (or on the blank), highlighted.
    const int row = 4 + (c.selection - 1) % 14;
    EXPECT_EQ(s.term.Text(row, 2, 21), expected[static_cast<size_t>(c.selection - 1)].substr(0, 21));
    EXPECT_EQ(s.term.Attr(row, 2), MakeAttr(0, 7));
    EXPECT_TRUE(s.app->win.Hidden(1));
    // The slot after the count stays blank.
    EXPECT_EQ(s.app->directory.At(static_cast<int>(expected.size()) + 1), kBlank);
  }
}

TEST(DeleteEntry, NoAndEscChangeNothingOtherKeysWaitArrowsDrag) {
  for (const char* cancel : {"n", "N", "\x1b"}) {
    SCOPED_TRACE(cancel);
    Scenario s;
    s.Directory(NumberedEntries(3));
    const std::string before = ReadFileBytes("phonelis");
    s.PassTitle().Ext(keys::kDel).Type("x").Press(keys::Enter).Ext(keys::kPgDn).Then([&] {
      EXPECT_TRUE(s.term.Contains("Are You Sure"));
    });
    // More presses than there is room for, so the checks find where the window stops: column 7 and
    // row 2 here, column 2 and row 23 below.
    for (int i = 0; i < 8; ++i) s.term.Ext(keys::kRight).Ext(keys::kUp);
    s.term.Then([&] {
      EXPECT_EQ(s.app->popups.Column(), 7);
      EXPECT_EQ(s.app->popups.Row(), 2);
      EXPECT_EQ(GlyphAt(s.term, 1, 6), "┌") << s.term.Dump();
    });
    for (int i = 0; i < 25; ++i) s.term.Ext(keys::kLeft).Ext(keys::kDown);
    s.term.Then([&] {
      EXPECT_EQ(s.app->popups.Column(), 2);
      EXPECT_EQ(s.app->popups.Row(), 23);
    });
    s.term.Type(cancel).Then([&] { EXPECT_FALSE(s.term.Contains("Are You Sure")); });
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty());
    // Comparing bytes alone would miss a needless rewrite of the same content.
    EXPECT_EQ(s.files.atomicWrites, 0);
    EXPECT_EQ(ReadFileBytes("phonelis"), before);
    EXPECT_EQ(s.app->directory.Count(), 3);
  }
}

TEST(DeleteEntry, F1ShowsItsHelpTopic) {
  Scenario s;
  s.Directory(NumberedEntries(2));
  WriteFileBytes("README.DOC", "help\n");
  s.PassTitle().Ext(keys::kDel).Ext(keys::kF1).Then([&] { EXPECT_TRUE(s.term.Contains("Are You Sure")); });
  // Help must leave the prompt waiting: this Y still deletes, taking the count from 2 to 1.
  s.term.Type("Y");
  s.Run("/N");
  ASSERT_EQ(s.process.runs.size(), 1u);
  EXPECT_EQ(s.process.runs[0][1], "+/Del -");
  EXPECT_EQ(s.app->directory.Count(), 1);
}

}  // namespace
