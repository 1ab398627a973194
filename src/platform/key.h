#pragma once
// One key press as the program sees it: nothing, a code page 437 character, an extended key named
// by its PC scan code (the function, cursor and editing keys, Alt+letter), or a typed character
// beyond ASCII by its Unicode code point, which only text fields take (through the code page 437
// converter). Two events arrive the same way: a paste (its text is fetched apart, and only text
// fields and Find take it, never as command keys) and a mouse button or wheel on a cell.
#include <cstdint>

enum class MouseButton : std::uint8_t { Left, Middle, Right, WheelUp, WheelDown };

class Key {
 public:
  constexpr Key() = default;  // no key
  static constexpr Key Char(char c) { return Key(Kind::Character, static_cast<std::uint8_t>(c)); }
  static constexpr Key Extended(int scanCode) {
    return Key(Kind::Extended, static_cast<std::uint8_t>(scanCode));
  }
  static constexpr Key Unicode(char32_t codePoint) {
    return Key(Kind::Unicode, static_cast<std::uint32_t>(codePoint));
  }
  static constexpr Key Paste() { return Key(Kind::Paste, 0); }
  // A press (or a wheel notch) on the cell at 1-based `row`, `col` of the 80x25 image.
  static constexpr Key Mouse(MouseButton button, int row, int col) {
    return Key(Kind::Mouse, static_cast<std::uint32_t>(button) |
                                (static_cast<std::uint32_t>(row & 0xFF) << 8) |
                                (static_cast<std::uint32_t>(col & 0xFF) << 16));
  }

  constexpr bool IsNone() const { return kind_ == Kind::None; }
  constexpr bool IsChar() const { return kind_ == Kind::Character; }
  constexpr bool IsExtended() const { return kind_ == Kind::Extended; }
  constexpr bool IsUnicode() const { return kind_ == Kind::Unicode; }
  constexpr bool IsPaste() const { return kind_ == Kind::Paste; }
  constexpr bool IsMouse() const { return kind_ == Kind::Mouse; }
  constexpr MouseButton Button() const { return static_cast<MouseButton>(code_ & 0xFF); }
  constexpr int MouseRow() const { return IsMouse() ? static_cast<int>((code_ >> 8) & 0xFF) : 0; }
  constexpr int MouseCol() const { return IsMouse() ? static_cast<int>((code_ >> 16) & 0xFF) : 0; }
  // The character (IsChar) or the scan code (IsExtended); 0 for no key.
  constexpr char Character() const { return IsChar() ? static_cast<char>(code_) : '\0'; }
  constexpr int ScanCode() const { return IsExtended() ? static_cast<int>(code_) : 0; }
  constexpr char32_t CodePoint() const { return IsUnicode() ? static_cast<char32_t>(code_) : 0; }
  // The character with a-z upper-cased: the program compares letters in upper case.
  constexpr char Upper() const {
    const char c = Character();
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  constexpr bool operator==(const Key&) const = default;

 private:
  enum class Kind : std::uint8_t { None, Character, Extended, Unicode, Paste, Mouse };
  constexpr Key(Kind kind, std::uint32_t code) : kind_(kind), code_(code) {}
  Kind kind_ = Kind::None;
  std::uint32_t code_ = 0;
};

namespace keys {
inline constexpr Key Enter = Key::Char('\r');
inline constexpr Key Esc = Key::Char('\x1b');
inline constexpr Key Tab = Key::Char('\t');
inline constexpr Key Backspace = Key::Char('\b');

// PC scan codes of the extended keys the program uses.
enum ScanCode : int {
  kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67,
  kF10 = 68, kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
  kPgDn = 81, kIns = 82, kDel = 83,
};

inline constexpr Key F1 = Key::Extended(kF1);
inline constexpr Key F2 = Key::Extended(kF2);
inline constexpr Key F10 = Key::Extended(kF10);
inline constexpr Key Home = Key::Extended(kHome);
inline constexpr Key Up = Key::Extended(kUp);
inline constexpr Key PgUp = Key::Extended(kPgUp);
inline constexpr Key Left = Key::Extended(kLeft);
inline constexpr Key Right = Key::Extended(kRight);
inline constexpr Key End = Key::Extended(kEnd);
inline constexpr Key Down = Key::Extended(kDown);
inline constexpr Key PgDn = Key::Extended(kPgDn);
inline constexpr Key Ins = Key::Extended(kIns);
inline constexpr Key Del = Key::Extended(kDel);
}  // namespace keys
