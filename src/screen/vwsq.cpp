/*
 * Refuses buffers above 65504 bytes, at two bytes a cell, with error -1; otherwise passes on the
 * layer's own code, 0 when done.
 */
#include "screen/vwsq.h"

void ScreenOpen(WindowLayer& win, int rows, int cols, int& error) {
  if (rows * cols * 2 > 65504) {
    error = -1;
    return;
  }
  error = win.WinInit(rows, cols);
}

void WindowOpen(WindowLayer& win, int bufRows, int bufCols, int top, int left, int bottom,
                int right, int& w, int& error) {
  if (bufRows * bufCols * 2 > 65504) {
    error = -1;
    return;
  }
  error = win.WinCreate(bufRows, bufCols, top, left, bottom, right, w);
}
