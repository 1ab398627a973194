#pragma once
// Code page 437 text written in the source as the characters it shows on the screen:
// "╔═╗"_cp437 is the three bytes C9 CD BB, "↑"_cp437 the byte 18. Printable ASCII stands for
// itself; a character the code page cannot show does not compile.
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/cp437_table.h"

namespace cp437_literal {

template <std::size_t N>
struct Utf8 {
  char bytes[N]{};
  consteval Utf8(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
  constexpr std::string_view View() const { return {bytes, N - 1}; }
};

// Never defined: a call to one in a constant expression does not compile, and says why.
void NotUtf8() noexcept;
void NotInCodePage437() noexcept;

constexpr std::size_t Characters(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

constexpr char32_t Next(std::string_view utf8, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(utf8[i++]);
  const int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0) NotUtf8();
  char32_t u = more == 0 ? lead : lead & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) NotUtf8();
    u = (u << 6) | (static_cast<unsigned char>(utf8[i++]) & 0x3F);
  }
  return u;
}

constexpr char ByteOf(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<char>(u);
  for (std::size_t b = 1; b < 0xFF; ++b)
    if (kCp437Glyphs[b] == u && (b < 0x20 || b >= 0x7F)) return static_cast<char>(b);
  NotInCodePage437();
  return '?';
}

template <Utf8 kText>
inline constexpr auto kBytes = [] {
  std::array<char, Characters(kText.View())> bytes{};
  std::size_t i = 0;
  for (char& b : bytes) b = ByteOf(Next(kText.View(), i));
  return bytes;
}();

}  // namespace cp437_literal

template <cp437_literal::Utf8 kText>
consteval std::string_view operator""_cp437() {
  return {cp437_literal::kBytes<kText>.data(), cp437_literal::kBytes<kText>.size()};
}
