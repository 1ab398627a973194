#pragma once
// The sixteen PC colours of the cell image, by the names the setup menu shows.

enum Color : int {
  kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kBrown, kWhite,
  kGray, kLightBlue, kLightGreen, kLightCyan, kLightRed, kLightMagenta, kYellow, kBrightWhite,
};
// Added to a foreground colour: the same colour, blinking.
inline constexpr int kBlink = 16;
