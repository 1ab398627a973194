/*
 * Tests the quick memo twice over: first MemoPad alone, as text and cursor arithmetic, then the
 * window around it with its keys, colours, moving and printing. The pad has four rows of 39 cells,
 * but the last cell takes no text, so it holds 155 characters and the cursor runs from 0 to 155.
 * The window tests queue keys and checks on a Scenario and play them with Run. Their screen
 * positions are relative to kTop and kLeft until the window is moved.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "directory/quick_memo.h"
#include "screen/text.h"
#include "screen/windows.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace {

// Neighbouring letters always differ, so text shifted by a single cell is noticed.
std::string Letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// The cursor is left behind the typed text, so tests that need it at the start call Home first.
MemoPad Typed(const std::string& text, bool insert = false) {
  MemoPad pad;
  pad.insertMode = insert;
  for (char c : text) pad.Type(std::string(1, c));
  return pad;
}

TEST(MemoPad, TypingStopsAtTheLastCellAndInsertPushesTextOut) {
  // Five of the 160 letters find no room and are dropped, without overwriting the last cell.
  MemoPad full = Typed(Letters(160));
  EXPECT_EQ(full.Text(), Letters(155));
  EXPECT_EQ(full.Cursor(), 155);

  MemoPad pad = Typed(Letters(155));
  pad.Home();
  pad.insertMode = true;
  pad.Type("#");
  EXPECT_EQ(pad.Text(), std::string("#").append(Letters(154)));
  EXPECT_EQ(pad.Cursor(), 1);

  // An extended key is two characters: overwrite puts both in place of one.
  MemoPad ext = Typed("abc");
  ext.Home();
  // The scan code of F5 is 63, the character '?'. The zero and the '?' replace the "a" and push
  // "bc" one cell to the right, yet the cursor advances by one and the text stays 155 long.
  ext.Type(std::string{'\0', static_cast<char>(keys::kF5)});
  EXPECT_EQ(ext.Text().substr(0, 4), std::string("\0?bc", 4));
  EXPECT_EQ(ext.Cursor(), 1);
  EXPECT_EQ(ext.Text().size(), 155u);
}

TEST(MemoPad, CursorMovesAndTheirLimits) {
  enum Op { Left, Right, Up, Down, Enter, Home, End };
  // Rows start at 0, 39, 78 and 117, and Up and Down move by 39: from 116 Down reaches 155, while
  // 117 is already on the last row and stays. Enter goes to the start of the next row, so 77
  // becomes 78. End goes behind the last non-blank, so "a  b  " gives 4.
  const struct {
    const char* what;
    std::string text;
    int from;  // cursor position reached with Right presses from 0
    Op op;
    int to;
  } cases[] = {
      {"Left at 0", "", 0, Left, 0},
      {"Right at 155", "", 155, Right, 155},
      {"Up on row 1", "", 38, Up, 38},
      {"Up from row 2", "", 39, Up, 0},
      {"Down on row 4", "", 117, Down, 117},
      {"Down from row 3", "", 116, Down, 155},
      {"Enter from row 1", "", 5, Enter, 39},
      {"Enter from row 2", "", 77, Enter, 78},
      {"Enter from row 3", "", 80, Enter, 117},
      {"Enter on row 4 stays on row 4", "", 150, Enter, 117},
      {"Home", "", 100, Home, 0},
      {"End on a blank memo", "", 50, End, 0},
      {"End after three letters", "abc", 0, End, 3},
      {"End skips trailing blanks only", "a  b  ", 0, End, 4},
      {"End on a full memo", Letters(155), 0, End, 155},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoPad pad = Typed(c.text);
    pad.Home();
    for (int i = 0; i < c.from; ++i) pad.Right();
    // Stops the case here if Right did not reach the start position, so that the tested move is
    // not blamed.
    ASSERT_EQ(pad.Cursor(), c.from);
    switch (c.op) {
      case Left: pad.Left(); break;
      case Right: pad.Right(); break;
      case Up: pad.Up(); break;
      case Down: pad.Down(); break;
      case Enter: pad.NextRow(); break;
      case Home: pad.Home(); break;
      case End: pad.End(); break;
    }
    EXPECT_EQ(pad.Cursor(), c.to);
  }
}

TEST(MemoPad, BackspaceAndDeleteCloseUp) {
  MemoPad pad = Typed("abcdef");
  pad.Backspace();  // cursor 6 -> 5, "f" goes
  EXPECT_EQ(pad.Text().substr(0, 6), "abcde ");
  pad.Home();
  pad.Backspace();  // nothing at 0
  pad.Delete();
  EXPECT_EQ(pad.Text().substr(0, 6), "bcde  ");
  EXPECT_EQ(pad.Text().size(), 155u);
  // Right also crosses blank cells, so 155 presses from 0 reach the position past the text.
  for (int i = 0; i < 155; ++i) pad.Right();
  pad.Delete();  // the cell past the text holds nothing
  EXPECT_EQ(pad.Text().substr(0, 6), "bcde  ");
}

TEST(MemoPad, PrintBytesAreFourRowsAndAnEmptyLine) {
  const MemoPad pad = Typed(Letters(155));
  const std::string t = Letters(155);
  // The fourth row has 38 characters and is filled up with a blank to 39. The second carriage
  // return at the end makes the empty line.
  EXPECT_EQ(pad.PrintBytes(), t.substr(0, 39) + "\r" + t.substr(39, 39) + "\r" + t.substr(78, 39) +
                                  "\r" + t.substr(117) + " \r\r");
}

// Screen positions of the memo at its opening place: window rows 1-6 are screen rows 7-12,
// window columns 1-39 are screen columns 20-58.
constexpr int kTop = 7, kLeft = 20;

TEST(QuickMemo, OpensEmptyWithItsKeyLine) {
  Scenario s;
  s.Directory({Entry("Ann")});
  s.PassTitle().Type("q").Then([&] {
    const FakeTerminal& t = s.term;
    EXPECT_EQ(GlyphAt(t, kTop - 1, kLeft - 1), "╔") << t.Dump();
    EXPECT_EQ(t.Attr(kTop - 1, kLeft - 1), MakeAttr(14, 0));
    for (int r = 0; r < 4; ++r) EXPECT_EQ(t.Text(kTop + r, kLeft, 39), std::string(39, ' '));
    EXPECT_EQ(ScreenText(t.Text(kTop + 4, kLeft, 39)), Repeated("─", 39));
    EXPECT_EQ(t.Attr(kTop + 4, kLeft), MakeAttr(14, 0));
    // The key names and their descriptions have different colours: "F10" fills columns 0 to 2,
    // "-Print" begins at 3, and "Esc" begins at 11.
    EXPECT_EQ(t.Text(kTop + 5, kLeft, 39), "F10-Print  Esc-Exit  Tab-Crsor  Ins-Off");
    EXPECT_EQ(t.Attr(kTop + 5, kLeft), MakeAttr(11, 0));
    EXPECT_EQ(t.Attr(kTop + 5, kLeft + 3), MakeAttr(15, 0));
    EXPECT_EQ(t.Attr(kTop + 5, kLeft + 11), MakeAttr(11, 0));
    EXPECT_EQ(t.Attr(kTop, kLeft), MakeAttr(1, 15));  // the cursor cell before any key
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(QuickMemo, TypingFillsRowsAndTheCursorCellIsShown) {
  Scenario s;
  s.Directory({Entry("Ann")});
  const std::string text = Letters(160);
  s.PassTitle().Type("q").Type(text).Then([&] {
    const FakeTerminal& t = s.term;
    EXPECT_EQ(t.Text(kTop, kLeft, 39), text.substr(0, 39));
    // The last row shows 38 letters and the cell that takes no text, which is where the cursor
    // rests: 117 + 38 = 155.
    EXPECT_EQ(t.Text(kTop + 3, kLeft, 39), text.substr(117, 38) + " ");
    EXPECT_EQ(t.Attr(kTop + 3, kLeft + 38), MakeAttr(0, 7));  // the cursor stopped at cell 155
    EXPECT_EQ(t.Attr(kTop + 3, kLeft), MakeAttr(11, 0));
  });
  s.term.Ext(keys::kHome).Ext(keys::kIns).Type("#").Then([&] {
    // The blank after "-On" covers the last letter of "-Off".
    EXPECT_EQ(s.term.Text(kTop + 5, kLeft + 35, 4), "-On ");
    EXPECT_EQ(s.term.Text(kTop, kLeft, 3), "#ab");
    // Inserting one character shifts everything along, so cell 154 now shows letter 153 and the
    // former last letter is gone.
    EXPECT_EQ(s.term.Text(kTop + 3, kLeft + 37, 2), text.substr(153, 1) + " ");  // one pushed out
    EXPECT_EQ(s.term.Attr(kTop, kLeft + 1), MakeAttr(0, 7));
  });
  s.term.Type("\x0c").Type("\x07").Then([&] {
    // Control characters are typed, shown as blanks, and do not clear or ring.
    EXPECT_EQ(s.term.Text(kTop, kLeft, 4), "#  a");
    EXPECT_EQ(ScreenText(s.term.Text(kTop + 4, kLeft, 3)), "───");
    EXPECT_EQ(s.term.bellCount, 0);
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(QuickMemo, MoveModeDragsTheWindowButEditingKeysStillEdit) {
  Scenario s;
  s.Directory({Entry("Ann")});
  s.PassTitle().Type("q").Type("hello").Press(keys::Tab).Then([&] {
    EXPECT_EQ(s.term.Text(kTop + 5, kLeft + 21, 10), "Tab-Move  ");
  });
  for (int i = 0; i < 30; ++i) s.term.Ext(keys::kRight);
  s.term.Ext(keys::kUp).Then([&] {
    // The window starts at column 20 and stops after 20 of the 30 steps. At column 40 its 39 cells
    // end at 78, with the frame beside them at 79.
    EXPECT_EQ(s.app->popups.Column(), 40);
    EXPECT_EQ(s.app->popups.Row(), 6);
    EXPECT_EQ(s.term.Text(6, 40, 5), "hello") << s.term.Dump();
  });
  // Home, Del and End act on the text in move mode too: "hello" loses its "h" and gets a "!" at
  // the end.
  s.term.Ext(keys::kHome).Ext(keys::kDel).Ext(keys::kEnd).Type("!").Then([&] {
    EXPECT_EQ(s.term.Text(6, 40, 6), "ello! ");
  });
  for (int i = 0; i < 30; ++i) s.term.Ext(keys::kDown);
  // At row 18 the six window rows end at 23, which is where the key line is read further down.
  s.term.Then([&] { EXPECT_EQ(s.app->popups.Row(), 18); });
  // After the second Tab, Left steps back onto the "!" and the "?" overwrites it.
  s.term.Press(keys::Tab).Ext(keys::kLeft).Type("?").Then([&] {
    EXPECT_EQ(s.term.Text(s.app->popups.Row(), 40, 6), "ello? ");  // the cursor moved, not the window
    EXPECT_EQ(s.app->popups.Column(), 40);
    EXPECT_EQ(s.term.Text(23, 64, 6), "-Crsor");
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(QuickMemo, F10PrintsTheRowsAndEscDiscardsTheMemo) {
  Scenario s;
  s.Directory({Entry("Ann")});
  s.PassTitle().Type("q").Type("Call Bob").Press(keys::Enter).Type("re: \x0cplans").Ext(keys::kF10);
  s.term.Press(keys::Esc).Then([&] { EXPECT_TRUE(s.app->win.Hidden(1)); });
  s.term.Type("Q").Then([&] {
    EXPECT_EQ(s.term.Text(kTop, kLeft, 39), std::string(39, ' '));
    EXPECT_EQ(s.term.Text(kTop + 1, kLeft, 39), std::string(39, ' '));
  });
  s.term.Ext(keys::kF10);
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
  // The text must not be longer than 39 characters, because the unsigned subtraction would wrap
  // round. The printer receives a line feed after each carriage return, as in the directory
  // listing.
  auto row = [](const std::string& t) { return t + std::string(39 - t.size(), ' ') + "\r\n"; };
  const std::string blankMemo = row("") + row("") + row("") + row("") + "\r\n";
  // The form feed goes to the printer unchanged, although the screen shows a blank for it. The
  // second memo is blank because Esc discarded the first.
  EXPECT_EQ(s.printer.output,
            row("Call Bob") + row("re: \x0cplans") + row("") + row("") + "\r\n" + blankMemo);
  EXPECT_EQ(s.printer.finishes, 2);
}

TEST(QuickMemo, PrinterNotReadyShowsForTwoSecondsAndKeepsTheMemo) {
  Scenario s;
  s.Directory({Entry("Ann")});
  WriteFileBytes("README.DOC", "help\n");
  s.printer.failing = true;
  bool shown = false;
  s.clock.onSleep = [&](int ms) {
    // Other pauses are ignored; the notice replaces the key line for just these two seconds and is
    // gone again when the next step runs.
    if (ms != 2000) return;
    shown = true;
    EXPECT_EQ(s.term.Text(kTop + 5, kLeft, 39), " The Printer Is Not Ready!  Try Again. ");
    EXPECT_EQ(s.term.Attr(kTop + 5, kLeft + 1), MakeAttr(12, 0));
  };
  s.PassTitle().Type("q").Type("note").Ext(keys::kF10).Then([&] {
    EXPECT_TRUE(shown);
    EXPECT_EQ(s.term.Text(kTop + 5, kLeft, 39), "F10-Print  Esc-Exit  Tab-Crsor  Ins-Off");
    EXPECT_EQ(s.term.Text(kTop, kLeft, 5), "note ");
    s.printer.failing = false;
  });
  // The memo has to survive both the failed print and the help called by F1, so the second F10
  // prints it in full.
  s.term.Ext(keys::kF1).Ext(keys::kF10);
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
  EXPECT_EQ(s.printer.output.substr(0, 6), "note  ");
  ASSERT_EQ(s.process.runs.size(), 1u);
  EXPECT_EQ(s.process.runs[0][1], "+/Q - Quick");
}

}  // namespace
