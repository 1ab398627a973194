#pragma once
// Scans over the bytes of an input line eight at a time: the readers look at every byte of a
// file, and most bytes are plain printable ASCII that needs no closer look.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace text_scan {

static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");

inline std::uint64_t Word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The first byte below 0x20 (a line end, a tab, another control byte) at or after `from`, or
// the text's size when there is none.
inline size_t FindControl(std::string_view text, size_t from) {
  const char* p = text.data();
  size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    const std::uint64_t w = Word(p + i);
    // A byte below 0x20 sets its high bit here (bytes past one may be set falsely; the lowest is
    // always right). Bytes of 0x80 and above never do.
    const std::uint64_t below = (w - 0x2020202020202020ULL) & ~w & 0x8080808080808080ULL;
    if (below != 0) return i + static_cast<size_t>(std::countr_zero(below) >> 3);
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(p[i]) < 0x20) return i;
  return text.size();
}

// Whether every byte is below 0x80.
inline bool IsAscii(std::string_view text) {
  const char* p = text.data();
  size_t i = 0;
  std::uint64_t any = 0;
  for (; i + 8 <= text.size(); i += 8) any |= Word(p + i);
  for (; i < text.size(); ++i) any |= static_cast<unsigned char>(p[i]);
  return (any & 0x8080808080808080ULL) == 0;
}

}  // namespace text_scan
