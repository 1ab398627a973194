/*
 * Fits text to a fixed width with blanks and takes trailing blanks off again.
 */
#include "records/phone_entry.h"

std::string PadField(std::string_view text, int width) {
  // A negative width would turn into a huge size_t below.
  if (width <= 0) return {};
  std::string s(text.substr(0, static_cast<size_t>(width)));
  s.resize(static_cast<size_t>(width), ' ');
  return s;
}

std::string TrimRight(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? "" : std::string(text.substr(0, end + 1));
}
