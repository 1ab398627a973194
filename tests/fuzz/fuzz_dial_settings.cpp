// libFuzzer target for dolvane.conf and the dial command lines: any bytes, no crash; a faulty
// file sets nothing but its problem; a command line that splits gives words in which placeholders
// from directory text never add a word.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "modem/command_words.h"
#include "modem/dial_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const DialSettings s = MakeDialSettings("", "", bytes);
  if (!s.problem.empty() && (s.route != DialRoute::Modem || !s.dialCommand.empty())) std::abort();
  if (s.route == DialRoute::Baresip && (s.port < 1 || s.port > 65535 || s.host.empty())) std::abort();

  const CommandWords words = SplitCommandLine(bytes);
  if (words.error.empty()) {
    if (words.words.empty()) std::abort();
    DialValues v;
    v.name = bytes;  // the directory's text, as hostile as the line itself
    v.number = "{name} ' \" $(x)";
    if (FillPlaceholders(words.words, v).size() != words.words.size()) std::abort();
  }
  return 0;
}
