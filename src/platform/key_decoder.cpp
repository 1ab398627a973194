#include "platform/key_decoder.h"

#include <string>

#include "platform/terminfo_headers.h"

namespace {

Key Extended(int scanCode) { return Key::Extended(scanCode); }

struct KeyCodeMapping {
  int curses;
  int scanCode;
};

// Keypad corners are the same keys as the cursor block (num lock off on a PC).
constexpr KeyCodeMapping kExtended[] = {
    {KEY_HOME, 71}, {KEY_UP, 72},   {KEY_PPAGE, 73}, {KEY_LEFT, 75}, {KEY_RIGHT, 77},
    {KEY_END, 79},  {KEY_DOWN, 80}, {KEY_NPAGE, 81}, {KEY_IC, 82},   {KEY_DC, 83},
    {KEY_A1, 71},   {KEY_A3, 73},   {KEY_C1, 79},    {KEY_C3, 81},   {KEY_BTAB, 15},
};

constexpr std::uint32_t kEsc = 27;

// Alt and a key of the PC keyboard: the key's characters, unshifted and shifted, and its code.
struct AltKey {
  char plain, shifted;
  int scanCode;
};
constexpr AltKey kAltKeys[] = {
    {'q', 'Q', 16},  {'w', 'W', 17},  {'e', 'E', 18},  {'r', 'R', 19},  {'t', 'T', 20},
    {'y', 'Y', 21},  {'u', 'U', 22},  {'i', 'I', 23},  {'o', 'O', 24},  {'p', 'P', 25},
    {'[', '{', 26},  {']', '}', 27},  {'a', 'A', 30},  {'s', 'S', 31},  {'d', 'D', 32},
    {'f', 'F', 33},  {'g', 'G', 34},  {'h', 'H', 35},  {'j', 'J', 36},  {'k', 'K', 37},
    {'l', 'L', 38},  {';', ':', 39},  {'\'', '"', 40}, {'`', '~', 41},  {'\\', '|', 43},
    {'z', 'Z', 44},  {'x', 'X', 45},  {'c', 'C', 46},  {'v', 'V', 47},  {'b', 'B', 48},
    {'n', 'N', 49},  {'m', 'M', 50},  {',', '<', 51},  {'.', '>', 52},  {'/', '?', 53},
    {'1', '!', 120}, {'2', '@', 121}, {'3', '#', 122}, {'4', '$', 123}, {'5', '%', 124},
    {'6', '^', 125}, {'7', '&', 126}, {'8', '*', 127}, {'9', '(', 128}, {'0', ')', 129},
    {'-', '_', 130}, {'=', '+', 131},
    {'\r', '\n', 28}, {'\b', '\x7f', 14}, {'\t', '\t', 165},  // Enter, Backspace, Tab
};

}  // namespace

int AltScanCode(std::uint32_t c) {
  for (const AltKey& k : kAltKeys)
    if (c == static_cast<unsigned char>(k.plain) || c == static_cast<unsigned char>(k.shifted))
      return k.scanCode;
  return 0;
}

Key DecodeTerminalKey(TermInput in) {
  if (in.event == TermInput::Event::Paste) return Key::Paste();
  if (in.event == TermInput::Event::Mouse) {
    const auto button = static_cast<MouseButton>(in.value & 0xFF);
    const int row = static_cast<int>((in.value >> 8) & 0xFF);
    const int col = static_cast<int>((in.value >> 16) & 0xFF);
    if (row < 1 || row > 25 || col < 1 || col > 80 || button > MouseButton::WheelDown) return {};
    return Key::Mouse(button, row, col);
  }
  if (in.isKeyCode) {
    const int code = static_cast<int>(in.value);
    if (code >= KEY_F(1) && code <= KEY_F(10)) return Extended(59 + code - KEY_F(1));
    if (code == KEY_F(11)) return Extended(133);
    if (code == KEY_F(12)) return Extended(134);
    if (code == KEY_BACKSPACE) return keys::Backspace;
    if (code == KEY_ENTER) return keys::Enter;
    for (const KeyCodeMapping& m : kExtended)
      if (m.curses == code) return Extended(m.scanCode);
    return {};
  }
  const std::uint32_t c = in.value;
  switch (c) {
    case 0:
      return {};  // Ctrl+Space: a lone character 0 would read as a broken extended key
    case 10:
    case 13:
      return keys::Enter;
    case 8:
    case 127:
      return keys::Backspace;
    default:
      break;
  }
  if (c < 0x80) return Key::Char(static_cast<char>(c));
  // C1 controls and what is no character at all type nothing. The rest is given as typed: the
  // text fields turn it into code page 437 (a typed glyph of the control range must not become a
  // control key, a letter with no glyph must not become a command).
  if (c < 0xA0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
  return Key::Unicode(static_cast<char32_t>(c));
}

EscapeSequence DecodeEscapeSequence(const std::vector<TermInput>& following) {
  if (following.empty()) return {};
  const TermInput& first = following[0];
  if (first.event != TermInput::Event::None) return {};  // Esc, then a paste or a click
  if (first.isKeyCode) return {1, {}};  // Alt with a key the terminal did recognise
  if (first.value == kEsc) return {};   // Esc pressed twice
  auto charAt = [&](std::size_t i) -> std::uint32_t {
    const bool plain = i < following.size() && !following[i].isKeyCode &&
                       following[i].event == TermInput::Event::None;
    return plain ? following[i].value : 0;
  };
  if (first.value == 'O') {  // SS3: cursor keys in application mode, F1-F4
    const std::uint32_t c = charAt(1);
    if (c == 0) return {1, Extended(AltScanCode('O'))};  // nothing follows: Alt+O
    static constexpr const char* kSs3 = "ABCDHFPQRS";
    static constexpr int kSs3Codes[] = {72, 80, 77, 75, 71, 79, 59, 60, 61, 62};
    for (int i = 0; kSs3[i] != '\0'; ++i)
      if (c == static_cast<std::uint32_t>(kSs3[i])) return {2, Extended(kSs3Codes[i])};
    return {2, {}};
  }
  if (first.value != '[') {
    const int alt = AltScanCode(first.value);
    return {1, alt != 0 ? Extended(alt) : Key()};
  }
  // The Linux console's F1-F5: ESC [ [ A..E.
  if (charAt(1) == '[') {
    const std::uint32_t c = charAt(2);
    if (c >= 'A' && c <= 'E') return {3, Extended(59 + static_cast<int>(c - 'A'))};
    return {c == 0 ? 2u : 3u, {}};
  }
  // CSI: parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte 0x40-0x7E.
  std::size_t i = 1;
  std::string params;
  while (charAt(i) >= 0x20 && charAt(i) <= 0x3F) params += static_cast<char>(charAt(i++));
  const std::uint32_t final = charAt(i);
  if (final < 0x40 || final > 0x7E) return {i, {}};  // cut short
  ++i;
  // Only unmodified keys: with a modifier (";5") they are other keys, which the program lacks.
  if (params.empty() || params == "1") {
    static constexpr const char* kLetters = "ABCDHF";
    static constexpr int kLetterCodes[] = {72, 80, 77, 75, 71, 79};
    for (int k = 0; kLetters[k] != '\0'; ++k)
      if (final == static_cast<std::uint32_t>(kLetters[k])) return {i, Extended(kLetterCodes[k])};
  }
  if (final == '~') {
    struct Tilde {
      const char* number;
      int code;
    };
    static constexpr Tilde kTilde[] = {
        {"1", 71},  {"2", 82},  {"3", 83},  {"4", 79},  {"5", 73},  {"6", 81},  {"7", 71},
        {"8", 79},  {"11", 59}, {"12", 60}, {"13", 61}, {"14", 62}, {"15", 63}, {"17", 64},
        {"18", 65}, {"19", 66}, {"20", 67}, {"21", 68}, {"23", 133}, {"24", 134},
    };
    for (const Tilde& t : kTilde)
      if (params == t.number) return {i, Extended(t.code)};
  }
  return {i, {}};
}
