#include "screen/text.h"

#include "platform/text_codec.h"

std::string VisibleText(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 7 && c <= 13) c = ' ';
  return out;
}

TypedText TextOfKey(Key key) {
  if (key.IsChar()) return {std::string(1, key.Character()), false};
  if (!key.IsUnicode()) return {};
  Cp437Character c = ConvertToCp437(key.CodePoint());
  if (c.fate == Cp437Fate::kRefused) return {{}, true};
  for (const char b : c.bytes)
    if (static_cast<unsigned char>(b) < 0x20 || b == 0x7F) return {{}, true};
  return {std::move(c.bytes), false};
}
