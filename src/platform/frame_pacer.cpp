/*
 * Collects screen images, overlay text and bells and turns them into at most one waiting frame,
 * all under one mutex. Show, WriteDirect, ClearDirect, Bell and Repaint record their change and
 * call HoldLocked, which marks the frame pending and arms a timer. SendLocked, reached from Send,
 * Suspend or the watch thread, merges image and overlay, lets the FrameWriter turn the result into
 * bytes and writes them out. SetSize or Repaint has to come before the first send, because the
 * initial size of 0x0 counts as too small. Methods ending in Locked expect the caller to hold mu_.
 */
#include "platform/frame_pacer.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform/files.h"

namespace {

// A screen held back this long while the program reads no key goes out anyway.
constexpr auto kHoldLimit = std::chrono::milliseconds(40);

}  // namespace

// Fills lines greedily: with width 10, "Make the window" gives "Make the" and "window", since 8 +
// 1 + 6 exceeds 10. A word longer than the width gets a line of its own and loses its tail, which
// is not carried over. A width of 0 or less gives no lines.
std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> wrapped;
  if (width <= 0) return wrapped;
  const auto w = static_cast<std::size_t>(width);
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() > w) {
      wrapped.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) wrapped.push_back(line.substr(0, w));
  for (std::string& l : wrapped) l.resize(std::min(l.size(), w));
  return wrapped;
}

FramePacer::FramePacer(TerminalCaps caps, const GlyphTable& glyphs, bool monochrome, std::string bellBytes,
                       int outFd)
    : outFd_(outFd), bellBytes_(std::move(bellBytes)), writer_(std::move(caps), glyphs, monochrome),
      monochrome_(writer_.Monochrome()) {
  std::lock_guard<std::mutex> lock(mu_);
  // The first frame is pending from the start, although no timer exists yet; StartWatch arms one
  // for it later.
  HoldLocked();
}

// The watch thread uses this object's members, so it has to end before they are destroyed.
FramePacer::~FramePacer() { StopWatch(); }

void FramePacer::StartWatch() {
  timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  stopFd_ = eventfd(0, EFD_CLOEXEC);
  if (timerFd_ < 0 || stopFd_ < 0) return;  // frames then wait for the next key read or pause
  // Signals belong to the main thread: its waits are what they are meant to cut short.
  sigset_t all, previous;
  // A new thread inherits the mask of its creator, so everything is blocked just for the creation
  // and the old mask is put back afterwards.
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  watcher_ = std::thread([this] { Watch(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  std::lock_guard<std::mutex> lock(mu_);
  if (pending_) {
    // HoldLocked returns early for a frame already pending. Clearing the flag first makes it arm
    // the timer for a frame recorded before there was one.
    pending_ = false;
    HoldLocked();
  }
}

void FramePacer::StopWatch() {
  if (watcher_.joinable()) {
    // A non-zero eventfd count makes stopFd_ readable, which wakes the poll in Watch and ends its
    // loop.
    const std::uint64_t one = 1;
    if (write(stopFd_, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) watcher_.detach();
    if (watcher_.joinable()) watcher_.join();
  }
  if (timerFd_ >= 0) close(timerFd_);
  if (stopFd_ >= 0) close(stopFd_);
  timerFd_ = stopFd_ = -1;
}

void FramePacer::Watch() {
  for (;;) {
    pollfd fds[2] = {{timerFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;
    if (fds[0].revents & POLLIN) {
      std::uint64_t expirations = 0;
      if (read(timerFd_, &expirations, sizeof expirations) < 0 && errno != EAGAIN) return;
      std::lock_guard<std::mutex> lock(mu_);
      SendLocked();
    }
  }
}

void FramePacer::HoldLocked() {
  if (pending_) return;
  pending_ = true;
  if (timerFd_ < 0) return;
  itimerspec when{};
  // The interval stays zero, so the timer fires once per arming and an idle screen causes no
  // wake-ups.
  when.it_value.tv_nsec = std::chrono::nanoseconds(kHoldLimit).count();
  timerfd_settime(timerFd_, 0, &when, nullptr);
  armed_ = std::chrono::steady_clock::now();
}

void FramePacer::KeepHolding() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!pending_ || timerFd_ < 0) return;
  // Restarting the watch for every key of a paste would cost a system call each; a few a
  // hold limit are enough.
  const auto now = std::chrono::steady_clock::now();
  // With a limit of 40 ms the timer is set again at most every 10 ms, so it fires roughly 30 to 40
  // ms after the last key read.
  if (now - armed_ < kHoldLimit / 4) return;
  itimerspec when{};
  when.it_value.tv_nsec = std::chrono::nanoseconds(kHoldLimit).count();
  timerfd_settime(timerFd_, 0, &when, nullptr);
  armed_ = now;
}

void FramePacer::SendLocked() {
  // While suspended the frame stays pending, so the first send after Resume still delivers it.
  if (!pending_ || suspended_) return;
  pending_ = false;
  if (timerFd_ >= 0) {
    const itimerspec off{};
    timerfd_settime(timerFd_, 0, &off, nullptr);
  }
  out_.clear();
  if (TooSmallLocked()) {
    // The note is written once and not for every frame; Repaint clears the flag so that it appears
    // again with the new size.
    if (!tooSmall_) {
      tooSmall_ = true;
      const std::string message =
          "Dolvane needs a terminal of at least " + std::to_string(kTermCols) + "x" +
          std::to_string(kTermMinRows) + " (now " + std::to_string(cols_) + "x" +
          std::to_string(rows_) + "). Make the window larger, or press Esc, q or Ctrl-C to quit.";
      std::vector<std::string> note = WrapWords(message, cols_);
      if (static_cast<int>(note.size()) > rows_) note.resize(static_cast<std::size_t>(std::max(rows_, 0)));
      writer_.Note(note, out_);
    }
  } else {
    tooSmall_ = false;
    // One row short: the spare row is left out and the rows below it move up one.
    const int spare = rows_ < kTermRows ? spareRow_ : 0;
    if (spare != shownSpare_) {
      // ScreenRowOfLocked reads shownSpare_, so it has to be updated before the rows are copied
      // below.
      shownSpare_ = spare;
      writer_.Forget();  // every row may now stand somewhere else
    }
    writer_.SetRows(spare != 0 ? kTermMinRows : kTermRows);
    for (int r = 0; r < kTermRows; ++r) {
      const int to = ScreenRowOfLocked(r);
      if (to < 0) continue;
      for (int c = 0; c < kTermCols; ++c) {
        const auto from = static_cast<std::size_t>(r * kTermCols + c);
        frame_[static_cast<std::size_t>(to * kTermCols + c)] = overlaid_[from] ? overlay_[from] : image_[from];
      }
    }
    CursorLook look = CursorLook::Hidden;
    // The cursor goes from 1-based to 0-based and back. On the left-out row the mapping gives -1,
    // which becomes 0 here and leaves the cursor hidden.
    const int cursorRow = cursorRow_ >= 1 && cursorRow_ <= kTermRows ? ScreenRowOfLocked(cursorRow_ - 1) + 1 : 0;
    if (cursorSize_ > 0 && cursorRow >= 1 && cursorCol_ >= 1 && cursorCol_ <= kTermCols) {
      // The size counts scan lines up from the bottom of the cell. A terminal has two shapes only:
      // the field editor's insert cursor (3 lines) and anything taller read as a block, 1-2 lines
      // as the normal one.
      look = cursorSize_ >= 3 || cursorSize_ * 2 >= cellHeight_ ? CursorLook::Block
                                                                : CursorLook::Normal;
    }
    writer_.Update(frame_.data(), look, cursorRow, cursorCol_, out_);
  }
  for (; bells_ > 0; --bells_) out_ += bellBytes_;
  // Written with mu_ still held, so frames from the watch thread and the main thread cannot mix.
  WriteFully(outFd_, out_);
}

void FramePacer::Show(const Cell* image, int cols, int cursorRow, int cursorCol, int cursorSize,
                      int cellHeight) {
  std::lock_guard<std::mutex> lock(mu_);
  // Without an image the previous cells stay and just the cursor changes. The image must hold
  // kTermRows rows of `cols` cells: of a 132-column row the first 80 are copied, and a narrower
  // row is filled up with default cells.
  if (image != nullptr && cols > 0) {
    const int width = cols < kTermCols ? cols : kTermCols;
    for (int r = 0; r < kTermRows; ++r) {
      const Cell* from = image + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
      Cell* to = image_.data() + static_cast<std::size_t>(r) * kTermCols;
      std::copy(from, from + width, to);
      std::fill(to + width, to + kTermCols, Cell{});
    }
  }
  cursorRow_ = cursorRow;
  cursorCol_ = cursorCol;
  cursorSize_ = cursorSize;
  cellHeight_ = cellHeight > 0 ? cellHeight : 16;
  HoldLocked();
}

void FramePacer::SetSpareRow(int row) {
  std::lock_guard<std::mutex> lock(mu_);
  // A row out of range falls back to the last one that a short terminal has. No frame is
  // scheduled; the choice counts from the next send.
  spareRow_ = row >= 1 && row <= kTermRows ? row : kTermMinRows;
}

int FramePacer::ScreenRowOfLocked(int row) const {
  if (shownSpare_ == 0) return row;
  const int spare = shownSpare_ - 1;
  if (row == spare) return -1;
  return row < spare ? row : row - 1;
}

void FramePacer::WriteDirect(int row, int col, std::string_view cp437, std::uint8_t attr) {
  if (row < 1 || row > kTermRows || col < 1) return;
  std::lock_guard<std::mutex> lock(mu_);
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    const int c = col - 1 + static_cast<int>(i);
    if (c >= kTermCols) break;
    const auto at = static_cast<std::size_t>((row - 1) * kTermCols + c);
    // The overlay is kept apart from image_, so the text survives later Show calls until
    // ClearDirect uncovers the image again.
    overlay_[at] = Cell{static_cast<std::uint8_t>(cp437[i]), attr};
    overlaid_.set(at);
  }
  HoldLocked();
}

void FramePacer::ClearDirect() {
  std::lock_guard<std::mutex> lock(mu_);
  if (overlaid_.none()) return;
  overlaid_.reset();
  HoldLocked();
}

void FramePacer::Bell() {
  std::lock_guard<std::mutex> lock(mu_);
  // A bell during a hand-over is dropped, not saved up for Resume.
  if (suspended_) return;
  ++bells_;
  HoldLocked();
}

void FramePacer::Send() {
  std::lock_guard<std::mutex> lock(mu_);
  SendLocked();
}

void FramePacer::SetSize(int rows, int cols) {
  std::lock_guard<std::mutex> lock(mu_);
  rows_ = rows;
  cols_ = cols;
}

void FramePacer::Repaint(int rows, int cols) {
  std::lock_guard<std::mutex> lock(mu_);
  rows_ = rows;
  cols_ = cols;
  writer_.Forget();
  tooSmall_ = false;
  HoldLocked();
}

bool FramePacer::TooSmall() {
  std::lock_guard<std::mutex> lock(mu_);
  return TooSmallLocked();
}

int FramePacer::ImageRowOf(int row) {
  std::lock_guard<std::mutex> lock(mu_);
  if (row < 1 || row > kTermRows || (shownSpare_ != 0 && row > kTermMinRows)) return 0;
  // The inverse of ScreenRowOfLocked, 1-based: with row 24 left out, terminal row 23 is image row
  // 23 and terminal row 24 is image row 25.
  return shownSpare_ != 0 && row >= shownSpare_ ? row + 1 : row;
}

void FramePacer::Suspend() {
  std::lock_guard<std::mutex> lock(mu_);
  if (suspended_) return;
  // This has to come before suspended_ is set, since SendLocked sends nothing afterwards. The
  // early return above makes a second Suspend, or Close after Suspend, write nothing.
  SendLocked();
  out_.clear();
  writer_.Leave(out_);
  WriteFully(outFd_, out_);  // a gone terminal: the input side ends the program
  suspended_ = true;
}

void FramePacer::Resume() {
  std::lock_guard<std::mutex> lock(mu_);
  suspended_ = false;
}
