/*
 * Converts between clock texts and seconds since midnight, and builds the elapsed time from both
 * conversions.
 */
#include "screen/clock_text.h"

std::string SecondsToClock(std::int32_t s) {
  if (s < 0) s = 0;
  const int h = s / 3600, m = (s % 3600) / 60, sec = s % 60;
  std::string t = "00:00:00";
  t[0] = static_cast<char>('0' + (h / 10) % 10);
  t[1] = static_cast<char>('0' + h % 10);
  t[3] = static_cast<char>('0' + m / 10);
  t[4] = static_cast<char>('0' + m % 10);
  t[6] = static_cast<char>('0' + sec / 10);
  t[7] = static_cast<char>('0' + sec % 10);
  return t;
}

std::int32_t ClockToSeconds(std::string_view t) {
  auto two = [&](size_t i) -> std::int32_t {
    // A missing part counts as zero, so "12:30" gives 45000.
    if (t.size() < i + 2) return 0;
    return (static_cast<unsigned char>(t[i]) - '0') * 10 + (static_cast<unsigned char>(t[i + 1]) - '0');
  };
  return two(0) * 3600 + two(3) * 60 + two(6);
}

std::string ElapsedClockTime(std::string_view start, std::string_view now) {
  std::int32_t s = ClockToSeconds(now) - ClockToSeconds(start);
  // From 23:59:50 to 00:00:10 the difference is -86380; adding a day gives 20 seconds.
  if (s < 0) s += 86400;
  return SecondsToClock(s);
}
