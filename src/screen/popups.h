#pragma once
// The pop-up routines every feature uses over the directory screen.
#include <functional>
#include <span>
#include <string_view>

#include "screen/windows.h"

// Where and how a pop-up opens; rows and columns are the screen cell of its view's top-left.
struct PopupSpec {
  int window = kPopupWindow;
  int column = 1, row = 1;
  int width = 1, height = 1;
  int frameColor = 0;  // 0: no frame and no shadow
  int textColor = kWhite;  // on black
};

// How far the arrow keys may drag the pop-up window.
struct DragLimits {
  int leftmost = 1, rightmost = 1, topmost = 1, bottom = 1;
};

class Popups {
 public:
  Popups(WindowLayer& win, std::function<void(int)> delay) : win_(win), delay_(std::move(delay)) {}

  void Redraw() { win_.WinRefresh(); }
  // Clears and shows a window as the shape asks; opening the pop-up window also sets where
  // dragging starts from.
  void Open(const PopupSpec& shape);
  // Moves a window to (row, column) with a new text colour and a shadow, keeping its contents.
  void Place(int window, int row, int column, int textColor);
  // Slides a window up from below the screen to its row, a row every 10 ms.
  void SlideIn(int window, int targetRow, int column);
  // One step of the pop-up window for an arrow key's scan code, kept within the limits; any other
  // extended key leaves the place as it is (held to the limits) and redraws.
  void Drag(int scanCode, const DragLimits& limits);
  // Text into the pop-up window at (row, column) of its buffer, in the window's colour.
  void PrintAt(int row, int column, std::string_view text) { win_.WinPrintAt(kPopupWindow, row, column, text); }
  void PrintAt(std::span<const PlacedText> texts) { win_.WinPrintAt(kPopupWindow, texts); }
  // Hides the three feature windows and redraws.
  void CloseAll();

  int Row() const { return row_; }
  int Column() const { return column_; }

 private:
  WindowLayer& win_;
  std::function<void(int)> delay_;
  int row_ = 1, column_ = 1;  // the pop-up window's place, as last opened or dragged
};
