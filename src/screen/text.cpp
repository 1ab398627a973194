/*
 * Stateless string helpers that build box rows by single bytes, blank the codes a window would act
 * on, and turn one key into code page 437 bytes.
 */
#include "screen/text.h"

#include <algorithm>

#include "platform/text_codec.h"

std::string BoxRow(std::string_view shape, std::initializer_list<int> spans) {
  const char left = shape.front(), fill = shape[1], right = shape.back();
  // A three-character shape has no joint, so the fill stands in: "[=]" with spans 2 and 3 gives
  // six fills between the ends.
  const char joint = shape.size() > 3 ? shape[2] : fill;
  std::string row(1, left);
  bool first = true;
  for (const int width : spans) {
    if (!first) row += joint;
    first = false;
    row.append(static_cast<size_t>(std::max(width, 0)), fill);
  }
  return row + right;
}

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
  // One control byte refuses the whole conversion, so no partial text is returned.
  for (const char b : c.bytes)
    if (static_cast<unsigned char>(b) < 0x20 || b == 0x7F) return {{}, true};
  return {std::move(c.bytes), false};
}
