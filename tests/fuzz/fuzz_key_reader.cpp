// libFuzzer target for what the terminal sends: any bytes, fed in parts of any size, with the
// escape wait over at any point. No crash, every input is consumed (no endless loop, no pile of
// bytes kept), a mouse press is always on a cell, a paste's text is never longer than its cap
// and its line is never more than one.
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/key_decoder.h"
#include "platform/key_reader.h"
#include "platform/terminfo_headers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const bool locale = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  (void)locale;
  if (size < 2) return 0;
  // The first byte chooses the character set, the second how the rest is cut into reads.
  KeyCharset charset;
  charset.kind = static_cast<KeyCharset::Kind>(data[0] % 3);
  for (int i = 0; i < 128; ++i) charset.upper[static_cast<std::size_t>(i)] = (i % 5 == 0) ? 0 : 0xA0 + static_cast<char32_t>(i);
  KeyReader reader({{"\x1bOB", KEY_DOWN}, {"\x1b[1~", KEY_HOME}, {"\x1b[M", 0}, {"\x1b[<", 0}, {"\x7f", KEY_BACKSPACE}},
                   charset);
  const std::size_t part = 1 + data[1] % 16;
  const char* bytes = reinterpret_cast<const char*>(data) + 2;
  const std::size_t left = size - 2;
  std::size_t inputs = 0;
  auto drain = [&](bool waited) {
    while (std::optional<TermInput> in = reader.Next(waited)) {
      if (++inputs > left + 1) std::abort();  // more inputs than bytes: a loop
      if (in->event == TermInput::Event::Paste) {
        const std::u32string text = reader.TakePaste();
        if (text.size() > KeyReader::kPasteLineBytes) std::abort();
        for (const char32_t c : text)
          if (c == '\r' || c == '\n') std::abort();
      }
      if (in->event == TermInput::Event::Mouse) {
        const Key key = DecodeTerminalKey(*in);
        if (key.IsMouse() && (key.MouseRow() < 1 || key.MouseRow() > 25 || key.MouseCol() < 1 || key.MouseCol() > 80))
          std::abort();
      }
    }
  };
  for (std::size_t at = 0; at < left; at += part) {
    reader.Feed(bytes + at, std::min(part, left - at));
    drain(false);
    if (bytes[at] == '~') drain(true);  // the escape wait over now and then
  }
  drain(true);
  drain(true);
  if (reader.Incomplete()) std::abort();  // after the wait everything is taken as it is
  return 0;
}
