/*
 * Compares expected texts and their colours with the fake screen, shifted by the window's offset.
 */
#include "support/coloured_text.h"

#include <gtest/gtest.h>

#include "screen/windows.h"
#include "support/screen_text.h"

void ExpectColouredTexts(const FakeTerminal& t, const std::vector<ColouredText>& texts, int rowOffset,
                         int colOffset, const char* where) {
  for (const ColouredText& p : texts) {
    const int r = p.row + rowOffset, c = p.col + colOffset;
    // Counts screen cells, not UTF-8 bytes: "═" takes three bytes in `text` but one cell.
    const int width = static_cast<int>(Cp437(p.text).size());
    EXPECT_EQ(ScreenText(t.Text(r, c, width)), p.text)
        << where << " at " << p.row << "," << p.col << "\n" << t.Dump();
    for (int i = 0; i < width; ++i)
      EXPECT_EQ(t.Attr(r, c + i), MakeAttr(p.fg, p.bg)) << where << " [" << p.text << "] cell " << i;
  }
}
