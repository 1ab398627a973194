/*
 * The longest matching prefix gives an index, and that the start of a NUL-ended name in
 * kPlaceNames.
 */
#include "numbering/places.h"

#include "numbering/exchange_places.h"
#include "numbering/prefix_lookup.h"

std::string_view PlaceOfNationalNumber(std::string_view digits) {
  const ExchangePlace* found = LongestPrefix(kExchangePlaces, digits);
  if (found == nullptr || found->place >= kPlaceStarts.size()) return {};
  return &kPlaceNames[kPlaceStarts[found->place]];
}
