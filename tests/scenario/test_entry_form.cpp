/*
 * Drives the insert, edit and notes forms by keyboard, checking the screen between keys and the
 * bytes of phonelis once Run is over. A form goes through name, number and notes: Enter stores a
 * field and moves on, Esc puts the field back and moves on, and Tab also stores but goes from the
 * notes round to the name. Leaving the notes by Enter or Esc ends the form and saves. Entries
 * count from 1, with entry 1 on screen row 4.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/text.h"
#include "screen/windows.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace {

// Exactly as long as the number field, so one more digit has to be refused.
const std::string kThirty = "123456789012345678901234567890";

TEST(InsertEntry, NewEntryTypedInPlaceKeepsAThirtyCharacterNumberWhole) {
  Scenario s;
  std::vector<std::string> entries = NumberedEntries(3);
  s.Directory(entries);
  s.PassTitle().Ext(keys::kDown).Ext(keys::kIns).Then([&] {
    // Row 5 is the new blank entry, in the list colours, with the name window over it.
    EXPECT_EQ(s.term.Text(5, 2, 21), std::string(21, ' '));
    EXPECT_EQ(s.term.Text(6, 2, 6), "Name 2");
    EXPECT_EQ(s.term.Attr(5, 24), MakeAttr(15, 0));
    EXPECT_EQ(s.term.cursorRow, 5);
    EXPECT_EQ(s.term.cursorCol, 2);
  });
  // The quotation marks are typed but not taken, which leaves 5 characters and 16 blanks in the 21
  // columns.
  s.term.Type("Zoe \"Q\"").Press(keys::Enter).Then([&] {
    EXPECT_EQ(ScreenText(s.term.Text(7, 9, 47)), "║ Start The Number With 'X' To Ignore Prefix. ║")
        << s.term.Dump();
    EXPECT_EQ(s.term.Text(5, 2, 21), "Zoe Q" + std::string(16, ' '));
  });
  s.term.Type(kThirty).Type("9").Then([&] {
    // The 17 columns show the end of the number and the cursor after it.
    EXPECT_EQ(s.term.Text(5, 24, 17), kThirty.substr(14) + " ");
    EXPECT_EQ(s.term.cursorCol, 40);
  });
  s.term.Press(keys::Enter).Then([&] {
    // Once the field is left, the row shows the start of the number again; the file check at the
    // end proves that the hidden digits were kept.
    EXPECT_EQ(s.term.Text(5, 24, 17), kThirty.substr(0, 17));
    EXPECT_FALSE(s.term.Contains("Ignore Prefix"));
  });
  s.term.Type("met at the fair").Press(keys::Enter).Then([&] {
    EXPECT_TRUE(s.app->win.Hidden(3));
    EXPECT_EQ(s.term.Attr(5, 2), MakeAttr(0, 7));  // the list again, the new entry selected
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
  // The new entry goes in front of the selected one, so the old entry 2 becomes 3 and the
  // selection stays at 2, now on the new entry.
  entries.insert(entries.begin() + 1, Entry("Zoe Q", kThirty, "met at the fair"));
  EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes(entries));
  EXPECT_EQ(s.app->directory.selection, 2);
  EXPECT_EQ(s.app->directory.Count(), 4);
}

TEST(InsertEntry, OnTheLastEntryOfPageTwoAndWithEscEverywhere) {
  Scenario s;
  std::vector<std::string> entries = NumberedEntries(15);
  s.Directory(entries);
  s.PassTitle().Ext(keys::kEnd).Ext(keys::kIns).Then([&] {
    // A page holds 14 entries, so entry 15 opens the second one. The blank row takes its place and
    // pushes it down to row 5.
    EXPECT_EQ(s.term.cursorRow, 4);  // entry 15 is the first row of page 2
    EXPECT_EQ(s.term.Text(5, 2, 7), "Name 15");
  });
  s.term.Type("abc").Press(keys::Esc).Type("123").Press(keys::Esc).Type("xyz").Press(keys::Esc);
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
  // Esc puts back the blanks each field began with, but the insertion itself is not undone: a
  // record of 89 blanks is saved.
  entries.insert(entries.begin() + 14, std::string(89, ' '));
  EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes(entries));
  EXPECT_EQ(s.app->directory.Count(), 16);
}

TEST(InsertEntry, FullDirectoryIgnoresIns) {
  Scenario s;
  s.Directory(NumberedEntries(1000));
  const std::string before = ReadFileBytes("phonelis");
  // Had the form opened, these letters would have gone into the new name and then into the file.
  s.PassTitle().Ext(keys::kIns).Then([&] { EXPECT_TRUE(s.app->win.Hidden(3)); }).Type("abc");
  s.Run("/N");
  EXPECT_EQ(s.app->directory.Count(), 1000);
  EXPECT_EQ(s.files.atomicWrites, 0);
  EXPECT_EQ(ReadFileBytes("phonelis"), before);
}

TEST(EditEntry, EscUndoesOnlyTheFieldItIsPressedIn) {
  const std::string original = Entry("Ann", "555-0100", "plumber");
  const struct {
    // With 1, the name keeps its "!", the number loses it again, and the notes, reached after the
    // Esc, still take theirs.
    int escField;  // 0 name, 1 number, 2 notes
    std::string expected;
  } cases[] = {
      {0, Entry("Ann", "555-0100!", "plumber!")},
      {1, Entry("Ann!", "555-0100", "plumber!")},
      {2, Entry("Ann!", "555-0100!", "plumber")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escField);
    Scenario s;
    s.Directory({Entry("First"), original});
    s.PassTitle().Ext(keys::kDown).Type("e");
    // The cursor starts behind the existing text, so the "!" is added at its end.
    for (int f = 0; f < 3; ++f) s.term.Type("!").Type(f == c.escField ? "\x1b" : "\r");
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty());
    EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes({Entry("First"), c.expected}));
  }
}

TEST(EditEntry, TabGoesRoundAgainAndEscRestoresWhatTheLastPassStored) {
  Scenario s;
  s.Directory({Entry("Ann", "555-0100", "plumber")});
  s.PassTitle().Type("E").Then([&] {
    EXPECT_EQ(s.term.Attr(4, 2), MakeAttr(15, 0));  // not highlighted while the form runs
    EXPECT_EQ(s.term.cursorCol, 5);                 // after "Ann"
  });
  s.term.Type("\b\b\bBob").Press(keys::Tab).Press(keys::Tab).Press(keys::Tab).Then([&] {
    EXPECT_EQ(s.term.cursorRow, 4);
    EXPECT_EQ(s.term.cursorCol, 5);  // back in the name, after "Bob"
  });
  // Esc goes back to Bob and not to Ann, because the first Tab had already stored the new name.
  s.term.Type("XX").Press(keys::Esc).Then([&] { EXPECT_EQ(s.term.Text(4, 2, 5), "Bob  "); });
  s.term.Press(keys::Enter).Press(keys::Enter);
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
  EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes({Entry("Bob", "555-0100", "plumber")}));
}

TEST(EditEntry, LeadingBlanksStayTrailingBlanksBecomePadding) {
  Scenario s;
  s.Directory({Entry("Ann")});
  s.PassTitle().Type("e").Type("\b\b\b  Al  ").Press(keys::Enter).Press(keys::Enter).Press(keys::Enter);
  // The cursor stands after the stored text: column 2 plus the four characters of "  Al". The
  // trailing blanks did not count.
  s.term.Type("e").Then([&] { EXPECT_EQ(s.term.cursorCol, 6); }).Press(keys::Enter).Press(keys::Enter).Press(keys::Enter);
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
  EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes({Entry("  Al")}));
  // The second edit changed nothing and was written all the same.
  EXPECT_EQ(s.files.writesOf["phonelis"], 2);
}

TEST(EditNotes, EditsTheNotesInTheHighlightedRowAndAlwaysRewrites) {
  Scenario s;
  const std::vector<std::string> entries = {Entry("Ann", "555-0100", "plumber"), Entry("Bob")};
  s.Directory(entries);
  s.PassTitle().Type("n").Then([&] {
    EXPECT_EQ(s.term.Attr(4, 2), MakeAttr(0, 7));  // the rest of the row stays highlighted
    EXPECT_EQ(s.term.cursorCol, 49);               // after "plumber"
  });
  // The seven backspaces empty the field and Esc brings "plumber" back, yet leaving it still
  // saves.
  s.term.Type("\b\b\b\b\b\b\bxyz").Press(keys::Esc).Then([&] {
    EXPECT_EQ(s.term.Text(4, 42, 8), "plumber ");
    EXPECT_EQ(s.term.Attr(4, 42), MakeAttr(0, 7));  // the list is shown again after the save
  });
  // Tab leads from the notes on to the name, so the "!" lands behind Ann. The three Enters then
  // pass through name, number and notes to end the form.
  s.term.Type("n").Type(", also gas").Press(keys::Tab).Type("!").Press(keys::Enter).Press(keys::Enter).Press(keys::Enter);
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
  EXPECT_EQ(s.files.writesOf["phonelis"], 2);
  EXPECT_EQ(ReadFileBytes("phonelis"),
            PhonelisBytes({Entry("Ann!", "555-0100", "plumber, also gas"), Entry("Bob")}));
}

}  // namespace
