#pragma once
// The callee's local time and place on the Ready to Dial screen.
#include <cstdint>
#include <string>
#include <string_view>

class App;

// The line "Local time there: HH:MM" in window 1 at (row, 7), drawn at once and kept to the
// minute by Refresh while the screen waits; no line at all when the time is not certain.
class CalleeTimeLine {
 public:
  CalleeTimeLine(App& app, std::string number, int row);
  void Refresh();  // on every pass of the wait for a key

 private:
  void Show();

  App& app_;
  std::string number_;
  int row_;
  std::int64_t shownMinute_ = 0;
  std::size_t shownWidth_ = 0;
};

// "in PLACE" (where a North American number rings), centred on `row` of window 1; nothing for a
// number of no known place.
void ShowCalleePlace(App& app, std::string_view number, int row);
