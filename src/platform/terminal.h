#pragma once
// The text display and keyboard as the program sees them: an 80x25 image of code page 437 cells
// with PC attribute bytes, and the keyboard as Key values.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key.h"

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

constexpr int kTermRows = 25;
constexpr int kTermCols = 80;
// A terminal one row short still shows the image, less its spare row (see SetSpareRow).
constexpr int kTermMinRows = kTermRows - 1;

// A descriptor that the wait for a key watches besides the keyboard (a serial port, a socket):
// input on it, or its hang-up or error, ends the wait early and sets `ready`. A negative fd is
// left out.
struct WatchedFd {
  int fd = -1;
  bool ready = false;  // set by the wait; cleared when it starts
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows the first 25 rows of an image that is `cols` cells wide (row-major), then the cursor:
  // size 0 hides it; otherwise scan lines counted from the bottom of a cell of `cellHeight` lines.
  // What is shown may be held back until the program waits (see Flush): a screen replaced before
  // then never needs to be sent.
  virtual void Show(const Cell* image, int cols, int cursorRow, int cursorCol, int cursorSize,
                    int cellHeight) = 0;

  // The image row (1-based) that a terminal of kTermMinRows rows leaves out, the one that holds
  // least just now; it takes effect at the next Show.
  virtual void SetSpareRow(int /*row*/) {}

  // The clock line is written straight to the display, outside the composed image. It stays over
  // the image (also across later Show calls) until ClearDirect; row/col are 1-based.
  virtual void WriteDirect(int row, int col, std::string_view cp437, std::uint8_t attr) = 0;
  virtual void ClearDirect() = 0;

  // Sends what Show and WriteDirect hold back, now: before the program pauses. Waiting for a key
  // with none pending, Suspend, and a long stretch without reading keys send it by themselves.
  virtual void Flush() = 0;

  // Waits at most timeoutMs for a key; returns no key when none came. Input on one of `watched`
  // also ends the wait early (with no key, unless one was typed too), in the same single wait: no
  // extra wake-ups. A key already waiting is returned without looking at them. While the display
  // is too small to show the image no key is given to the program: Esc, q and Ctrl-C ask it to end
  // (as SIGTERM does), the others are dropped.
  virtual Key ReadKey(int timeoutMs, std::span<WatchedFd> watched = {}) = 0;

  virtual void Bell() = 0;

  // A pause of `ms` with what is shown sent first, that an Esc typed meanwhile ends early; the Esc
  // is used up, the other keys typed meanwhile stay for the next reads. True when an Esc ended it.
  virtual bool PauseUntilEsc(int ms) = 0;

  // The text of the paste that ReadKey gave last as Key::Paste: the keys that type its first line
  // (characters only; tabs as blanks; no line end, control key or function key).
  virtual std::vector<Key> TakePaste() { return {}; }
  // Mouse reports as keys (the wheel and presses on the image's cells) while on; off, a report
  // that arrives anyway is read whole and dropped. Off at the start.
  virtual void SetMouse(bool /*on*/) {}

  // Hands the terminal to another program (pager, shell) and takes it back, repainting.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;

  // Plain console output while suspended (the shell's banner); `clear` clears the screen first.
  virtual void WritePlain(std::string_view utf8, bool clear) = 0;

  // True when colours are not shown (no colour support, or NO_COLOR unless colour was asked for).
  virtual bool Monochrome() const = 0;
};
