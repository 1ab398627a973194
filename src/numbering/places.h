#pragma once
// Where a North American number rings, from the exchange-level data.
#include <string_view>

// The place of a national number (its ten digits): the exchange's town ("Jersey City, NJ"), else
// what the data says of the area code alone (a city, or only the state: "New Jersey"); code page
// 437. Empty when the data has nothing.
std::string_view PlaceOfNationalNumber(std::string_view digits);
