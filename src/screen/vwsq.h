#pragma once
#include "screen/windows.h"

// Set-up entries: check the 64 KB limit, then initialise the screen or create a window.
void ScreenOpen(WindowLayer& win, int rows, int cols, int& error);
void WindowOpen(WindowLayer& win, int bufRows, int bufCols, int top, int left, int bottom,
                int right, int& w, int& error);
