#pragma once
// Numbers read as E.164: libphonenumber's reading (platform/phone_numbers.h), and our own for the
// North American area codes newer than its data (Debian 12's libphonenumber 8.12.57 knows neither
// 942 nor 324, so "(942) 555-0123" would otherwise stay text).
#include <optional>
#include <string>
#include <string_view>

#include "platform/phone_numbers.h"

// "+1" and the ten digits of a number of the North American form whose area code our table knows:
// NXX-NXX-XXXX (neither code begins with 0 or 1, the exchange is no N11 service code such as 411),
// alone, after "1" or after "+1", with only blanks, hyphens, dots, parentheses and slashes between
// the digits. Without "+1" only where `inNorthAmerica` (numbers are read for a region of country
// code 1). Nothing for anything else: an extension, a pause, letters, a code we do not know.
std::optional<std::string> NorthAmericanE164(std::string_view text, bool inNorthAmerica);

// The number in E.164 as libphonenumber reads it (ReadAsE164); where it reads no valid number, as
// NorthAmericanE164 does. Nothing while libphonenumber cannot be loaded: every number then stays
// text as written, as the commands' message says.
std::optional<E164Number> ReadNumberAsE164(std::string_view text, const std::string& region);
