#include "modem/reply_text.h"

#include "platform/text_codec.h"

std::string ReplyText(std::string_view utf8) {
  std::string out = Utf8ToCp437(utf8).bytes;
  // The glyphs of the control range include codes a window acts on (line feed, tab): none of
  // them has a place in a one-line reply.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  if (out.size() > kReplyWidth) out.resize(kReplyWidth);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}
