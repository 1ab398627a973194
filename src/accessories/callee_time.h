#pragma once
// The local time of the person called, from the area code of a North American number, for the
// Ready to Dial screen.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class App;

// The area code of a North American number: ten digits, or eleven beginning with the country
// code 1, with nothing between them but blanks, hyphens, dots, parentheses, slashes and a leading
// "+". Anything else (a local number, an extension, a pause, a number abroad) has none: "".
std::string NorthAmericanAreaCode(std::string_view number);

// The callee's local time, "HH:MM", at the instant: when the number's area code lies in one zone,
// or in zones whose clocks read the same then; nothing when that time is not certain.
std::optional<std::string> CalleeLocalTime(std::string_view number, std::int64_t unixSeconds);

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
