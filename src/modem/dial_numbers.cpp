/*
 * Reduces a written dial number to its dialable characters and builds its global or local
 * telephone URI.
 */
#include "modem/dial_numbers.h"

#include "platform/phone_numbers.h"

std::string DigitsOf(std::string_view number) {
  std::string out;
  for (char c : number)
    if ((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == ',') out += c;
  return out;
}

std::optional<GlobalNumber> GlobalFormOf(std::string_view number) {
  const std::optional<E164Number> n = ReadAsPossibleE164(number, DefaultRegion());
  if (!n) return std::nullopt;
  return GlobalNumber{n->e164, TelUri(*n)};
}

std::string LocalTelUri(std::string_view digits) {
  std::string uri = "tel:";
  for (const char c : digits) {
    if (c == ',') continue;  // a pause means nothing to whoever takes the URI
    if (c == '#') {
      uri += "%23";
    } else {
      uri += c;
    }
  }
  // Past the four characters of "tel:", a leading "+" marks a global number, which takes no
  // context.
  if (uri.size() > 4 && uri[4] == '+') return uri;
  // A region without a known country code counts as 1. There "#31#" becomes
  // "tel:%2331%23;phone-context=+1".
  const int country = CountryCodeOf(DefaultRegion());
  return uri + ";phone-context=+" + std::to_string(country == 0 ? 1 : country);
}
