#pragma once
#include <string>

class App;

void ManualDial(App& app);

// The digit a letter stands on, as on a telephone (A-Y after upper-casing; Q is 7); 0 for a
// character that is not such a letter.
char KeypadLetterDigit(char c);

// The number being keyed: at most 29 characters of 0-9, *, # and ,.
class KeypadNumber {
 public:
  static constexpr int kMaxLength = 29;
  // One key (already upper-cased): letters become their digit; returns true when the key was
  // added to the number.
  bool Press(char key);
  void EraseLast();
  void Clear();
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  int keyCount_ = 0;  // accepted keys since the number was last emptied or shortened
};
