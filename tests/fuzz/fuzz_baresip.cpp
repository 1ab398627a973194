// libFuzzer target for what a control socket sends: the netstring reader fed in pieces, each
// payload read as a message, and the reply text made from it: no crash, the reply always fits the
// Dialing screen's reply area and holds no control codes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "modem/baresip_protocol.h"
#include "modem/reply_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  NetstringReader reader;
  for (size_t i = 0; i < bytes.size(); i += 7) {
    reader.Feed(bytes.substr(i, 7));
    while (auto payload = reader.Next()) {
      if (payload->size() > kMaxNetstring) std::abort();
      const BaresipMessage m = ReadBaresipMessage(*payload);
      for (const std::string* text : {&m.param, &m.data, &m.type}) {
        const std::string shown = ReplyText(*text);
        if (shown.size() > kReplyWidth) std::abort();
        for (char c : shown)
          if (static_cast<unsigned char>(c) < 32 || c == 127) std::abort();
      }
    }
  }
  return 0;
}
