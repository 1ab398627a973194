#include "screen/popups.h"

#include <algorithm>

void Popups::PopupOpen() {
  const int w = p_.window;
  win_.WinSetTitle(w, "", 0, 0);
  win_.WinSetShadow(w, "\xFF", 8, 0);
  if (p_.frameColor == 0) {
    win_.WinSetFrame(w, 0, 0, 0);
    win_.WinSetShadow(w, "", 8, 0);
  } else {
    win_.WinSetFrame(w, 2, p_.frameColor, 0);
  }
  win_.WinSetViewSize(w, p_.height, p_.width);
  win_.WinSetColor(w, p_.openTextColor, 0);
  win_.WinClear(w);
  win_.WinLocate(w, 1, 1);
  win_.WinMove(w, p_.row, p_.column);
  win_.WinHide(w, 0);
}

void Popups::Open(int window, int column, int row, int width, int height, int frameColor,
                  int textColor) {
  p_.window = window;
  p_.column = column;
  p_.row = row;
  p_.width = width;
  p_.height = height;
  p_.frameColor = frameColor;
  p_.openTextColor = textColor;
  PopupOpen();
}

void Popups::PopupPlace() {
  const int w = p_.window;
  win_.WinSetColor(w, p_.placeTextColor, 0);
  win_.WinMove(w, p_.row, p_.column);
  win_.WinSetShadow(w, "\xFF", 8, 0);
}

void Popups::SlideIn(int window, int targetRow, int column) {
  for (int r = 27; r >= targetRow; --r) {
    win_.WinMove(window, r, column);
    Redraw();
    delay_(10);
  }
}

void Popups::PopupDrag(int keyCode) {
  switch (keyCode) {
    case 75: --p_.column; break;
    case 77: ++p_.column; break;
    case 80: ++p_.row; break;
    case 72: --p_.row; break;
    default: break;
  }
  p_.column = std::max(p_.column, p_.leftmost);
  p_.column = std::min(p_.column, p_.rightmost);
  p_.row = std::min(p_.row, p_.bottom);
  p_.row = std::max(p_.row, p_.topmost);
  win_.WinMove(1, p_.row, p_.column);
  Redraw();
}

void Popups::PopupsClose() {
  win_.WinHide(1, 1);
  win_.WinHide(2, 1);
  win_.WinHide(3, 1);
  Redraw();
}
