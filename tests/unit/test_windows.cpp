#include <gtest/gtest.h>

#include <string_view>

#include "screen/windows.h"
#include "support/fakes.h"
#include "support/screen_text.h"

namespace {

class WindowsTest : public ::testing::Test {
 protected:
  FakeClock clock;
  FakeTerminal term{clock};
  WindowLayer win{&term};
  void SetUp() override { ASSERT_EQ(win.WinInit(50, 80), 0); }
  int Create(int rows, int cols, int top, int left, int bottom, int right) {
    int w = -1;
    EXPECT_EQ(win.WinCreate(rows, cols, top, left, bottom, right, w), 0);
    return w;
  }
  std::string BufRow(int w, int row, int from, int len) {
    std::string s;
    for (int c = from; c < from + len; ++c) s += static_cast<char>(win.BufferCell(w, row, c).ch);
    return s;
  }
  // A 2 x 6 view at (row, col) showing "hello" in a double frame, with a title and a colour-only
  // shadow (character 255), over a background of white on blue.
  int FramedHello(int row, int col, std::string_view title) {
    win.WinSetColor(0, 7, 1);
    win.WinClear(0);
    const int w = Create(25, 80, 1, 1, 24, 79);
    win.WinSetViewSize(w, 2, 6);
    win.WinMove(w, row, col);
    win.WinSetColor(w, 15, 0);
    win.WinClear(w);
    win.WinPrint(w, "hello");
    win.WinSetFrame(w, 2, 14, 0);
    win.WinSetShadow(w, "\xFF", 8, 0);
    win.WinSetTitle(w, title, 12, 0);
    win.WinRefresh();
    return w;
  }
};

TEST_F(WindowsTest, CreateTakesLowestFreeNumbersAndRejectsBadArguments) {
  EXPECT_EQ(Create(25, 80, 1, 1, 24, 79), 1);
  EXPECT_EQ(Create(5, 5, 1, 1, 5, 5), 2);
  int w = -1;
  EXPECT_EQ(win.WinCreate(0, 80, 1, 1, 5, 5, w), 2);
  EXPECT_EQ(win.WinCreate(5, 5, 5, 1, 4, 5, w), 2);
  EXPECT_EQ(win.WinCreate(255, 255, 1, 1, 5, 5, w), 4);
  for (int i = 3; i <= 15; ++i) EXPECT_EQ(Create(1, 1, 1, 1, 1, 1), i);
  EXPECT_EQ(win.WinCreate(1, 1, 1, 1, 1, 1, w), 1);
  // A screen over the 64 KB a buffer may take is refused.
  EXPECT_NE(win.WinInit(200, 200), 0);
}

TEST_F(WindowsTest, ScrollFlagDecidesWhatHappensAtTheLastCell) {
  const int w = Create(3, 4, 10, 10, 12, 13);
  win.WinLocate(w, 1, 1);
  win.WinPrint(w, "abcdefghijkl");  // fills all three rows; the last char scrolls
  int r = 0, c = 0;
  win.WinGetCursor(w, r, c);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(BufRow(w, 1, 1, 4), "efgh");
  EXPECT_EQ(BufRow(w, 3, 1, 4), "    ");

  win.WinClear(w);
  win.WinSetScroll(w, false);
  win.WinLocate(w, 1, 1);
  win.WinPrint(w, "abcdefghijklX");
  EXPECT_EQ(BufRow(w, 1, 1, 4), "abcd");
  EXPECT_EQ(BufRow(w, 3, 1, 4), "Xjkl");
}

TEST_F(WindowsTest, ControlCharacters) {
  const int w = Create(5, 20, 2, 2, 6, 21);
  struct Case {
    const char* text;
    int row, col;  // cursor afterwards, 1-based
  } cases[] = {
      {"\t", 1, 9},       {"1234567\t", 1, 9}, {"ab\ncd", 2, 5}, {"abc\rX", 1, 2},
      {"ab\b\bX", 1, 2},  {"\x07", 1, 1},      {"\x0B", 1, 1},
  };
  for (const Case& t : cases) {
    win.WinClear(w);
    win.WinLocate(w, 1, 1);
    win.WinPrint(w, t.text);
    int r = 0, c = 0;
    win.WinGetCursor(w, r, c);
    EXPECT_EQ(r, t.row) << t.text;
    EXPECT_EQ(c, t.col) << t.text;
  }
  EXPECT_EQ(term.bellCount, 1);
  // A tab at the last column only starts a new line.
  win.WinLocate(w, 1, 20);
  win.WinPrint(w, "\t");
  int r = 0, c = 0;
  win.WinGetCursor(w, r, c);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(c, 1);
  // Form feed clears and keeps the cursor; codes 0-6 are stored.
  win.WinLocate(w, 3, 3);
  win.WinPrint(w, std::string("\x01\x0C", 2));
  win.WinGetCursor(w, r, c);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(c, 4);
  EXPECT_EQ(win.BufferCell(w, 3, 3).ch, ' ');
}

TEST_F(WindowsTest, LocateMoveAndOriginValidation) {
  const int w = Create(25, 80, 1, 1, 24, 79);
  win.WinSetViewSize(w, 12, 59);
  win.WinLocate(w, 5, 7);
  win.WinLocate(w, 6, 0);  // valid row, invalid column: row moves only
  int r = 0, c = 0;
  win.WinGetCursor(w, r, c);
  EXPECT_EQ(r, 6);
  EXPECT_EQ(c, 7);
  win.WinLocate(w, 26, 1);  // invalid row: nothing
  win.WinGetCursor(w, r, c);
  EXPECT_EQ(r, 6);
  win.WinMove(w, 39, 1);
  win.WinGetPosition(w, r, c);
  EXPECT_EQ(r, 39);
  win.WinMove(w, 40, 1);
  win.WinGetPosition(w, r, c);
  EXPECT_EQ(r, 39);
  win.WinSetViewSize(w, 24, 79);
  win.WinMove(w, 27, 1);
  win.WinGetPosition(w, r, c);
  EXPECT_EQ(r, 27);
  win.WinMove(w, 28, 1);
  win.WinGetPosition(w, r, c);
  EXPECT_EQ(r, 27);
  win.WinMove(0, 5, 5);  // window 0 never moves
  win.WinGetPosition(0, r, c);
  EXPECT_EQ(r, 1);
}

TEST_F(WindowsTest, OriginTestsTheRowFirstThenTheColumn) {
  const int w = Create(25, 80, 1, 1, 24, 79);
  win.WinSetViewSize(w, 12, 59);  // room to scroll: 13 rows, 21 columns
  struct Case {
    int row, col;
    int wantRow, wantCol;  // scroll position afterwards, starting from (1, 1)
  } cases[] = {
      {14, 22, 14, 22},  // both at their limits
      {15, 5, 1, 1},     // row past its limit: nothing changes
      {3, 23, 3, 1},     // row set, column past its limit kept
      {0, 5, 1, 1},      // not a coordinate
      {2, 0, 2, 1},
  };
  for (const Case& c : cases) {
    win.WinSetOrigin(w, 1, 1);
    win.WinSetOrigin(w, c.row, c.col);
    int r = 0, col = 0;
    win.WinGetOrigin(w, r, col);
    EXPECT_EQ(r, c.wantRow) << c.row << "," << c.col;
    EXPECT_EQ(col, c.wantCol) << c.row << "," << c.col;
  }
}

TEST_F(WindowsTest, ComposeDrawsFrameShadowAndTitle) {
  const int w = FramedHello(3, 5, "TITLE-TOO-LONG");
  EXPECT_EQ(ScreenText(term.Text(2, 4, 8)), "╔═TITL═╗");  // from the view's second column
  EXPECT_EQ(ScreenText(term.Text(3, 4, 8)), "║hello ║");
  EXPECT_EQ(ScreenText(term.Text(5, 4, 8)), "╚══════╝");
  EXPECT_EQ(term.Attr(2, 6), MakeAttr(12, 0));
  EXPECT_EQ(term.Attr(2, 4), MakeAttr(14, 0));
  // Colour-only shadow: column two right of the view, and the row below the frame.
  EXPECT_EQ(term.Attr(3, 12), MakeAttr(8, 0));
  EXPECT_EQ(term.Char(3, 12), ' ');
  EXPECT_EQ(term.Attr(6, 5), MakeAttr(8, 0));
  EXPECT_EQ(term.Attr(6, 12), MakeAttr(8, 0));
  EXPECT_EQ(term.Attr(6, 4), MakeAttr(7, 1));
  EXPECT_EQ(term.Attr(2, 12), MakeAttr(7, 1));
  // A view starting in row 1 gets neither frame nor title.
  win.WinMove(w, 1, 5);
  win.WinSetColor(0, 7, 1);
  win.WinClear(0);
  win.WinRefresh();
  EXPECT_EQ(term.Text(1, 4, 8), " hello  ");
  // Hidden windows are skipped.
  win.WinHide(w);
  win.WinRefresh();
  EXPECT_EQ(term.Text(1, 5, 5), "     ");
}

TEST_F(WindowsTest, ViewInColumnOneHasNoFrameOrShadowButItsTitle) {
  FramedHello(5, 1, "TI");
  EXPECT_EQ(term.Text(4, 1, 8), " TI     ");  // title from the view's second column
  EXPECT_EQ(term.Attr(4, 2), MakeAttr(12, 0));
  EXPECT_EQ(term.Text(5, 1, 8), "hello   ");  // no right edge after the view
  EXPECT_EQ(term.Text(7, 1, 8), "        ");  // no bottom edge
  EXPECT_EQ(term.Attr(8, 3), MakeAttr(7, 1));  // no shadow
  EXPECT_EQ(term.Attr(5, 8), MakeAttr(7, 1));
}

TEST_F(WindowsTest, FrameStyleAboveNineKeepsTheStyleButTakesTheColour) {
  const int w = Create(25, 80, 1, 1, 24, 79);
  win.WinSetColor(0, 7, 0);
  win.WinClear(0);
  win.WinSetViewSize(w, 1, 4);
  win.WinMove(w, 3, 3);
  win.WinSetFrame(w, 1, 14, 0);
  win.WinSetFrame(w, 10, 12, 0);
  win.WinRefresh();
  EXPECT_EQ(ScreenText(term.Text(2, 2, 6)), "┌────┐");
  EXPECT_EQ(term.Attr(2, 2), MakeAttr(12, 0));
  win.WinSetFrame(w, 0, 14, 0);  // style 0 removes it
  win.WinRefresh();
  EXPECT_EQ(term.Text(2, 2, 6), "      ");
}

TEST_F(WindowsTest, TitleIsCutTo70AndToTheView) {
  const int w = Create(25, 80, 1, 1, 24, 79);
  win.WinSetTitle(w, std::string(80, 'T'), 15, 0);
  win.WinSetViewSize(w, 1, 75);
  win.WinMove(w, 3, 3);
  win.WinRefresh();
  EXPECT_EQ(term.Text(2, 4, 71), std::string(70, 'T') + " ");
  win.WinSetViewSize(w, 1, 10);
  win.WinSetColor(0, 7, 0);
  win.WinClear(0);
  win.WinRefresh();
  EXPECT_EQ(term.Text(2, 4, 9), std::string(8, 'T') + " ");
}

TEST_F(WindowsTest, AttributeBytesInColourAndMonochrome) {
  EXPECT_EQ(MakeAttr(31, 0), 0x8F);  // the blink bit over bright white
  EXPECT_EQ(MakeAttr(1, 9), 0x91);
  win.WinSetMono(true);
  struct Case {
    int fg, bg;
    std::uint8_t expected;
  } cases[] = {{7, 1, 7}, {1, 7, 112}, {4, 4, 0}, {15, 0, 15}, {0, 7, 112}, {30, 1, 7 | 128 | 8}};
  for (const Case& c : cases) EXPECT_EQ(win.MapAttr(MakeAttr(c.fg, c.bg)), c.expected) << c.fg << "," << c.bg;
  win.WinSetColor(0, 7, 1);
  win.WinLocate(0, 1, 1);
  win.WinPrint(0, "x");
  EXPECT_EQ(win.BufferCell(0, 1, 1).attr, 7);
}

TEST_F(WindowsTest, HardwareCursorFollowsTopmostWindow) {
  const int w = Create(25, 80, 1, 1, 24, 79);
  win.WinSetViewSize(w, 1, 10);
  win.WinMove(w, 5, 20);
  win.WinLocate(w, 1, 4);
  win.WinRefresh();
  EXPECT_EQ(term.cursorSize, 0);  // size 0 hides it
  win.WinSetCursorSize(w, 20);
  EXPECT_EQ(win.WinGetCursorSize(w), win.CellHeight());
  win.WinRefresh();
  EXPECT_EQ(term.cursorRow, 5);
  EXPECT_EQ(term.cursorCol, 23);
  win.WinLocate(w, 1, 15);  // outside the view
  win.WinRefresh();
  EXPECT_EQ(term.cursorSize, 0);
}

}  // namespace

// What a terminal one row short leaves out: the directory screen's last key-help row, unless a
// pop-up's text or frame reaches it (then the top row, which only ever holds frames and titles).
TEST_F(WindowsTest, TheSpareRowIsTheOneAPopUpDoesNotNeed) {
  Create(25, 80, 1, 1, 24, 79);  // window 1, the pop-up
  struct Case {
    const char* what;
    int row, height, frame, shadow;
    bool hidden;
    int spare;
  } cases[] = {
      {"the directory screen alone", 2, 23, 0, 0, true, 24},
      {"a full-height accessory, rows 2-24", 2, 23, 0, 0, false, 1},
      {"its frame alone on row 24", 21, 3, 2, 0, false, 1},
      {"a dialog at row 8", 8, 1, 2, 1, false, 24},
      {"a frameless window ending at row 23", 21, 3, 0, 0, false, 24},
      {"only the shadow on row 24", 21, 2, 2, 1, false, 24},
      {"parked below the screen", 27, 12, 2, 0, false, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    win.WinSetViewSize(1, c.height, 40);
    win.WinMove(1, c.row, 10);
    win.WinSetFrame(1, c.frame, kWhite, kBlack);
    win.WinSetShadow(1, c.shadow ? "\xFF" : "", kGray, kBlack);
    if (c.hidden) win.WinHide(1); else win.WinShow(1);
    EXPECT_EQ(win.SpareRow(), c.spare);
  }
}
