#include "platform/clock.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/signals.h"

namespace {

struct LocalNow {
  std::tm tm{};
  long nanos = 0;
};

// One reading of the wall clock, in local time, so the texts and the timer agree.
LocalNow Now() {
  LocalNow now;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  localtime_r(&ts.tv_sec, &now.tm);
  now.nanos = ts.tv_nsec;
  return now;
}

}  // namespace

std::string SystemClock::TimeText() {
  const LocalNow now = Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", now.tm.tm_hour, now.tm.tm_min,
                now.tm.tm_sec % 60);  // a leap second shows as :00, keeping the text 8 wide
  return buf;
}

std::string SystemClock::DateText() {
  const LocalNow now = Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", now.tm.tm_mon + 1, now.tm.tm_mday,
                now.tm.tm_year + 1900);
  return buf;
}

double SystemClock::SecondsSinceMidnight() {
  const LocalNow now = Now();
  return now.tm.tm_hour * 3600.0 + now.tm.tm_min * 60.0 + now.tm.tm_sec + now.nanos / 1e9;
}

std::int64_t SystemClock::UnixSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

void SystemClock::SleepMs(int ms) {
  if (ms <= 0) return;
  timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  timespec rest{};
  // A signal (a resize) cuts the sleep short; sleep on for what is left, unless the program is
  // asked to end, which must not wait for a long pause.
  while (nanosleep(&left, &rest) != 0 && errno == EINTR) {
    if (TerminateSignalled() || (rest.tv_sec == 0 && rest.tv_nsec == 0)) return;
    left = rest;
  }
}
