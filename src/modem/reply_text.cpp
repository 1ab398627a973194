#include "modem/reply_text.h"

#include "platform/cp437.h"

namespace {

// One code point from the front of `s`; a byte that does not start a valid sequence counts as
// one unknown character.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? b : b & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c >> 6) != 2) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += len;
  return cp;
}

}  // namespace

std::string ReplyText(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size() && out.size() < kReplyWidth) {
    const char32_t cp = NextCodePoint(utf8, i);
    if (cp < 32 || cp == 127) {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    const int code = UnicodeToCp437(cp);
    out += code >= 32 && code != 127 ? static_cast<char>(code) : '?';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}
