#pragma once
// One row of the area-code finder: a region text (a state or province, its main places in
// parentheses) and a three-digit code. The texts are held in the row itself, not pointed to, so
// that the table needs no relocation at start and is not read into memory before the finder is.
#include <cstddef>
#include <string_view>

inline constexpr std::size_t kAreaRegionWidth = 43;

struct AreaCode {
  char regionText[kAreaRegionWidth + 1];  // code page 437, ended by a NUL
  char codeText[4];
  constexpr std::string_view region() const { return regionText; }
  constexpr std::string_view code() const { return {codeText, 3}; }
};
