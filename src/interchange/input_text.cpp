/*
 * Brings a file's bytes to text the readers can parse: byte-order mark first, then the test for
 * binary data, then the character set. UTF-16 must be converted before the test, since its plain
 * letters carry NUL bytes that would fail it.
 */
#include "interchange/input_text.h"

#include <algorithm>

#include "platform/text_codec.h"

int LineOfOffset(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

InputText PrepareInput(std::string_view bytes, bool keepEightBit) {
  InputText in;
  if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    if (!ConvertToUtf8(bytes, "UTF-16", in.text)) {
      in.ok = false;
      in.error = {0, "damaged UTF-16 text"};
      return in;
    }
    in.remark = "read as UTF-16";
    // A mark that survives the conversion would stick to the first header or property name.
    if (in.text.rfind("\xEF\xBB\xBF", 0) == 0) in.text.erase(0, 3);
    bytes = in.text;
  } else {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    in.text.assign(bytes);
  }
  // Text files have no NUL and hardly any control bytes besides tab, line ends and form feed.
  int controls = 0;
  for (size_t i = 0; i < in.text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(in.text[i]);
    const bool control = c == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A);
    if (!control) continue;
    // A few stray control bytes (Outlook's vertical tabs) do not make a text binary.
    if (c == 0 || (++controls > 8 && controls * 100 > static_cast<int>(std::min<size_t>(in.text.size(), 1 << 30)))) {
      // Nine control bytes in 800 get here (900 > 800), nine in 1000 do not; one NUL is enough.
      in.ok = false;
      in.error = {LineOfOffset(in.text, i), "a binary file, not text"};
      return in;
    }
  }
  if (!keepEightBit && !IsValidUtf8(in.text)) {
    std::string converted;
    if (!ConvertToUtf8(in.text, "WINDOWS-1252", converted) && !ConvertToUtf8(in.text, "ISO-8859-1", converted)) {
      in.ok = false;
      in.error = {0, "text in an unknown character set"};
      return in;
    }
    in.text = std::move(converted);
    in.remark = "not UTF-8; read as Windows-1252";
  }
  return in;
}
