#pragma once
// The one-line field editor.
#include <string>
#include <string_view>

#include "screen/windows.h"

// Where the editor gets its keys: the program's key reader (with the stuffed-key queue and the
// timer event) and the program-wide Insert-lock flag, which every Ins press toggles.
class KeySource {
 public:
  virtual ~KeySource() = default;
  virtual std::string ReadKey() = 0;  // "" when no key came within a short wait
  virtual bool& InsertLock() = 0;
};

void WINPUT(WindowLayer& win, KeySource& keys, int window, std::string_view allowed,
            std::string_view exitKeys, std::string_view exitCodes, int maxLength,
            std::string& text, std::string& exitKey);
