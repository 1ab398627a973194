/*
 * Runs the program's key input and the timed work that hangs on it. ReadKey hands out stuffed keys
 * first, else waits no longer than the next second, keeps the clock line going and serves the
 * watched inputs; PollKey, PollModalKey and ReadModalKey each build on the one before. An empty
 * Key means that nothing came or that the key was used up on the way. A termination signal leaves
 * the waits as a TerminateRequested exception.
 */
#include "runtime/app.h"

#include <cmath>
#include <utility>

#include "platform/clock.h"
#include "platform/data_dir_lock.h"
#include "platform/signals.h"
#include "runtime/clock_line.h"
#include "runtime/notices.h"

// The base is built before the member, so it takes its parts from `p` before `p` is moved.
App::App(Platform p) : PopupScreen(&p.terminal, p.clock, p.random), platform(std::move(p)) {}

// Without the :: this would call itself without end.
void App::RequestTerminate() { ::RequestTerminate(); }

std::string App::DataFile(const std::string& name) const { return DataFilePath(options.dataDir, name); }

Key App::ReadKey() {
  if (TerminateSignalled()) throw TerminateRequested{};
  // Stuffed keys skip everything below, so a stuffed Ins does not toggle the insert lock.
  if (!stuffed_.empty()) {
    const Key k = stuffed_.front();
    stuffed_.pop_front();
    return k;
  }
  Tick();
  // Wake at the next second so the clock line stays on time.
  const double now = platform.clock.SecondsSinceMidnight();
  const double intoSecond = now - static_cast<double>(static_cast<long>(now));
  // A quarter into the second this gives 751 ms; the extra one avoids waking just short of the
  // change.
  int timeout = static_cast<int>((1.0 - intoSecond) * 1000.0) + 1;
  if (timeout < 1 || timeout > 1000) timeout = 1000;
  if (dialWait.limitMs >= 0 && dialWait.limitMs < timeout) timeout = dialWait.limitMs;
  // The watched inputs go first, so that their indexes still fit when the ready flags are copied
  // back.
  waitSet_.assign(watched.begin(), watched.end());
  waitSet_.push_back({dialWait.wakeFd});
  KeyWaitWatch* const watch = hooks_.keyWaitWatch;
  if (watch) {
    if (dialWait.wakeFd < 0) waitSet_.push_back({watch->WaitFd(*this)});
    const int due = watch->DueInMs(*this);
    if (due >= 0 && due < timeout) timeout = due;
  }
  Key k = platform.terminal.ReadKey(timeout, waitSet_);
  bool watchedInput = false;
  for (std::size_t i = 0; i < watched.size(); ++i) {
    watched[i].ready = waitSet_[i].ready;
    watchedInput = watchedInput || watched[i].ready;
  }
  if (k.IsPaste()) pasted_ = platform.terminal.TakePaste();
  if (TerminateSignalled()) throw TerminateRequested{};
  Tick();
  if (watchedInput && onWatchedInput) onWatchedInput();
  if (watch) {
    watch->Serve(*this);
    if (!k.IsNone() && watch->TakeKey(*this, k)) return Key();
  }
  // Ins is toggled here and still returned to the caller.
  if (k == keys::Ins) insertLock_ = !insertLock_;
  return k;
}

Key App::PollKey() {
  const Key k = ReadKey();
  if (k == keys::F10) {
    dial.callTimerShown = false;
    Redraw();
    PaintClockLine(*this);  // take the elapsed time off the clock line at once
    if (hooks_.afterCallTimerCleared) hooks_.afterCallTimerCleared();
  }
  return k;
}

// True when the key was used up. A window's own keys are spared from dragging, but F1 is taken
// before they are looked at.
bool App::ServeModalKey(Key key, const ModalKeys& modal) {
  if (key == keys::F1 && !modal.helpTopic.IsNone()) {
    ShowHelp(*this, modal.helpTopic);
    return true;
  }
  if (!key.IsExtended() || !modal.drag) return false;
  for (const Key own : modal.own)
    if (own == key) return false;
  popups.Drag(key.ScanCode(), *modal.drag);
  return true;
}

Key App::PollModalKey(const ModalKeys& modal) {
  const Key k = PollKey();
  return ServeModalKey(k, modal) ? Key() : k;
}

Key App::ReadModalKey(const ModalKeys& modal) {
  for (;;) {
    const Key k = PollModalKey(modal);
    if (!k.IsNone()) return k;
  }
}

void App::Delay(int milliseconds) {
  if (milliseconds <= 0) return;
  platform.terminal.Flush();  // what the pause is for has to be on the screen
  platform.clock.SleepMs(milliseconds);
  if (TerminateSignalled()) throw TerminateRequested{};
  Tick();
}

void App::PauseUntilEsc(int milliseconds) {
  if (milliseconds <= 0) return;
  platform.terminal.PauseUntilEsc(milliseconds);
  if (TerminateSignalled()) throw TerminateRequested{};
  Tick();
}

// Replaces the keys still waiting and keeps the first 15; an empty list changes nothing.
void App::StuffKeys(const std::vector<Key>& keys) {
  if (keys.empty()) return;
  stuffed_.clear();
  for (const Key k : keys) {
    if (stuffed_.size() >= 15) break;
    stuffed_.push_back(k);
  }
}

void App::SetTimerEnabled(bool on) {
  timerEnabled_ = on;
  if (on) lastTickTime_ = platform.clock.TimeText();  // ticks missed while off are dropped
}

void App::Tick() {
  if (!timerEnabled_) return;
  std::string now = platform.clock.TimeText();
  // Repaints only when the time text has changed, however often it is called.
  if (now == lastTickTime_) return;
  lastTickTime_ = std::move(now);
  PaintClockLine(*this);
}
