#pragma once
// What a pop-up feature needs of the program and no more: the windows and the pop-up routines, the
// key readers (with F1's help and the dragging they serve), pauses, the timer event's switch, the
// clock and the random numbers. App is one; a feature that stands on this header alone is not
// rebuilt when the records or the rest of the platform change (runtime/app.h brings them all).
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/key.h"
#include "runtime/help_topics.h"
#include "screen/line_editor.h"
#include "screen/popups.h"
#include "screen/windows.h"

class Clock;

// What a pop-up's key loop leaves to the shared reader.
struct ModalKeys {
  HelpTopic helpTopic = {};             // F1 shows help at this topic; none: an ordinary key
  std::optional<DragLimits> drag = {};  // set: the extended keys not in `own` drag the pop-up
  std::span<const Key> own = {};        // extended keys the loop takes itself
};

class PopupScreen : public KeySource {
 public:
  PopupScreen(Terminal* terminal, Clock& systemClock, std::function<double()> randomNumbers)
      : win(terminal), popups(win, [this](int ms) { Delay(ms); }), clock(systemClock),
        random(std::move(randomNumbers)) {}
  PopupScreen(const PopupScreen&) = delete;
  PopupScreen& operator=(const PopupScreen&) = delete;

  WindowLayer win;
  Popups popups;
  Clock& clock;
  std::function<double()> random;  // uniform in [0, 1)

  void Redraw() { popups.Redraw(); }

  // ReadKey (KeySource) is the raw reader for loops that serve every key themselves. The shared
  // reader: as ReadKey, and F10 takes the call timer off the clock line.
  virtual Key PollKey() = 0;
  // F1 and the drag keys of a pop-up's loop; true when the key was served here.
  virtual bool ServeModalKey(Key key, const ModalKeys& modal) = 0;
  // One pass: the next key the loop must act on, or no key (none came, or it was served).
  virtual Key PollModalKey(const ModalKeys& modal) = 0;
  // Waits for the next key the loop must act on.
  virtual Key ReadModalKey(const ModalKeys& modal) = 0;

  // Pauses through the clock (virtual in tests), with what the pause is for on the screen.
  virtual void Delay(int milliseconds) = 0;
  // A notice's pause: as Delay, but an Esc typed meanwhile ends it and is used up (it ends the
  // notice, nothing else); the other keys typed meanwhile are read after it, in their order.
  virtual void PauseUntilEsc(int milliseconds) = 0;
  // Queues keys to be read before the keyboard (at most 15; the queue starts again).
  virtual void StuffKeys(const std::vector<Key>& keys) = 0;

  // The once-a-second timer event, off while a pop-up draws what it must not interrupt.
  virtual void SetTimerEnabled(bool on) = 0;
  virtual bool TimerEnabled() const = 0;

 protected:
  ~PopupScreen() = default;
};
