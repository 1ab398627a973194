#pragma once
// The one-line field editor used for every typed text field.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "platform/key.h"
#include "screen/windows.h"

// Where the editor gets its keys: the program's key reader (with the stuffed-key queue and the
// timer event) and the program-wide Insert-lock flag, which every Ins press toggles.
class KeySource {
 public:
  virtual ~KeySource() = default;
  virtual Key ReadKey() = 0;  // no key when none came within a short wait
  virtual bool& InsertLock() = 0;
  virtual void Bell() = 0;  // a typed character refused
  // The keys that type the first line of the paste that the last Key::Paste brought.
  virtual std::span<const Key> Pasted() const { return {}; }
};

// The 94 characters a user may type into text fields: printable ASCII but the double quote.
inline constexpr std::string_view kTypeableChars =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890`~!@#$%^&*()-=_+[]{}:;'<>?,./\\|";

// Those and the upper half of code page 437 (é, ñ, ß, £, ½, box lines ...): what the text fields
// of the directory and the setup menu take. The double quote stays out.
inline constexpr std::array<char, kTypeableChars.size() + 128> kTypeableTextBytes = [] {
  std::array<char, kTypeableChars.size() + 128> bytes{};
  std::size_t n = 0;
  for (const char c : kTypeableChars) bytes[n++] = c;
  for (int c = 0x80; c <= 0xFF; ++c) bytes[n++] = static_cast<char>(c);
  return bytes;
}();
inline constexpr std::string_view kTypeableText(kTypeableTextBytes.data(), kTypeableTextBytes.size());

struct LineEditOptions {
  int window = kFieldWindow;  // edited from its cursor position
  std::string_view allowed = {};         // the characters that may be typed; empty allows any
  std::string_view exitChars = {};       // characters that end the editing
  std::span<const Key> exitKeys = {};    // extended keys that end it too
  int maxLength = 0;  // 0, or more than the room to the buffer's edge: up to that edge
};

struct LineEditResult {
  std::string text;
  Key exitKey;  // none when there was no room to edit in
};

LineEditResult EditLine(WindowLayer& win, KeySource& keys, std::string text,
                        const LineEditOptions& options);
