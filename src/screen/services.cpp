/*
 * Converts key codes, clock texts and letter case and writes text into cell images, in free
 * functions that keep no state.
 */
#include "screen/services.h"

int KeyCodeAt(std::string_view text, int n) {
  if (n < 1 || static_cast<size_t>(n) > text.size()) return -1;
  // Unsigned, so that codes from 128 up cannot be mistaken for the -1 of a missing character.
  return static_cast<unsigned char>(text[static_cast<size_t>(n - 1)]);
}

std::string ExtendedKey(int code) {
  std::string k(1, '\0');
  k += static_cast<char>(code);
  return k;
}

std::string SecondsToClock(std::int32_t s) {
  if (s < 0) s = 0;
  const int h = s / 3600, m = (s % 3600) / 60, sec = s % 60;
  std::string t = "00:00:00";
  // 3725 seconds give 01:02:05; the hours wrap at 100, so 360000 gives 00:00:00.
  t[0] = static_cast<char>('0' + (h / 10) % 10);
  t[1] = static_cast<char>('0' + h % 10);
  t[3] = static_cast<char>('0' + m / 10);
  t[4] = static_cast<char>('0' + m % 10);
  t[6] = static_cast<char>('0' + sec / 10);
  t[7] = static_cast<char>('0' + sec % 10);
  return t;
}

std::int32_t ClockToSeconds(std::string_view t) {
  // A missing pair counts as 0, so "01:02" gives 3720; the characters are not checked to be
  // digits.
  auto two = [&](size_t i) -> std::int32_t {
    if (t.size() < i + 2) return 0;
    return (static_cast<unsigned char>(t[i]) - '0') * 10 + (static_cast<unsigned char>(t[i + 1]) - '0');
  };
  return two(0) * 3600 + two(3) * 60 + two(6);
}

void PutCells(std::vector<std::uint16_t>& image, std::string_view text, int row, int col,
              std::uint8_t attr) {
  // Row 2, column 1 is index 81; text past column 80 runs on into the next row.
  size_t i = static_cast<size_t>((row - 1) * 80 + col);
  for (char c : text) {
    if (i >= image.size()) return;  // keep inside the image rather than trust every caller
    image[i++] = static_cast<std::uint16_t>((attr << 8) | static_cast<unsigned char>(c));
  }
}

std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string VisibleText(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 7 && c <= 13) c = ' ';
  return out;
}
