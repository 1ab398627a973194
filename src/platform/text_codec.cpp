#include "platform/text_codec.h"

#include <iconv.h>
#include <locale.h>

#include <cerrno>
#include <vector>

#include "platform/cp437.h"

namespace {

// glibc's transliteration follows LC_CTYPE: under "C" it turns Cyrillic into Latin letters but
// Ł into '?'. The conversion must not change with the user's locale, so it runs under C.UTF-8.
class FixedCtype {
 public:
  FixedCtype() {
    if (fixed_ == nullptr) fixed_ = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (fixed_ != nullptr) previous_ = ::uselocale(fixed_);
  }
  ~FixedCtype() {
    if (previous_ != nullptr) ::uselocale(previous_);
  }
  FixedCtype(const FixedCtype&) = delete;
  FixedCtype& operator=(const FixedCtype&) = delete;

 private:
  static inline locale_t fixed_ = nullptr;  // made once, kept for the run
  locale_t previous_ = nullptr;
};

// Runs iconv over the whole input; false on an invalid or incomplete sequence.
bool RunIconv(iconv_t cd, std::string_view in, std::string& out) {
  std::vector<char> inBuf(in.begin(), in.end());
  char* ip = inBuf.data();
  size_t inLeft = inBuf.size();
  char buf[4096];
  for (;;) {
    char* op = buf;
    size_t outLeft = sizeof buf;
    const size_t r = ::iconv(cd, inLeft > 0 ? &ip : nullptr, &inLeft, &op, &outLeft);
    out.append(buf, static_cast<size_t>(op - buf));
    if (r != static_cast<size_t>(-1)) {
      if (inLeft == 0) {
        // Flush any shift state.
        op = buf;
        outLeft = sizeof buf;
        ::iconv(cd, nullptr, nullptr, &op, &outLeft);
        out.append(buf, static_cast<size_t>(op - buf));
        return true;
      }
      continue;
    }
    if (errno != E2BIG) return false;
  }
}

}  // namespace

char32_t NextUtf8(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(pos);
  int extra = 0;
  char32_t u = 0;
  if (c < 0x80) {
    ++pos;
    return c;
  } else if (c >= 0xC2 && c <= 0xDF) {
    extra = 1, u = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2, u = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3, u = c & 0x07;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (pos + static_cast<size_t>(extra) >= text.size()) {  // cut off at the end
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char cc = byte(pos + static_cast<size_t>(i));
    if ((cc & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    u = (u << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  const bool overlong = (extra == 2 && u < 0x800) || (extra == 3 && u < 0x10000);
  if (overlong || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) {
    ++pos;
    return 0xFFFD;
  }
  pos += static_cast<size_t>(extra) + 1;
  return u;
}

bool IsValidUtf8(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t before = pos;
    if (NextUtf8(text, pos) == 0xFFFD) {
      // A real U+FFFD is three bytes long; a replacement for damage moves one.
      if (pos - before != 3) return false;
    }
  }
  return true;
}

Cp437Character ConvertToCp437(char32_t u) {
  if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0xFFFD) return {};
  const int code = UnicodeToCp437(u);
  if (code > 0) return {Cp437Fate::kExact, std::string(1, static_cast<char>(code))};

  FixedCtype ctype;
  const iconv_t cd = ::iconv_open("CP437//TRANSLIT", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in;
  AppendUtf8(in, u);
  std::string out;
  const bool ok = RunIconv(cd, in, out);
  ::iconv_close(cd);
  // iconv writes '?' for what it cannot transliterate.
  if (!ok || out.empty() || out.find('?') != std::string::npos) return {};
  return {Cp437Fate::kTransliterated, out};
}

Cp437Text Utf8ToCp437(std::string_view utf8) {
  Cp437Text result;
  result.bytes.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    const size_t start = pos;
    const char32_t u = NextUtf8(utf8, pos);
    if (u == '\t' || u == '\n' || u == '\r' || u == '\v' || u == '\f') {
      result.bytes += ' ';
      continue;
    }
    const Cp437Character c = ConvertToCp437(u);
    switch (c.fate) {
      case Cp437Fate::kExact:
        result.bytes += c.bytes;
        break;
      case Cp437Fate::kTransliterated:
        result.bytes += c.bytes;
        result.transliterated = true;
        break;
      case Cp437Fate::kRefused:
        result.bytes += '?';
        result.refused = true;
        // A byte that was not UTF-8 is named by its value, not echoed.
        if (u == 0xFFFD && pos - start != 3)
          result.refusedCharacters += "\\x" + std::string{"0123456789ABCDEF"[static_cast<unsigned char>(utf8[start]) >> 4],
                                                         "0123456789ABCDEF"[static_cast<unsigned char>(utf8[start]) & 15]};
        else if (u < 0x20)
          result.refusedCharacters += "^" + std::string(1, static_cast<char>(u + 64));
        else
          result.refusedCharacters.append(utf8.substr(start, pos - start));
        break;
    }
  }
  return result;
}

bool ConvertToUtf8(std::string_view text, const std::string& charset, std::string& utf8) {
  utf8.clear();
  const iconv_t cd = ::iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  const bool ok = RunIconv(cd, text, utf8);
  ::iconv_close(cd);
  return ok;
}
