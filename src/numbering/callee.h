#pragma once
// What a North American number tells of the person called: the local time there, from the zones
// of its area code or exchange, and the place it rings in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The ten digits of a North American number: ten digits, or eleven beginning with the country
// code 1, with nothing between them but blanks, hyphens, dots, parentheses, slashes and a leading
// "+". Anything else (a local number, an extension, a pause, a number abroad) has none: "".
std::string NorthAmericanNumber(std::string_view number);

// Its first three digits, or "".
std::string NorthAmericanAreaCode(std::string_view number);

// The zones the number's area code or exchange lies in, blank-separated; "" when unknown.
std::string_view CalleeZones(std::string_view number);

// The callee's local time, "HH:MM", at the instant: when the number lies in one zone, or in
// zones whose clocks read the same then; nothing when that time is not certain.
std::optional<std::string> CalleeLocalTime(std::string_view number, std::int64_t unixSeconds);

// Where the number rings ("New York, NY", or only "New Jersey" for an exchange the data does not
// name), code page 437; nothing for a number that is not North American or a place unknown.
std::optional<std::string> CalleePlace(std::string_view number);
