/*
 * Drives the manual-dial keypad through scripted sessions: a test queues keys and checks on the
 * fake terminal, and Run() then plays the queue against the program. PassTitle() comes first, and
 * m at the directory opens the window. PadText() and PadAttr() turn window coordinates into screen
 * ones, while Display() and Shown() pair what stands in the number box with what should.
 * ScriptEmpty() after Run() shows that the whole script was consumed, so no queued check was left
 * out.
 */
#include <gtest/gtest.h>

#include "screen/text.h"
#include "support/coloured_text.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace {

// The keypad window stands at screen column 41, row 2: buffer (r, c) is screen (r+1, c+40). The
// text as the user reads it.
std::string PadText(const FakeTerminal& t, int row, int col, int len) {
  return ScreenText(t.Text(row + 1, col + 40, len));
}
std::uint8_t PadAttr(const FakeTerminal& t, int row, int col) { return t.Attr(row + 1, col + 40); }

// The number display's inside: 31 cells between the frame's sides.
std::string Display(const FakeTerminal& t) { return PadText(t, 2, 5, 31); }
// Right-aligned with one blank at the end, 31 cells in all: "42" gets 28 blanks before it and one
// behind. The number may have at most 30 characters, since the unsigned count of leading blanks
// would wrap below zero.
std::string Shown(const std::string& number) {
  return std::string(31 - number.size() - 1, ' ') + number + " ";
}

TEST(Keypad, Drawing) {
  Scenario s;
  s.Directory({Entry("Ann", "111")});
  s.PassTitle().Type("m").Then([&] {
    const FakeTerminal& t = s.term;
    EXPECT_EQ(GlyphAt(t, 1, 40), "╔") << t.Dump();  // the double frame, yellow
    EXPECT_EQ(t.Attr(1, 40), MakeAttr(14, 0));
    EXPECT_EQ(GlyphAt(t, 25, 80), "╝");
    EXPECT_EQ(PadText(t, 1, 4, 33), "╔" + Repeated("═", 31) + "╗");
    EXPECT_EQ(PadText(t, 2, 4, 33), "║" + std::string(31, ' ') + "║");
    EXPECT_EQ(PadText(t, 3, 4, 33), "╚" + Repeated("═", 31) + "╝");
    // Four rows of keys, each four lines high: tops at 4, 8, 12 and 16, bottoms three lines lower
    // at 7, 11, 15 and 19. The letters and the digit stand on the two lines between.
    for (int band = 0; band < 4; ++band) {
      EXPECT_EQ(PadText(t, 4 + band * 4, 8, 25), "┌─────┐  ┌─────┐  ┌─────┐") << band;
      EXPECT_EQ(PadText(t, 7 + band * 4, 8, 25), "└─────┘  └─────┘  └─────┘") << band;
    }
    EXPECT_EQ(PadText(t, 5, 8, 25), "│     │  │ ABC │  │ DEF │");
    EXPECT_EQ(PadText(t, 6, 8, 25), "│  1  │  │  2  │  │  3  │");
    EXPECT_EQ(PadText(t, 13, 8, 25), "│ PRS │  │ TUV │  │ WXY │");
    EXPECT_EQ(PadText(t, 17, 8, 25), "│     │  │ OPR │  │     │");
    EXPECT_EQ(PadText(t, 18, 8, 25), "│  *  │  │  0  │  │  #  │");
    EXPECT_EQ(PadAttr(t, 4, 8), MakeAttr(7, 0));
    EXPECT_EQ(PadAttr(t, 5, 19), MakeAttr(15, 0));
    EXPECT_EQ(PadText(t, 20, 12, 18), ", - 2 Second Delay");
    EXPECT_EQ(PadText(t, 21, 8, 26), "Del - Restart   Esc - Exit");
    EXPECT_EQ(PadText(t, 22, 7, 28), "Backspace - Erase Last Digit");
    EXPECT_EQ(PadText(t, 23, 3, 36), "Enter - Dial  Tab - Dial With Prefix");
    EXPECT_EQ(PadAttr(t, 23, 17), MakeAttr(11, 0));
    EXPECT_EQ(PadAttr(t, 23, 21), MakeAttr(15, 0));
  });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(Keypad, LegendAndDisplayInTheirColours) {
  Scenario s;
  s.Directory({Entry("Ann", "111")});
  s.PassTitle().Type("m").Type("42").Then([&] {
    // An entry is window row, column, text colour, background and text; the closing 1 and 40 are
    // the offsets PadText() adds. The typed 42 leaves one blank before the box's side at column
    // 36, so it stands in columns 33 and 34.
    ExpectColouredTexts(s.term,
                 {{1, 4, 7, 0, "╔"},
                  {2, 4, 7, 0, "║"},
                  {4, 8, 7, 0, "┌─────┐"},
                  {5, 19, 15, 0, "ABC"},
                  {6, 29, 15, 0, "3"},
                  {17, 19, 15, 0, "OPR"},
                  {2, 33, 10, 0, "42"},
                  {20, 12, 11, 0, ","},
                  {20, 14, 15, 0, "- 2 Second Delay"},
                  {21, 8, 11, 0, "Del"},
                  {21, 12, 15, 0, "- Restart"},
                  {21, 24, 11, 0, "Esc"},
                  {21, 28, 15, 0, "- Exit"},
                  {22, 7, 11, 0, "Backspace"},
                  {22, 17, 15, 0, "- Erase Last Digit"},
                  {23, 3, 11, 0, "Enter"},
                  {23, 9, 15, 0, "- Dial"},
                  {23, 17, 11, 0, "Tab"},
                  {23, 21, 15, 0, "- Dial With Prefix"}},
                 1, 40, "Keypad");
  });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(Keypad, TypingEditingAndTheLimit) {
  Scenario s;
  s.Directory({Entry("Ann", "111")});
  // The modem set-up at the start has already written to the port, so the count is taken after the
  // title and compared later: editing, dragging and closing the keypad must add no write.
  size_t setupWrites = 0;
  s.PassTitle()
      .Then([&] { setupWrites = s.serial.writes.size(); })
      .Type("m")
      .Press(keys::Enter)
      .Press(keys::Tab)  // nothing typed yet: both do nothing
      .Type("1-800-flo zq")
      .Then([&] {
        // Dashes and the space are dropped, f, l and o become 3, 5 and 6, and z and q together
        // leave a single 7.
        EXPECT_EQ(Display(s.term), Shown("18003567")) << s.term.Dump();
        EXPECT_EQ(PadAttr(s.term, 2, 34), MakeAttr(10, 0));
      })
      .Press(keys::Backspace)
      .Then([&] { EXPECT_EQ(Display(s.term), Shown("1800356")); })
      .Ext(keys::kDel)
      .Then([&] {
        // Del empties all 31 cells and leaves the frame on both sides whole. The next steps reach
        // the limit of 29 characters, where *, # and the comma are refused until Backspace makes
        // room for one.
        EXPECT_EQ(Display(s.term), std::string(31, ' '));
        EXPECT_EQ(PadText(s.term, 2, 4, 1), "║");
        EXPECT_EQ(PadText(s.term, 2, 36, 1), "║");
      })
      .Type(std::string(29, '9'))
      .Type("*#,")
      .Then([&] { EXPECT_EQ(Display(s.term), Shown(std::string(29, '9'))); })
      .Press(keys::Backspace)
      .Type("#")
      .Then([&] { EXPECT_EQ(Display(s.term), Shown(std::string(28, '9') + "#")); })
      .Ext(keys::kLeft)
      .Ext(keys::kUp)
      .Then([&] {
        EXPECT_EQ(GlyphAt(s.term, 1, 39), "╔");  // dragged one column left, never up
        EXPECT_EQ(s.serial.writes.size(), setupWrites);
      })
      .Press(keys::Esc)
      .Then([&] {
        EXPECT_TRUE(s.app->win.Hidden(1));
        EXPECT_EQ(s.serial.writes.size(), setupWrites);
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(Keypad, EnterAndTabDial) {
  struct Case {
    const char* what;
    const char* key;
    std::string prefix;
    DialMethod method;
    // What the dialer shows on its window rows 7 and 8, and what goes to the modem. A prefix takes
    // row 7 and pushes the number to row 8, and it is sent in place of ATDT or ATDP, not after it.
    std::string at7, at8, sent;
  } cases[] = {
      {"Enter ignores the prefix", "\r", "ATDP9,", DialMethod::Tone, "5551234", "", "ATDT5551234"},
      {"Tab with a prefix", "\t", "ATDP9,", DialMethod::Tone, "ATDP9,", "5551234", "ATDP9,5551234"},
      {"Tab without a prefix", "\t", "", DialMethod::Pulse, "5551234", "", "ATDP5551234"},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Directory({Entry("Ann", "111")});
    AppConfig cfg;
    cfg.dialPrefix = c.prefix;
    cfg.dialMethod = c.method;
    s.UseConfig(cfg);
    // The dialer's window: buffer (r, c) is screen (r+1, c+39).
    s.PassTitle().Type("m").Type("555-1234").Type(c.key).Then([&] {
      EXPECT_EQ(s.term.Text(5, 47, 26), "Ready to Dial: Manual Dial") << c.what << s.term.Dump();
      EXPECT_EQ(s.term.Text(8, 46, 14), (c.at7 + std::string(14, ' ')).substr(0, 14)) << c.what;
      EXPECT_EQ(s.term.Text(9, 46, 8), (c.at8 + std::string(8, ' ')).substr(0, 8)) << c.what;
      EXPECT_EQ(s.app->dial.typedNumber, "5551234");
    });
    // The keypad's key only opens the dialer in its ready state; this second Enter sends the
    // command.
    s.term.Press(keys::Enter).Then([&] {
      EXPECT_EQ(s.term.Text(7, 48, 24), "Now Dialing: Manual Dial") << c.what;
      EXPECT_EQ(s.serial.writes.back().bytes, c.sent + "\r") << c.what;
    });
    s.Run("");
    EXPECT_TRUE(s.term.ScriptEmpty()) << c.what;
  }
}

TEST(Keypad, HelpTopic) {
  Scenario s;
  s.Directory({Entry("Ann", "111")});
  WriteFileBytes("README.DOC", "help\n");
  s.PassTitle().Type("m").Type("12").Ext(keys::kF1).Then([&] {
    // Ends this step before runs[0] is read if no process was started.
    ASSERT_EQ(s.process.runs.size(), 1u);
    EXPECT_EQ(s.process.runs[0][1], "+/M - Manual");
    EXPECT_EQ(Display(s.term), Shown("12"));  // back in the keypad, number kept
  });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

}  // namespace
