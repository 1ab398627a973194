#include "platform/shown_text.h"

#include <algorithm>

namespace {

// The length of the UTF-8 sequence that starts with `lead`, 0 when it cannot start one.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Code points that reorder or hide the text around them (a name that turns the rest of the
// message around), or that a terminal acts on.
bool Harmful(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string Shown(std::string_view text, size_t limit) {
  std::string out;
  out.reserve(std::min(text.size(), limit * 4) + 3);
  size_t shown = 0;
  for (size_t i = 0; i < text.size();) {
    if (shown == limit) {
      out += "...";
      break;
    }
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t n = SequenceLength(lead);
    char32_t c = lead;
    bool valid = n != 0 && i + n <= text.size();
    if (valid && n > 1) {
      c = lead & (0x7F >> n);
      for (size_t k = 1; k < n && valid; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        valid = (b & 0xC0) == 0x80;
        c = (c << 6) | (b & 0x3F);
      }
      // Overlong forms, surrogates and code points past U+10FFFF are no text.
      static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
      valid = valid && c >= kLeast[n] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    }
    if (!valid) {
      out += '?';
      ++i;
    } else {
      if (Harmful(c))
        out += '?';
      else
        out.append(text.substr(i, n));
      i += n;
    }
    ++shown;
  }
  return out;
}
