#pragma once
// The forms of a dial number that other ways of calling want.
#include <optional>
#include <string>
#include <string_view>

// The number without its separators: digits, "+", "*", "#" and the pause comma are kept.
std::string DigitsOf(std::string_view number);

struct GlobalNumber {
  std::string e164;  // "+12125550100"
  std::string tel;   // "tel:+12125550100", with ";ext=" when the number has an extension
};

// The number in E.164 when libphonenumber can read it as a whole telephone number of the default
// region (DOLVANE_REGION, else the locale's country, else US); nothing for short codes, star
// codes, pauses and incomplete numbers.
std::optional<GlobalNumber> GlobalFormOf(std::string_view number);
