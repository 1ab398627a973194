/*
 * Shapes, moves and hides windows of the shared layer. Open and Place leave the Redraw to the
 * caller, who can print the text first, while SlideIn, Drag and CloseAll redraw themselves. Open
 * records the main pop-up's position, from which Drag then steps.
 */
#include "screen/popups.h"

#include <algorithm>

#include "platform/key.h"

void Popups::Open(const PopupSpec& shape) {
  const int w = shape.window;
  win_.WinSetTitle(w, "", kBlack, kBlack);
  win_.WinSetShadow(w, kShadowOverText, kGray, kBlack);
  // Colour 0 means no frame, and the shadow set just above is taken off again.
  if (shape.frameColor == 0) {
    win_.WinSetFrame(w, 0, kBlack, kBlack);
    win_.WinSetShadow(w, "", kGray, kBlack);
  } else {
    win_.WinSetFrame(w, 2, shape.frameColor, kBlack);
  }
  win_.WinSetViewSize(w, shape.height, shape.width);
  win_.WinSetColor(w, shape.textColor, kBlack);
  win_.WinClear(w);
  win_.WinLocate(w, 1, 1);
  win_.WinMove(w, shape.row, shape.column);
  win_.WinShow(w);
  if (w == kPopupWindow) {
    row_ = shape.row;
    column_ = shape.column;
  }
}

void Popups::Place(int window, int row, int column, int textColor) {
  win_.WinSetColor(window, textColor, kBlack);
  win_.WinMove(window, row, column);
  win_.WinSetShadow(window, kShadowOverText, kGray, kBlack);
}

void Popups::SlideIn(int window, int targetRow, int column) {
  // Starts at row 27; a target of 20 takes eight steps, about 80 ms of delay.
  for (int r = 27; r >= targetRow; --r) {
    win_.WinMove(window, r, column);
    Redraw();
    delay_(10);
  }
}

void Popups::Drag(int scanCode, const DragLimits& limits) {
  switch (scanCode) {
    case keys::kLeft: --column_; break;
    case keys::kRight: ++column_; break;
    case keys::kDown: ++row_; break;
    case keys::kUp: --row_; break;
    default: break;
  }
  // If the limits cross, rightmost and topmost win, being applied last.
  column_ = std::max(column_, limits.leftmost);
  column_ = std::min(column_, limits.rightmost);
  row_ = std::min(row_, limits.bottom);
  row_ = std::max(row_, limits.topmost);
  win_.WinMove(kPopupWindow, row_, column_);
  Redraw();
}

void Popups::CloseAll() {
  win_.WinHide(kPopupWindow);
  win_.WinHide(kHintWindow);
  win_.WinHide(kFieldWindow);
  Redraw();
}
