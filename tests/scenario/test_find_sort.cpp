/*
 * Works the find window and the sort command, and catches the message windows shown while entries
 * are sorted or saved. A find moves directory.selection while its window stays open and writes
 * nothing; a sort rewrites phonelis only if the order changes. Steps are queued on s.term and
 * played by Run, with the selection and screen read in callbacks between keys and the file
 * compared afterwards. Vector indexes count from 0 but selections from 1, so entries[4] is
 * selection 5.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/text.h"
#include "screen/windows.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace {

// Row 3 of the find window (screen row 21 while it sits at its opening place): the typed text,
// then the blinking block.
std::string InputLine(const Scenario& s, int len) { return ScreenText(s.term.Text(21, 10, len)); }

TEST(Find, EachKeySearchesFromTheTopCaseBlind) {
  Scenario s;
  std::vector<std::string> entries = NumberedEntries(20);
  entries[4] = Entry("John Smith", "555-0005");
  entries[11] = Entry("Zed", "555-0012", "blacksmith");
  entries[16] = Entry("SMITHERS", "555-0017");
  s.Directory(entries);
  auto selection = [&] { return s.app->directory.selection; };
  s.PassTitle().Type("f").Then([&] {
    EXPECT_EQ(s.term.Text(19, 9, 65),
              " Type The Letters To Search For.  'F2' To Continue.  'Esc' Exits ")
        << s.term.Dump();
    EXPECT_EQ(ScreenText(s.term.Text(20, 9, 65)), Repeated("─", 65));
    EXPECT_EQ(ScreenText(s.term.Text(21, 9, 2)), " █");
    EXPECT_EQ(s.term.Attr(21, 10), MakeAttr(31, 0));
    EXPECT_EQ(GlyphAt(s.term, 18, 8), "╔");  // frame
  });
  // "smI" matches "Smith" in entry 5, shown on row 8 because entry 1 is on row 4.
  s.term.Type("s").Type("m").Type("I").Then([&] {
    EXPECT_EQ(selection(), 5);
    EXPECT_EQ(InputLine(s, 4), "smI█");
    EXPECT_EQ(s.term.Attr(21, 10), MakeAttr(15, 0));
    // The block follows the three typed letters, at column 10 + 3.
    EXPECT_EQ(s.term.Attr(21, 13), MakeAttr(31, 0));
    EXPECT_EQ(s.term.Text(8, 2, 10), "John Smith");
    EXPECT_EQ(s.term.Attr(8, 2), MakeAttr(0, 7));  // highlighted while the window stays open
  });
  // "smIthe" is neither in John Smith nor in blacksmith, so entry 17 is the first match. It is on
  // the second page, which starts with entry 15 on row 4, hence row 6.
  s.term.Type("t").Type("h").Type("e").Then([&] {
    EXPECT_EQ(selection(), 17);  // the search restarts at entry 1 on every key
    EXPECT_EQ(s.term.Text(6, 2, 8), "SMITHERS");
    EXPECT_EQ(s.term.Attr(6, 2), MakeAttr(0, 7));
  });
  s.term.Press(keys::Backspace).Then([&] {
    // A shorter text can match further up. Searching on from entry 17 would miss entry 5.
    EXPECT_EQ(selection(), 5);
    EXPECT_EQ(InputLine(s, 7), "smIth█ ");  // the old last character is wiped
  });
  // One backspace for each of the five letters left.
  for (int i = 0; i < 5; ++i) s.term.Press(keys::Backspace);
  s.term.Then([&] {
    EXPECT_EQ(selection(), 1);  // an empty text is found in the first entry
    EXPECT_EQ(InputLine(s, 2), "█ ");
  });
  s.term.Type("Name 7").Type("x").Then([&] {
    EXPECT_EQ(selection(), 7);  // "Name 7x" is in no entry: the selection stays
    EXPECT_EQ(InputLine(s, 8), "Name 7x█");
  });
  s.term.Press(keys::Esc).Then([&] {
    EXPECT_TRUE(s.app->win.Hidden(1));
    EXPECT_FALSE(s.term.Contains("Type The Letters"));
    EXPECT_EQ(selection(), 7);
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
  // Looking for an entry must not touch the file.
  EXPECT_EQ(s.files.atomicWrites, 0);
}

TEST(Find, F2ContinuesAfterTheEntryFoundAndGoesRoundToTheTop) {
  Scenario s;
  std::vector<std::string> entries = NumberedEntries(20);
  entries[4] = Entry("John Smith");
  entries[11] = Entry("Zed", "", "blacksmith");
  entries[16] = Entry("SMITHERS");
  s.Directory(entries);
  std::vector<int> found;
  // Records where each step left the selection. The six values compared at the end also prove that
  // all six callbacks ran.
  auto note = [&] { found.push_back(s.app->directory.selection); };
  s.PassTitle().Type("f").Type("smith").Then(note);
  for (int i = 0; i < 4; ++i) s.term.Ext(keys::kF2).Then(note);
  s.term.Press(keys::Enter).Then([&] { EXPECT_TRUE(s.app->win.Hidden(1)); note(); });
  s.Run("/N");
  // Typing finds 5; F2 goes on to 12, where the match is in the notes, then to 17, round to 5 and
  // to 12 again. Enter closes the window without moving, so 12 comes twice.
  EXPECT_EQ(found, (std::vector<int>{5, 12, 17, 5, 12, 12}));
}

TEST(Find, TwentyOneCharactersAtMost) {
  Scenario s;
  const std::string name = "abcdefghijklmnopqrstu";  // 21 characters
  // In entry 3 the full-width name runs straight into the "v" of the number. If a 22nd character
  // were taken, the text would match there and the selection would move to 3.
  s.Directory({Entry("first"), Entry(name, "X"), Entry(name, "v")});
  s.PassTitle().Type("f").Type(name).Then([&] { EXPECT_EQ(s.app->directory.selection, 2); });
  s.term.Type("v").Then([&] {
    EXPECT_EQ(s.app->directory.selection, 2) << "the 22nd character is refused, so no search";
    EXPECT_EQ(ScreenText(s.term.Text(21, 10, 22)), name + "█");
  });
  s.term.Press(keys::Backspace).Then([&] {
    EXPECT_EQ(ScreenText(s.term.Text(21, 10, 22)), name.substr(0, 20) + "█ ");
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(Find, ArrowsDragTheWindowWithinItsLimitsAndOtherKeysAreIgnored) {
  Scenario s;
  s.Directory(NumberedEntries(3));
  s.PassTitle().Type("f");
  // Eight steps are more than the room there is: from column 9 and row 19 the window stops after
  // five columns and two rows.
  for (int i = 0; i < 8; ++i) s.term.Ext(keys::kRight).Ext(keys::kDown);
  s.term.Then([&] {
    EXPECT_EQ(s.app->popups.Column(), 14);
    EXPECT_EQ(s.app->popups.Row(), 21);
    EXPECT_EQ(s.term.Text(21, 14, 10), " Type The ") << s.term.Dump();
  });
  for (int i = 0; i < 20; ++i) s.term.Ext(keys::kLeft).Ext(keys::kUp);
  s.term.Type("\x01").Type("\xE9").Ext(keys::kPgDn).Then([&] {
    EXPECT_EQ(s.app->popups.Column(), 2);
    EXPECT_EQ(s.app->popups.Row(), 2);
    EXPECT_EQ(GlyphAt(s.term, 1, 1), "╔");  // the frame's corner, over the directory's own
    // The typing row is two rows below the window's top, now row 2, so the block is on row 4. It
    // directly follows the margin, so the text is still empty.
    EXPECT_EQ(ScreenText(s.term.Text(4, 2, 3)), " █ ") << "control and high characters are not typed";
    EXPECT_EQ(s.app->directory.selection, 1);
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(Find, F1ShowsItsHelpTopicAndTheWindowStays) {
  Scenario s;
  s.Directory(NumberedEntries(3));
  WriteFileBytes("README.DOC", "help\n");
  // The 3 typed after the help must reach the find window, which shows that it is still taking
  // keys.
  s.PassTitle().Type("f").Ext(keys::kF1).Type("3").Then([&] {
    EXPECT_EQ(s.app->directory.selection, 3);
    EXPECT_TRUE(s.term.Contains("Type The Letters"));
  });
  s.Run("/N");
  ASSERT_EQ(s.process.runs.size(), 1u);
  EXPECT_EQ(s.process.runs[0][1], "+/F - Find");
}

TEST(Sort, SortsRewritesTheFileAndKeepsTheSelectionIndex) {
  Scenario s;
  const std::vector<std::string> entries = {
      Entry("anna", "1"), Entry("Anna", "2"), Entry("Bob", "3"),
      Entry("Ann", "5"),  Entry("Ann", "4"),  Entry("Al", "6"),
  };
  s.Directory(entries);
  s.PassTitle().Ext(keys::kDown).Type("S").Then([&] {
    EXPECT_TRUE(s.app->win.Hidden(1));
    EXPECT_TRUE(s.app->TimerEnabled());
    EXPECT_EQ(s.app->directory.selection, 2);
    // Selection 2 was Anna with number 2 and is now Ann with number 4: the position is kept, not
    // the entry.
    EXPECT_EQ(s.term.Text(5, 2, 21), Entry("Ann").substr(0, 21));  // a different entry now
    EXPECT_EQ(s.term.Text(5, 24, 1), "4");
    EXPECT_EQ(s.term.Attr(5, 2), MakeAttr(0, 7));
  });
  s.Run("/N");
  // The order goes by character codes over the whole record: capitals come before small letters,
  // so anna is last; the blank after Ann puts it before Anna; and two equal names are settled by
  // their numbers.
  const std::vector<std::string> sorted = {
      Entry("Al", "6"),   Entry("Ann", "4"),  Entry("Ann", "5"),
      Entry("Anna", "2"), Entry("Bob", "3"),  Entry("anna", "1"),
  };
  EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes(sorted));
  EXPECT_EQ(s.files.writesOf["phonelis"], 1);
}

// A single entry and a pair of equal ones count as sorted, so neither may cause a rewrite.
TEST(Sort, NothingIsWrittenWhenTheOrderIsAlreadyRight) {
  const std::vector<std::vector<std::string>> directories = {
      {Entry("Zed")},
      {Entry("Ann"), Entry("Anna"), Entry("Bob"), Entry("Bob"), Entry("bob")},
  };
  for (const auto& entries : directories) {
    Scenario s;
    s.Directory(entries);
    const std::string before = ReadFileBytes("phonelis");
    s.PassTitle().Type("s").Then([&] {
      EXPECT_TRUE(s.app->win.Hidden(1));
      EXPECT_TRUE(s.app->TimerEnabled());
    });
    s.Run("/N");
    EXPECT_EQ(s.files.atomicWrites, 0);
    EXPECT_EQ(ReadFileBytes("phonelis"), before);
  }
}

// The sort's and the save's short-lived message windows, caught on screen while they are up.
TEST(PleaseWaitWindows, PlaceColoursAndTheTimerWhileTheyAreUp) {
  // Row and column are where the message text begins; the frame lies one cell outside, and its
  // right side is at col + width, which is 58 for the sort and 61 for the save.
  const struct {
    const char* what;
    // The second key string opens the edit form and leaves its three fields unchanged with Enter;
    // that is enough to cause a save.
    std::string key;  // the command that brings the message
    std::string text;
    int row, col, width;
    int frameColor, textColor;
    bool timerOn;  // the once-a-second event while the message is up
  } cases[] = {
      {"sort", "s", " Please Wait While I Sort The Entries", 10, 20, 38, 12, 31, false},
      {"save after an edit", "e\r\r\r", " Please Wait While I Update The Entries.", 8, 20, 41, 7, 15, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    s.Directory({Entry("Zed", "1"), Entry("Ann", "2")});
    int seen = 0;
    // Called as the screen is shown, since a message is gone before the next scripted step.
    // Screens without the text at the expected place are passed over.
    s.term.onShow = [&] {
      const FakeTerminal& t = s.term;
      if (t.Text(c.row, c.col, static_cast<int>(c.text.size())) != c.text) return;
      ++seen;
      EXPECT_EQ(t.Attr(c.row, c.col + 1), MakeAttr(c.textColor, 0));
      EXPECT_EQ(GlyphAt(t, c.row - 1, c.col - 1), "╔");  // the frame just outside the view
      EXPECT_EQ(t.Attr(c.row - 1, c.col - 1), MakeAttr(c.frameColor, 0));
      EXPECT_EQ(GlyphAt(t, c.row, c.col + c.width), "║");
      // The sort holds the once-a-second event back while it works; the save leaves it on.
      EXPECT_EQ(s.app->TimerEnabled(), c.timerOn);
    };
    s.PassTitle().Type(c.key).Then([&] {
      // Whatever the message did to the timer, it must be running again afterwards.
      EXPECT_TRUE(s.app->TimerEnabled());
      EXPECT_FALSE(s.term.Contains("Please Wait"));
    });
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty());
    // The checks in the hook run only on a match, so without this count a message that never
    // appeared would pass unnoticed.
    EXPECT_GE(seen, 1);
  }
}

}  // namespace
