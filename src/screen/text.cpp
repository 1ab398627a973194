#include "screen/text.h"

std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string VisibleText(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 7 && c <= 13) c = ' ';
  return out;
}

std::string Repeat(std::string_view unit, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += unit;
  return s;
}
