#pragma once
// The program's pop-up routines: they read the shared parameter block, set just before each call.
#include <functional>

#include "screen/windows.h"

struct PopupParams {
  int window = 1;
  int column = 1, row = 1;
  int width = 1, height = 1;
  int frameColor = 0;       // 0: no frame and no shadow
  int openTextColor = 7;    // foreground on black
  int placeTextColor = 7;   // foreground on black
  int leftmost = 1, topmost = 1, rightmost = 1, bottom = 1;  // drag limits
};

class Popups {
 public:
  Popups(WindowLayer& win, PopupParams& params, std::function<void(int)> delay)
      : win_(win), p_(params), delay_(std::move(delay)) {}

  void Redraw() { win_.WinRefresh(); }
  void PopupOpen();
  // Fills the parameter block with a pop-up's place, size and colours, then PopupOpen.
  void Open(int window, int column, int row, int width, int height, int frameColor, int textColor);
  void PopupPlace();
  void SlideIn(int window, int targetRow, int column);
  void PopupDrag(int keyCode);
  void PopupsClose();

 private:
  WindowLayer& win_;
  PopupParams& p_;
  std::function<void(int)> delay_;
};
