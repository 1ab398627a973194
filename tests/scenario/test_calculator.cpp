#include <gtest/gtest.h>

#include <string>

#include "accessories/calculator.h"
#include "accessories/calculator_engine.h"
#include "screen/text.h"
#include "screen/windows.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace {

// Window 1 sits at screen row 2, column 41 until dragged: window (r, c) is screen (r + 1, c + 40).
constexpr int kTop = 2, kLeft = 41;
// The display's inside, window columns 8 to 33.
constexpr int kDisplayCol = kLeft + 7;

const std::string kErr(calc::kErrorText);

// A display row as the user sees it: the text against the right edge of 26 blanks.
std::string Right(const std::string& text) { return std::string(26 - text.size(), ' ') + text; }

std::string DisplayRow(const Scenario& s, int windowRow, int left = kLeft) {
  return s.term.Text(windowRow + kTop - 1, left + 7, 26);
}

class CalculatorScreen : public ::testing::Test {
 protected:
  CalculatorScreen() {
    s.Directory({Entry("Ann Smith", "555-1234", "friend")});
    // The tape is kept per App; an earlier test's App may have lived at this address.
    s.MakeApp().calculatorTape = {};
    s.PassTitle();
  }
  Scenario s;
};

TEST_F(CalculatorScreen, OpensOverTheDirectoryRunsASessionAndEscapeReturns) {
  std::string header;
  s.term.Then([&] { header = s.term.Row(2); }).Type("c").Then([&] {
    const FakeTerminal& t = s.term;
    // Double frame in yellow, no shadow.
    EXPECT_EQ(ScreenText(t.Text(1, kLeft - 1, 41)), "╔" + Repeated("═", 39) + "╗") << t.Dump();
    EXPECT_EQ(t.Attr(1, kLeft - 1), MakeAttr(14, 0));
    EXPECT_EQ(GlyphAt(t, 24, kLeft - 1), "║");
    // Display box.
    EXPECT_EQ(ScreenText(t.Text(2, kLeft + 6, 28)), "╔" + Repeated("═", 26) + "╗");
    EXPECT_EQ(ScreenText(t.Text(5, kLeft + 6, 28)), "║" + std::string(26, ' ') + "║");
    EXPECT_EQ(ScreenText(t.Text(9, kLeft + 6, 28)), "╚" + Repeated("═", 26) + "╝");
    EXPECT_EQ(t.Attr(2, kLeft + 6), MakeAttr(7, 0));
    // Function keys: labels bright white, boxes white.
    EXPECT_EQ(ScreenText(t.Text(10, kLeft + 2, 35)), "┌────┐  ┌────┐  ┌──────┐  ┌───────┐");
    EXPECT_EQ(ScreenText(t.Text(11, kLeft + 2, 35)), "│P(π)│  │R(√)│  │S(+/-)│  │N(RND#)│");
    EXPECT_EQ(ScreenText(t.Text(12, kLeft + 2, 35)), "└────┘  └────┘  └──────┘  └───────┘");
    EXPECT_EQ(t.Attr(11, kLeft + 2), MakeAttr(7, 0));
    EXPECT_EQ(t.Attr(11, kLeft + 3), MakeAttr(15, 0));
    // Keypad: four rows of five keys.
    EXPECT_EQ(ScreenText(t.Text(13, kLeft + 3, 33)), "┌───┐  ┌───┐  ┌───┐  ┌───┐  ┌───┐");
    EXPECT_EQ(ScreenText(t.Text(24, kLeft + 3, 33)), "└───┘  └───┘  └───┘  └───┘  └───┘");
    const char* rows[] = {"│ 7 │  │ 8 │  │ 9 │  │ ! │  │ C │",
                          "│ 4 │  │ 5 │  │ 6 │  │ X │  │ / │",
                          "│ 1 │  │ 2 │  │ 3 │  │ + │  │ - │",
                          "│ 0 │  │ . │  │ ^ │  │ = │  │ M │"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ScreenText(t.Text(14 + 3 * i, kLeft + 3, 33)), rows[i]) << i;
    EXPECT_EQ(t.Attr(23, kLeft + 5), MakeAttr(15, 0));
    // An empty tape and the entry "0" in light green.
    for (int r = 2; r <= 6; ++r) EXPECT_EQ(DisplayRow(s, r), std::string(26, ' ')) << r;
    EXPECT_EQ(DisplayRow(s, 7), Right("0"));
    EXPECT_EQ(t.Attr(8, kDisplayCol + 25), MakeAttr(10, 0));
  });
  s.term.Type("5+3=").Then([&] {
    EXPECT_EQ(DisplayRow(s, 5), Right("5")) << s.term.Dump();
    EXPECT_EQ(DisplayRow(s, 6), Right("8"));
    EXPECT_EQ(DisplayRow(s, 7), Right("0"));
    EXPECT_EQ(s.term.Attr(7, kDisplayCol + 25), MakeAttr(10, 0));
  });
  s.term.Type("4r").Then([&] {
    EXPECT_EQ(DisplayRow(s, 4), Right("5"));
    EXPECT_EQ(DisplayRow(s, 5), Right("8"));
    EXPECT_EQ(DisplayRow(s, 6), Right("2"));
    EXPECT_EQ(DisplayRow(s, 7), Right("2"));
  });
  s.term.Type("m").Then([&] {
    EXPECT_EQ(ScreenText(s.term.Text(2, kLeft + 2, 3)), "┌─┐");
    EXPECT_EQ(ScreenText(s.term.Text(3, kLeft + 2, 3)), "│M│");
    EXPECT_EQ(ScreenText(s.term.Text(4, kLeft + 2, 3)), "└─┘");
    EXPECT_EQ(s.term.Attr(3, kLeft + 3), MakeAttr(10, 0));
  });
  s.term.Type("/.=").Then([&] {
    EXPECT_EQ(DisplayRow(s, 5), Right("2"));
    EXPECT_EQ(DisplayRow(s, 6), Right(kErr));
    EXPECT_EQ(DisplayRow(s, 7), Right("0"));
    EXPECT_EQ(ScreenText(s.term.Text(3, kLeft + 2, 3)), "│M│");  // the error keeps the memory
  });
  s.term.Type("CC").Then([&] {
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(s.term.Text(r, kLeft + 2, 3), "   ") << r;
    EXPECT_EQ(DisplayRow(s, 6), Right(kErr));
  });
  s.term.Press(keys::Esc).Then([&] {
    EXPECT_EQ(s.term.Row(2), header) << s.term.Dump();
    EXPECT_EQ(s.term.Text(4, 2, 9), "Ann Smith");
    EXPECT_TRUE(s.app->win.Hidden(1));
    EXPECT_FALSE(s.term.Contains(kErr));
  });
  s.term.Ext(keys::kDown);  // the command loop has the keys again
  EXPECT_EQ(s.Run("/N"), -1);
  EXPECT_TRUE(s.term.ScriptEmpty());
  EXPECT_EQ(s.app->directory.selection, 1);  // one entry: Down wraps to it
}

TEST_F(CalculatorScreen, TapeStaysOffScreenOnTheNextVisitUntilItMoves) {
  s.term.Type("C7*6=").Press(keys::Esc).Type("c").Then([&] {
    for (int r = 2; r <= 6; ++r) EXPECT_EQ(DisplayRow(s, r), std::string(26, ' ')) << s.term.Dump();
    EXPECT_EQ(DisplayRow(s, 7), Right("0"));
  });
  s.term.Type("=").Then([&] {  // no operator in this visit: nothing happens
    EXPECT_EQ(DisplayRow(s, 6), std::string(26, ' '));
  });
  s.term.Type("2+").Then([&] {
    EXPECT_EQ(DisplayRow(s, 4), Right("7"));
    EXPECT_EQ(DisplayRow(s, 5), Right("42"));
    EXPECT_EQ(DisplayRow(s, 6), Right("2"));
    EXPECT_EQ(DisplayRow(s, 7), Right("0"));
  });
  s.term.Type("CCC").Then([&] {
    for (int r = 2; r <= 7; ++r) EXPECT_EQ(DisplayRow(s, r), r < 7 ? std::string(26, ' ') : Right("0"));
    EXPECT_EQ(s.app->calculatorTape, calc::Tape{});
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST_F(CalculatorScreen, ArrowsDragAlongTheTopRowOnlyAndF1IsNoHelp) {
  WriteFileBytes("README.DOC", "help\n");
  s.term.Type("c");
  for (int i = 0; i < 45; ++i) s.term.Ext(keys::kLeft);
  s.term.Ext(keys::kDown).Ext(keys::kF1).Ext(keys::kF10).Then([&] {
    // Stopped at screen column 2 (frame in column 1) and still on row 2.
    EXPECT_EQ(GlyphAt(s.term, 1, 1), "╔") << s.term.Dump();
    EXPECT_EQ(ScreenText(s.term.Text(2, 2 + 6, 28)), "╔" + Repeated("═", 26) + "╗");
    EXPECT_EQ(DisplayRow(s, 7, 2), Right("0"));
  });
  s.term.Ext(keys::kRight).Ext(keys::kUp).Type("9").Then([&] {
    EXPECT_EQ(DisplayRow(s, 7, 3), Right("9"));
    EXPECT_EQ(s.app->popups.Column(), 3);
    EXPECT_EQ(s.app->popups.Row(), 2);
  });
  for (int i = 0; i < 45; ++i) s.term.Ext(keys::kRight);
  s.term.Then([&] { EXPECT_EQ(s.app->popups.Column(), 41); });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
  EXPECT_TRUE(s.process.runs.empty());
}

}  // namespace
