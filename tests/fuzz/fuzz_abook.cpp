// libFuzzer target for the abook reader: any bytes, no crash, an error always says what is wrong.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "interchange/abook_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const ContactsRead read = ReadAbookContacts(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read.ok && read.error.message.empty()) std::abort();
  return 0;
}
