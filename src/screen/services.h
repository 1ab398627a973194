#pragma once
// Small services: key codes, clock-text conversions and cell-image writing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Code of the n-th character (1-based) of a key text, or -1 when the text is shorter.
int KeyCodeAt(std::string_view text, int n);

// An extended key text: character 0 followed by the scan code.
std::string ExtendedKey(int code);

std::string SecondsToClock(std::int32_t s);
std::int32_t ClockToSeconds(std::string_view t);

// Writes text with one attribute into an 80-column cell image whose first element is index 1
// (element 0 unused), starting at (row, col), both 1-based. Cells are (attr << 8) | char.
void PutCells(std::vector<std::uint16_t>& image, std::string_view text, int row, int col,
              std::uint8_t attr);

// Text from a file or a key shown as it is, except codes 7-13, which a window would act on (bell,
// cursor moves, clear): those show as blanks.
std::string VisibleText(std::string_view s);

// Upper-cases the letters a-z only.
std::string UpperAscii(std::string_view s);

// Scan codes the program uses.
namespace key {
constexpr int F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67,
              F10 = 68, Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
              PgDn = 81, Ins = 82, Del = 83;
constexpr char Enter = 13, Esc = 27, Tab = 9, Backspace = 8;
}  // namespace key
