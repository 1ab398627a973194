#include "modem/dial_numbers.h"

std::string DigitsOf(std::string_view number) {
  std::string out;
  for (char c : number)
    if ((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == ',') out += c;
  return out;
}

std::optional<GlobalNumber> GlobalFormOf(std::string_view) {
  return std::nullopt;  // libphonenumber comes with the phone-number module
}
