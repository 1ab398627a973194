#pragma once
#include <cstdint>
#include <string>

// The system clock: wall-clock texts and a seconds-since-midnight timer, plus sleeping.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string TimeText() = 0;           // "HH:MM:SS"
  virtual std::string DateText() = 0;           // "MM-DD-YYYY"
  virtual double SecondsSinceMidnight() = 0;    // with fractions
  virtual std::int64_t UnixSeconds() = 0;       // the instant, whatever the local zone
  virtual void SleepMs(int ms) = 0;
};

class SystemClock : public Clock {
 public:
  std::string TimeText() override;
  std::string DateText() override;
  double SecondsSinceMidnight() override;
  std::int64_t UnixSeconds() override;
  void SleepMs(int ms) override;
};
