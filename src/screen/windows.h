#pragma once
// Sixteen numbered text windows composed over a screen image. Printing only changes buffers;
// WinRefresh composes the visible windows and hands the image to the terminal.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"
#include "screen/color.h"


// The windows created at start-up, by what the program uses them for.
enum WindowId : int {
  kDirectoryWindow = 0,  // the background: the directory screen
  kPopupWindow = 1,      // every feature's pop-up; the one that the arrow keys drag
  kHintWindow = 2,       // a second pop-up beside it (the entry form's hint)
  kFieldWindow = 3,      // the one-line window in which a text field is edited
  kPromptWindow = 4,     // the title screen's letter prompt
  kCallWindow = 5,       // the incoming call: over every other, never taking the cursor
};

// A fixed text at its place in a window (row and column 1-based), in its colour on black, or in
// the window's colour as it is set: the legends and labels that the pop-ups print from tables.
inline constexpr int kWindowColor = -1;
struct PlacedText {
  int row = 1, column = 1;
  std::string_view text;
  int color = kWindowColor;
};

// A shadow that keeps the text it falls on and only dims it.
inline constexpr std::string_view kShadowOverText = "\xFF";

// The attribute byte of a colour pair; a foreground of 16-31 blinks.
std::uint8_t MakeAttr(int fg, int bg);

class WindowLayer {
 public:
  static constexpr int kMaxWindows = 16;

  explicit WindowLayer(Terminal* terminal = nullptr) : terminal_(terminal) {}
  void SetTerminal(Terminal* terminal) { terminal_ = terminal; }

  // Both return the error, 0 when done; a buffer over the 64 KB of a segment is refused.
  int WinInit(int rows, int cols);
  // The window number goes to `w`.
  int WinCreate(int bufRows, int bufCols, int top, int left, int bottom, int right, int& w);
  void WinSetViewSize(int w, int rows, int cols);
  void WinMove(int w, int row, int col);
  void WinSetOrigin(int w, int row, int col);
  void WinHide(int w);
  void WinShow(int w);
  void WinToTop(int w);
  // Keeps a window above every other (a later WinToTop goes under it); its cursor is never the
  // screen's, so a field being edited below keeps the cursor. -1: none.
  void WinKeepOnTop(int w) { onTop_ = w; }
  int WinTopmost() const;
  void WinSetColor(int w, int fg, int bg);
  void WinSetFrame(int w, int style, int fg, int bg);
  void WinSetTitle(int w, std::string_view text, int fg, int bg);
  // The shadow of a framed window: its character (kShadowOverText: the text under it stays, in
  // the shadow's colours), none for an empty text.
  void WinSetShadow(int w, std::string_view text, int fg, int bg);
  void WinSetScroll(int w, bool on);
  void WinLocate(int w, int row, int col);
  void WinSetCursorSize(int w, int lines);
  void WinClear(int w);
  void WinPrint(int w, std::string_view text);
  void WinPrintLine(int w, std::string_view text);
  void WinPrintAt(int w, int row, int col, std::string_view text);
  void WinPrintAt(int w, std::span<const PlacedText> texts);
  void WinRefresh();
  void WinSetMono(bool on);
  void WinShutdown();
  void WinGetCursor(int w, int& row, int& col) const;
  int WinGetCursorSize(int w) const;
  void WinGetViewSize(int w, int& rows, int& cols) const;
  void WinGetOrigin(int w, int& row, int& col) const;
  void WinGetBufferSize(int w, int& rows, int& cols) const;

  // Inspection for the program and its tests.
  bool Exists(int w) const;
  bool Hidden(int w) const;
  void WinGetPosition(int w, int& row, int& col) const;  // screen cell of the view's top-left
  const Cell& BufferCell(int w, int row, int col) const;  // 1-based
  const std::vector<Cell>& Image() const { return image_; }
  int ScreenRows() const { return rows_; }
  int ScreenCols() const { return cols_; }
  int CellHeight() const { return cellHeight_; }
  bool Mono() const { return !color_; }
  std::uint8_t MapAttr(std::uint8_t attr) const;
  void Compose();  // composes the image without showing it
  // The screen row a terminal one row short leaves out: 24, the last row of the directory
  // screen's key help, unless a pop-up (its text or frame) reaches down to it; then row 1, which
  // holds only frame lines and the title, as no pop-up's text is ever dragged that high.
  int SpareRow() const;

 private:
  struct Window {
    bool used = false;
    int bufCols = 0, bufRows = 0;
    std::uint8_t attr = 7;
    int curRow = 0, curCol = 0;
    int cursorSize = 0;
    std::vector<Cell> buf;
    int viewCols = 0, viewRows = 0;
    int originRow = 0, originCol = 0;
    int screenRow = 0, screenCol = 0;
    int frameStyle = 0;
    std::uint8_t frameAttr = 0;
    std::string title;
    std::uint8_t titleAttr = 0;
    std::uint8_t shadowChar = 0;
    std::uint8_t shadowAttr = 0;
    bool hidden = false;
    bool scroll = true;
  };

  Window* Get(int w);
  const Window* Get(int w) const;
  void PutChar(Window& win, std::uint8_t c);
  void NewLine(Window& win);
  void Fill(Window& win);
  void SetImage(int row, int col, Cell cell);  // 0-based, clipped

  Terminal* terminal_;
  int rows_ = 0, cols_ = 0;
  bool color_ = true;
  int cellHeight_ = 16;
  std::array<Window, kMaxWindows> windows_{};
  std::vector<int> stack_;
  int onTop_ = -1;
  void RaiseOnTop();
  std::vector<Cell> image_;
};
