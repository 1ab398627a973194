#pragma once
// What a North American number tells of the person called: the local time there, from the zones
// of its area code.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The area code of a North American number: ten digits, or eleven beginning with the country
// code 1, with nothing between them but blanks, hyphens, dots, parentheses, slashes and a leading
// "+". Anything else (a local number, an extension, a pause, a number abroad) has none: "".
std::string NorthAmericanAreaCode(std::string_view number);

// The callee's local time, "HH:MM", at the instant: when the number's area code lies in one zone,
// or in zones whose clocks read the same then; nothing when that time is not certain.
std::optional<std::string> CalleeLocalTime(std::string_view number, std::int64_t unixSeconds);
