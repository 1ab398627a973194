#pragma once
#include <string>

// The system clock: wall-clock texts and a seconds-since-midnight timer, plus sleeping.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string TimeText() = 0;           // "HH:MM:SS"
  virtual std::string DateText() = 0;           // "MM-DD-YYYY"
  virtual double SecondsSinceMidnight() = 0;    // with fractions
  virtual void SleepMs(int ms) = 0;
};

class SystemClock : public Clock {
 public:
  std::string TimeText() override;
  std::string DateText() override;
  double SecondsSinceMidnight() override;
  void SleepMs(int ms) override;
};
