// Window-layer rules not covered elsewhere: scroll position checks, a view in column 1, frame
// style limits.
#include <gtest/gtest.h>

#include "screen/windows.h"
#include "support/fakes.h"

namespace {

class ReviewWindows : public ::testing::Test {
 protected:
  FakeClock clock;
  FakeTerminal term{clock};
  WindowLayer win{&term};
  int w = -1;
  void SetUp() override {
    ASSERT_EQ(win.WinInit(50, 80), 0);
    ASSERT_EQ(win.WinCreate(25, 80, 1, 1, 24, 79, w), 0);
    win.WinSetViewSize(w, 12, 59);  // room to scroll: 13 rows, 21 columns
  }
};

TEST_F(ReviewWindows, OriginTestsTheRowFirstThenTheColumn) {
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

TEST_F(ReviewWindows, ViewInColumnOneHasNoFrameOrShadowButItsTitle) {
  win.WinSetColor(0, 7, 1);
  win.WinClear(0);
  win.WinSetViewSize(w, 2, 6);
  win.WinMove(w, 5, 1);
  win.WinSetColor(w, 15, 0);
  win.WinClear(w);
  win.WinPrint(w, "hello");
  win.WinSetFrame(w, 2, 14, 0);
  win.WinSetShadow(w, "\xFF", 8, 0);
  win.WinSetTitle(w, "TI", 12, 0);
  win.WinRefresh();
  EXPECT_EQ(term.Text(4, 1, 8), " TI     ");  // title from the view's second column
  EXPECT_EQ(term.Attr(4, 2), MakeAttr(12, 0));
  EXPECT_EQ(term.Text(5, 1, 8), "hello   ");  // no right edge after the view
  EXPECT_EQ(term.Text(7, 1, 8), "        ");  // no bottom edge
  EXPECT_EQ(term.Attr(8, 3), MakeAttr(7, 1));  // no shadow
  EXPECT_EQ(term.Attr(5, 8), MakeAttr(7, 1));
}

TEST_F(ReviewWindows, FrameStyleAboveNineKeepsTheStyleButTakesTheColour) {
  win.WinSetColor(0, 7, 0);
  win.WinClear(0);
  win.WinSetViewSize(w, 1, 4);
  win.WinMove(w, 3, 3);
  win.WinSetFrame(w, 1, 14, 0);
  win.WinSetFrame(w, 10, 12, 0);
  win.WinRefresh();
  EXPECT_EQ(term.Text(2, 2, 6), "\xDA\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(term.Attr(2, 2), MakeAttr(12, 0));
  win.WinSetFrame(w, 0, 14, 0);  // style 0 removes it
  win.WinRefresh();
  EXPECT_EQ(term.Text(2, 2, 6), "      ");
}

}  // namespace
