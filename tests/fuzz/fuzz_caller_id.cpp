// libFuzzer target for what a modem prints while the phone rings: the line reader fed in pieces,
// each line read as a caller-ID line and taken into the caller, and the pop-up's lines made from
// it: no crash, every line within its width, no control code or byte beyond ASCII from the modem.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "modem/caller_id.h"
#include "modem/incoming_call.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ModemLineReader reader;
  NetworkCaller caller;
  for (size_t i = 0; i < bytes.size(); i += 5) {
    for (const std::string& line : reader.Feed(bytes.substr(i, 5))) {
      if (line.size() > ModemLineReader::kMaxLineKept) std::abort();
      caller.Take(ReadModemLine(line));
    }
  }
  const DirectoryTable table;
  for (const std::string& line : CallerLines(table, {}, caller, "", "", 42, 5)) {
    if (line.size() > 42) std::abort();
    for (const char c : line)
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) std::abort();
  }
  return 0;
}
