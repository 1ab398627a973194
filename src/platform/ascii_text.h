#pragma once
// The program's one set of small string helpers. The case rules are for ASCII-only words
// (keywords, option names, property names, keys): other bytes pass through unchanged, whatever
// character set they belong to.
#include <string>
#include <string_view>

// Blanks and tabs (or the characters given) off both ends.
inline std::string Trim(std::string_view s, std::string_view blanks = " \t") {
  const size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(blanks) - b + 1));
}

// The letters A-Z / a-z only.
inline std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}
inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
inline std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

// `unit` written `times` times.
inline std::string Repeat(std::string_view unit, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += unit;
  return s;
}
