#pragma once
// When the screen goes out. Show and WriteDirect only record; the frame is sent when the program
// waits for a key with none pending (a paste costs one frame), before a pause (Send), when the
// terminal is handed over, or from a watch thread once the program has read no key for the hold
// limit (it is working: a slow disk, a printer, and what it shows meanwhile is meant to be seen).
// The frames are drawn by a FrameWriter; a terminal too small for them gets a note instead.
#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/frame_writer.h"
#include "platform/terminal.h"

class FramePacer {
 public:
  // The frames' writer is made in place from `caps`, `glyphs` and `monochrome` (a FrameWriter is
  // some 30 kB: a temporary would keep that much of the stack resident for good). `bellBytes`
  // ring the bell (or flash the screen); `outFd` where frames are written.
  FramePacer(TerminalCaps caps, const GlyphTable& glyphs, bool monochrome, std::string bellBytes, int outFd);
  ~FramePacer();
  FramePacer(const FramePacer&) = delete;
  FramePacer& operator=(const FramePacer&) = delete;

  // The watch thread; without it frames wait for the next key read or pause.
  void StartWatch();

  bool Monochrome() const { return monochrome_; }

  void Show(const Cell* image, int cols, int cursorRow, int cursorCol, int cursorSize,
            int cellHeight);
  void SetSpareRow(int row);
  void WriteDirect(int row, int col, std::string_view cp437, std::uint8_t attr);
  void ClearDirect();
  void Bell();
  // The frame waiting, if any, out now.
  void Send();
  // Keys are being read: the watch starts again, so that a paste costs one frame.
  void KeepHolding();

  // The terminal's size.
  void SetSize(int rows, int cols);
  // As SetSize, and what the terminal shows is unknown (resized, another program had it), so the
  // next frame paints everything.
  void Repaint(int rows, int cols);
  bool TooSmall();
  // The image row (1-based) that the terminal's row `row` shows, as last sent; 0 for none.
  int ImageRowOf(int row);

  // Hands the terminal over: the waiting frame, then what leaves the screen as another program
  // expects it; nothing is sent until Resume. Close is the last hand-over.
  void Suspend();
  void Resume();
  void Close() { Suspend(); }

 private:
  void HoldLocked();  // a frame is waiting: start the watch
  void SendLocked();  // sends the waiting frame, if any
  void Watch();       // the watch thread
  void StopWatch();
  bool TooSmallLocked() const { return rows_ < kTermMinRows || cols_ < kTermCols; }
  // The terminal row (0-based) that shows image row `row` (0-based), -1 when it is left out.
  int ScreenRowOfLocked(int row) const;

  static constexpr int kCells = kTermRows * kTermCols;

  const int outFd_;
  const std::string bellBytes_;

  std::mutex mu_;
  // --- guarded by mu_ ---
  FrameWriter writer_;
  const bool monochrome_;  // after writer_, which decides it
  bool suspended_ = false;
  bool tooSmall_ = false;
  int rows_ = 0, cols_ = 0;
  int spareRow_ = kTermMinRows;  // the image row (1-based) left out on a terminal one row short
  int shownSpare_ = 0;           // the row left out in what the terminal shows; 0: none
  bool pending_ = false;
  int bells_ = 0;  // rung since the last frame went out, sent after it
  std::array<Cell, kCells> image_{};
  std::array<Cell, kCells> overlay_{};
  std::array<Cell, kCells> frame_{};
  std::bitset<kCells> overlaid_;
  int cursorRow_ = 0, cursorCol_ = 0, cursorSize_ = 0, cellHeight_ = 16;
  std::string out_;
  std::chrono::steady_clock::time_point armed_{};

  int timerFd_ = -1, stopFd_ = -1;
  std::thread watcher_;
};

// The text in lines of at most `width` characters, broken between words; a word longer than a
// line is cut where the line ends.
std::vector<std::string> WrapWords(const std::string& text, int width);
