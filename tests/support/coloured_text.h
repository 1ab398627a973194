#pragma once
// Texts checked on the screen cell by cell, each with its colours.
#include <string>
#include <vector>

#include "support/fakes.h"

// A text a window prints: the window's row and column, foreground on background, the text in
// UTF-8 as the user sees it.
struct ColouredText {
  int row, col, fg, bg;
  std::string text;
};

// Checks every cell of each text against the screen; the window's (row, col) is screen
// (row + rowOffset, col + colOffset). `where` names the screen in failure messages.
void ExpectColouredTexts(const FakeTerminal& t, const std::vector<ColouredText>& texts, int rowOffset,
                         int colOffset, const char* where);
