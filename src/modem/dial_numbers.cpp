/*
 * Reduces a number to its dialable characters, or turns it into its global forms through the
 * platform's phone number functions.
 */
#include "modem/dial_numbers.h"

#include "platform/phone_numbers.h"

// "(212) 555-0100, 9" gives "2125550100,9".
std::string DigitsOf(std::string_view number) {
  std::string out;
  for (char c : number)
    if ((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == ',') out += c;
  return out;
}

std::optional<GlobalNumber> GlobalFormOf(std::string_view number) {
  const std::optional<E164Number> n = ReadAsE164(number, DefaultRegion());
  if (!n) return std::nullopt;
  return GlobalNumber{n->e164, TelUri(*n)};
}
