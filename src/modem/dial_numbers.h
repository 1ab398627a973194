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

// The number in E.164 when libphonenumber reads it as a number of a possible length for its
// country, read for the default region (DOLVANE_REGION, else the locale's country, else US):
// "555-867-5309" is +15558675309. Nothing for short codes, star codes, pauses and numbers too
// short or too long.
std::optional<GlobalNumber> GlobalFormOf(std::string_view number);

// The RFC 3966 URI of a number that has no global form: its digits as a local number with the
// region's country code as its context, "tel:911;phone-context=+1" ("#" escaped, pauses left out);
// a number written with "+" stays global.
std::string LocalTelUri(std::string_view digits);
