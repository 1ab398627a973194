/*
 * Reads a number as E.164 in two steps: ReadAsE164 first, then NorthAmericanE164 where that finds
 * nothing. The second step gathers the digits, drops a leading 1, and checks the form of the codes
 * and the area code against kAreaCodes.
 */
#include "numbering/e164.h"

#include <algorithm>
#include <utility>

#include "numbering/area_code_rows.h"

namespace {

bool KnownAreaCode(std::string_view code) {
  return std::any_of(kAreaCodes.begin(), kAreaCodes.end(), [code](const AreaCode& row) { return row.code() == code; });
}

bool Separator(char c) { return c == ' ' || c == '-' || c == '.' || c == '(' || c == ')' || c == '/'; }

}  // namespace

std::optional<std::string> NorthAmericanE164(std::string_view text, bool inNorthAmerica) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  const bool international = text[start] == '+';
  std::string digits;
  for (const char c : text.substr(international ? start + 1 : start)) {
    if (c >= '0' && c <= '9') {
      // A twelfth digit can fit no accepted form, so long input ends here.
      if (digits.size() == 11) return std::nullopt;
      digits += c;
    } else if (!Separator(c)) {
      return std::nullopt;
    }
  }
  // "12125550123" is cut to ten digits; "+2125550123" is refused, since a plus must be followed by
  // the 1.
  if (digits.size() == 11 && digits[0] == '1') {
    digits.erase(0, 1);
  } else if (international || digits.size() != 10) {
    return std::nullopt;  // "+" and another country, or not ten digits
  }
  if (!international && !inNorthAmerica) return std::nullopt;
  const bool nxx = digits[0] >= '2' && digits[3] >= '2';
  // Digits 3 to 5 are the exchange: in 2124110123 they read 411, a service code.
  const bool serviceCode = digits[4] == '1' && digits[5] == '1';
  if (!nxx || serviceCode || !KnownAreaCode(std::string_view(digits).substr(0, 3))) return std::nullopt;
  return "+1" + digits;
}

std::optional<E164Number> ReadNumberAsE164(std::string_view text, const std::string& region) {
  if (std::optional<E164Number> read = ReadAsE164(text, region)) return read;
  // Zero must stop here, or "+1" numbers would still be read without the library.
  const int country = CountryCodeOf(region);
  if (country == 0) return std::nullopt;  // no libphonenumber, or a region it does not know
  std::optional<std::string> e164 = NorthAmericanE164(text, country == 1);
  if (!e164) return std::nullopt;
  return E164Number{std::move(*e164), ""};
}
