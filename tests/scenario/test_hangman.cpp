// The hangman game opened from the directory screen with G.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/text.h"
#include "screen/windows.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace {

// Window 1 shows its view from screen row 2, column 24 until it is dragged.
constexpr int kTop = 2, kLeft = 24;

// Random fractions that pick a known record (record = fraction x 100 + 1).
constexpr double kAladdin = 0.035;      // record 4, topic 4
// Each fraction falls in the middle of its record's span: 0.045 x 100 + 1 is 5.5, which selects
// record 5, so a small floating-point error cannot tip the choice to a neighbour.
constexpr double kAcidTest = 0.045;     // record 5, topic 5
constexpr double kUncleToms = 0.025;    // record 3, topic 3

// A window row (1-based) as the user reads it.
std::string WinRow(const FakeTerminal& t, int r) { return ScreenText(t.Text(kTop + r - 1, kLeft, 56)); }
// Window row 1, column 1 is the screen cell (kTop, kLeft), hence the two subtractions: window row
// 17, column 27 is screen row 18, column 50. The text is not converted here, so line-drawing
// characters must pass through ScreenText before they are compared with literals.
std::string WinText(const FakeTerminal& t, int r, int c, int len) { return t.Text(kTop + r - 1, kLeft + c - 1, len); }
std::uint8_t WinAttr(const FakeTerminal& t, int r, int c) { return t.Attr(kTop + r - 1, kLeft + c - 1); }

std::string Spaces(size_t n) { return std::string(n, ' '); }

// The figure as the user sees it: window rows 5-7, columns 25-27.
std::vector<std::string> Figure(const FakeTerminal& t) {
  return {ScreenText(WinText(t, 5, 25, 3)), ScreenText(WinText(t, 6, 25, 3)),
          ScreenText(WinText(t, 7, 25, 3))};
}

// Opens the game on the record that `fraction` picks.
void OpenOn(Scenario& s, double fraction) {
  s.Directory({Entry("Ann Smith", "555-1234", "friend"), Entry("Bob Jones", "555-9876", "work")});
  // The script is queued here and played later by Run, so the fraction goes in as a step of its
  // own before G. The lambda copies fraction, since this parameter is gone by then; the test's
  // Scenario is still alive and can be held by reference.
  s.PassTitle().Then([&s, fraction] { s.randomValue = fraction; }).Type("G");
}

}  // namespace

TEST(HangmanScreen, OpeningLayout) {
  Scenario s;
  OpenOn(s, kAladdin);
  s.term.Then([&] {
    const FakeTerminal& t = s.term;
    // Each string is 56 columns wide, for example 25 + 7 + 24 on row 4. Row 17 takes the guessed
    // letters, row 18 has one dash per letter of ALADDIN, row 19 takes the closing message and row
    // 21 the letters tried.
    const std::vector<std::string> want = {
        "                         HANGMAN                        ",
        Repeated("─", 56),
        Spaces(56),
        Spaces(25) + "╒═════╗" + Spaces(24),
        Spaces(31) + "║" + Spaces(24),
        Spaces(31) + "║" + Spaces(24),
        Spaces(31) + "║" + Spaces(24),
        Spaces(31) + "║" + Spaces(24),
        Spaces(20) + "╔══════════╩══════╗" + Spaces(17),
        Spaces(20) + "╚═════════════════╝" + Spaces(17),
        Spaces(56),
        Spaces(56),
        Repeated("─", 56),
        Spaces(20) + "TOPIC: MOVIE TITLE" + Spaces(18),
        Repeated("─", 56),
        Spaces(56),
        Spaces(56),
        Spaces(26) + "-------" + Spaces(23),
        Spaces(56),
        "─" + Repeated("┬─", 27) + "─",
        " " + Repeated("│ ", 27) + " ",
        "─" + Repeated("┴─", 27) + "─",
        "  Escape - Exit      Enter - Solve And Go To Next Puzzle",
    };
    for (int r = 1; r <= 23; ++r) EXPECT_EQ(WinRow(t, r), want[static_cast<size_t>(r - 1)]) << "row " << r << "\n" << t.Dump();
    // Frame in yellow, no shadow; the title bar white on blue.
    EXPECT_EQ(GlyphAt(t, 1, 23), "╔");
    EXPECT_EQ(GlyphAt(t, 1, 80), "╗");
    EXPECT_EQ(t.Attr(1, 23), MakeAttr(14, 0));
    EXPECT_EQ(WinAttr(t, 1, 1), MakeAttr(15, 1));
    EXPECT_EQ(WinAttr(t, 4, 26), MakeAttr(14, 0));
    EXPECT_EQ(WinAttr(t, 14, 21), MakeAttr(11, 0));
    EXPECT_EQ(WinAttr(t, 14, 28), MakeAttr(15, 0));
    EXPECT_EQ(WinAttr(t, 18, 27), MakeAttr(15, 0));
    EXPECT_EQ(WinAttr(t, 23, 3), MakeAttr(11, 0));
    EXPECT_EQ(WinAttr(t, 23, 9), MakeAttr(15, 0));
    EXPECT_EQ(WinAttr(t, 23, 22), MakeAttr(11, 0));
    EXPECT_EQ(t.Text(4, 2, 21), "Ann Smith            ");  // the directory beside it
  });
  // Run plays the queued steps, the expectations among them, so the empty script checked next
  // shows that none was skipped.
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(HangmanScreen, AWonGame) {
  Scenario s;
  OpenOn(s, kAladdin);
  std::vector<Cell> board;
  // Z is not in ALADDIN, so it draws the head. A tried letter appears on row 21 at column 3 + 2 x
  // its distance from A: Z is at 3 + 2 x 25 = 53.
  s.term.Type("z").Then([&] {
    EXPECT_EQ(Figure(s.term), (std::vector<std::string>{" O ", "   ", "   "}));
    EXPECT_EQ(WinAttr(s.term, 5, 26), MakeAttr(15, 0));
    EXPECT_EQ(WinText(s.term, 21, 53, 1), "Z");
    EXPECT_EQ(WinAttr(s.term, 21, 53), MakeAttr(11, 0));
  });
  s.term.Type("a").Then([&] {
    EXPECT_EQ(WinText(s.term, 17, 27, 7), "A A    ");  // both A's at once
    EXPECT_EQ(WinAttr(s.term, 17, 27), MakeAttr(11, 0));
    EXPECT_EQ(WinText(s.term, 21, 3, 1), "A");
    board = CellsAboveClockLine(s.term);
  });
  // A hit comes again in both cases, then the miss. A second Z that counted would add the body
  // under the head and change the cells.
  s.term.Type("AaZ").Then([&] {
    EXPECT_TRUE(CellsAboveClockLine(s.term) == board) << "a repeated guess changes nothing";
  });
  s.term.Type("LDI").Then([&] {
    EXPECT_EQ(WinText(s.term, 17, 27, 7), "ALADDI ");
    EXPECT_EQ(WinText(s.term, 19, 1, 56), Spaces(56));
  });
  s.term.Type("N").Then([&] {
    EXPECT_EQ(WinText(s.term, 17, 27, 7), "ALADDIN");
    EXPECT_EQ(WinText(s.term, 19, 21, 19), "We've Got A Winner!");
    EXPECT_EQ(WinAttr(s.term, 19, 21), MakeAttr(12, 0));
    EXPECT_EQ(Figure(s.term)[0], " O ");
    board = CellsAboveClockLine(s.term);
  });
  // The end of the puzzle takes only Enter, Escape, F1 and the arrows.
  s.term.Type("BX5").Press(keys::Backspace).Then([&] {
    EXPECT_TRUE(CellsAboveClockLine(s.term) == board);
  });
  // The fraction has to change before Enter, because that key picks the next record.
  s.term.Then([&] { s.randomValue = kAcidTest; }).Press(keys::Enter).Then([&] {
    // A new puzzle on a fresh gallows and board.
    EXPECT_EQ(Figure(s.term), (std::vector<std::string>{"   ", "   ", "   "}));
    EXPECT_EQ(WinRow(s.term, 5), Spaces(31) + "║" + Spaces(24));
    EXPECT_EQ(WinText(s.term, 19, 1, 56), Spaces(56));
    EXPECT_EQ(WinText(s.term, 21, 3, 1), " ");
    EXPECT_EQ(WinText(s.term, 21, 53, 1), " ");
    EXPECT_EQ(WinRow(s.term, 14), Spaces(22) + "TOPIC: CLICHE'S" + Spaces(19));
    EXPECT_EQ(WinRow(s.term, 17), Spaces(56));
    EXPECT_EQ(WinRow(s.term, 18), Spaces(25) + "---- ----" + Spaces(22));
  });
  // A was used up in the puzzle before, so its acceptance here shows that the tried letters start
  // afresh.
  s.term.Type("A").Then([&] { EXPECT_EQ(WinText(s.term, 17, 26, 9), "A        "); });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(HangmanScreen, ALostGameWithOneLetterMissing) {
  Scenario s;
  OpenOn(s, kAcidTest);
  // One T fills both places, so six guesses leave just the S at column 33 open, without a miss.
  s.term.Type("ACIDTE").Then([&] {
    EXPECT_EQ(WinText(s.term, 17, 26, 9), "ACID TE T");
    EXPECT_EQ(Figure(s.term), (std::vector<std::string>{"   ", "   ", "   "}));
  });
  // Entry i is the figure after i + 1 misses: head, body, left arm, right arm, left leg, right
  // leg. An arm changes the body character it joins, from │ to ┤ and then to ┼.
  const std::vector<std::vector<std::string>> figures = {
      {" O ", "   ", "   "},
      {" O ", " │ ", "   "},
      {" O ", "┌┤ ", "   "},
      {" O ", "┌┼┐", "   "},
      {" O ", "┌┼┐", "┌┘ "},
      {" O ", "┌┼┐", "┌┴┐"},
  };
  const std::string misses = "BFGHJK";
  for (size_t i = 0; i < misses.size(); ++i) {
    // i is copied because the loop has ended when the step runs and a reference would dangle; s
    // and figures live until Run has returned.
    s.term.Type(misses.substr(i, 1)).Then([&s, &figures, i] {
      EXPECT_EQ(Figure(s.term), figures[i]) << "after miss " << i + 1;
      // The message row must be blank through the fifth miss (i = 4) and filled on the sixth (i =
      // 5), so two truth values are compared.
      EXPECT_EQ(WinText(s.term, 19, 1, 56) == Spaces(56), i < 5) << "after miss " << i + 1;
    });
  }
  std::vector<Cell> over;
  s.term.Then([&] {
    EXPECT_EQ(WinText(s.term, 19, 19, 22), "Sorry, You Didn't Win!");
    EXPECT_EQ(WinAttr(s.term, 19, 19), MakeAttr(12, 0));
    EXPECT_EQ(WinText(s.term, 17, 26, 9), "ACID TEST");  // the phrase in full
    EXPECT_EQ(WinAttr(s.term, 17, 32), MakeAttr(11, 0));
    EXPECT_EQ(WinAttr(s.term, 6, 25), MakeAttr(15, 0));
    over = CellsAboveClockLine(s.term);
  });
  // S is the very letter that was missing, yet it must not turn the loss into a win.
  s.term.Type("S").Then([&] {
    EXPECT_TRUE(CellsAboveClockLine(s.term) == over) << "no guesses after the end";
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(HangmanScreen, SpacesApostrophesGivingUpAndIgnoredKeys) {
  Scenario s;
  OpenOn(s, kUncleToms);
  std::vector<Cell> start;
  // UNCLE TOM'S CABIN: 17 characters from window column 22.
  s.term.Then([&] {
    EXPECT_EQ(WinRow(s.term, 14), Spaces(21) + "TOPIC: BOOK TITLE" + Spaces(18));
    // The apostrophe is given from the start, at column 22 + 9 = 31, and still has a dash beneath
    // it; the two spaces have none.
    EXPECT_EQ(WinText(s.term, 17, 22, 17), "         '       ");
    EXPECT_EQ(WinAttr(s.term, 17, 31), MakeAttr(11, 0));
    EXPECT_EQ(WinText(s.term, 18, 22, 17), "----- ----- -----");
    start = CellsAboveClockLine(s.term);
  });
  // The space and the apostrophe occur in the title, yet typing them is neither a hit nor a miss.
  s.term.Type("1'-.,; ~").Press(keys::Backspace).Press(keys::Tab).Then([&] {
    EXPECT_TRUE(CellsAboveClockLine(s.term) == start) << s.term.Dump();
  });
  s.term.Type("c").Then([&] { EXPECT_EQ(WinText(s.term, 17, 22, 17), "  C      '  C    "); });
  // The first Enter gives up and shows the title; it takes the second one below to move on to a
  // new puzzle.
  s.term.Press(keys::Enter).Then([&] {
    EXPECT_EQ(WinText(s.term, 17, 22, 17), "UNCLE TOM'S CABIN");
    EXPECT_EQ(WinAttr(s.term, 17, 22), MakeAttr(11, 0));
    EXPECT_EQ(WinText(s.term, 19, 1, 56), Spaces(56));  // no message on giving up
  });
  s.term.Then([&] { s.randomValue = kAladdin; }).Press(keys::Enter).Then([&] {
    EXPECT_EQ(WinRow(s.term, 14), Spaces(20) + "TOPIC: MOVIE TITLE" + Spaces(18));
    EXPECT_EQ(WinRow(s.term, 17), Spaces(56));
    EXPECT_EQ(WinText(s.term, 21, 7, 1), " ");  // the C is off the board
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(HangmanScreen, HelpAndDragging) {
  Scenario s;
  WriteFileBytes("README.DOC", "help\n");
  OpenOn(s, kAladdin);
  s.term.Ext(keys::kF1).Then([&] {
    // ASSERT_EQ leaves just this lambda, which keeps runs[0] from being read when no program was
    // run; the later steps still play.
    ASSERT_EQ(s.process.runs.size(), 1u);
    EXPECT_EQ(s.process.runs[0][1], "+/G - Hangman");
    EXPECT_EQ(WinText(s.term, 1, 26, 7), "HANGMAN");
  });
  // The window already reaches the right, top and bottom edges of the screen, so these three keys
  // must leave it where it is.
  s.term.Ext(keys::kRight).Ext(keys::kUp).Ext(keys::kDown).Then([&] {
    EXPECT_EQ(s.app->popups.Column(), 24);
    EXPECT_EQ(s.app->popups.Row(), 2);
  });
  // 22 presses take column 24 down to 2; the other eight must be held at the screen edge.
  for (int i = 0; i < 30; ++i) s.term.Ext(keys::kLeft);
  s.term.Then([&] {
    EXPECT_EQ(s.app->popups.Column(), 2);
    // kLeft no longer fits after the drag, so from here the checks use screen columns.
    EXPECT_EQ(s.term.Text(2, 2, 56).substr(25, 7), "HANGMAN");
    EXPECT_EQ(GlyphAt(s.term, 1, 1), "╔");
  });
  // Guesses still land in the moved window.
  s.term.Type("L").Then([&] { EXPECT_EQ(s.term.Text(18, 29, 1), "L"); });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(HangmanScreen, EscapeReturnsToTheDirectoryScreenIntact) {
  // From the middle of a puzzle, from the end of a won one and from a given-up one.
  const std::vector<std::string> games = {"ZA", "ALDIN", "\r"};
  // ZA leaves one miss and a partly open title, ALDIN holds each different letter of ALADDIN once
  // and so wins, and the carriage return is the Enter that gives up.
  for (const std::string& keys : games) {
    Scenario s;
    s.Directory({Entry("Ann Smith", "555-1234", "friend"), Entry("Bob Jones", "555-9876", "work")});
    std::vector<Cell> before;
    // Down puts the selection on the second entry, so the state to restore differs from the one at
    // the start, and Up after the game lands on entry 1.
    s.PassTitle().Ext(keys::kDown).Then([&] {
      before = CellsAboveClockLine(s.term);
      s.randomValue = kAladdin;
    });
    s.term.Type("g").Type(keys).Press(keys::Esc).Then([&] {
      EXPECT_TRUE(CellsAboveClockLine(s.term) == before) << s.term.Dump();
      EXPECT_TRUE(s.app->win.Hidden(1));
    });
    s.term.Ext(keys::kUp).Then([&] { EXPECT_EQ(s.app->directory.selection, 1); });
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty()) << keys;
  }
}
