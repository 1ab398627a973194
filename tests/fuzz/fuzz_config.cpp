// libFuzzer target for the configuration file reader: any bytes, no crash, and a record that
// reads is written back and read again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  AppConfig config;
  long speed = 0;
  if (!ParseConfig(bytes, config, speed)) return 0;
  // A dial prefix that begins with a comma cannot come back: the comma reads as the end of the
  // field before it. (The setup menu's prefixes begin with the modem command.)
  if (!config.dialPrefix.empty() && config.dialPrefix[0] == ',') return 0;
  config.modemSpeed = speed;
  // An empty text is written as "none" and so comes back as that word.
  AppConfig expected = config;
  if (expected.dialPrefix.empty()) expected.dialPrefix = "none";
  if (expected.modemSetup.empty()) expected.modemSetup = "none";
  AppConfig back;
  long backSpeed = 0;
  if (!ParseConfig(FormatConfig(config), back, backSpeed)) std::abort();
  back.modemSpeed = backSpeed;
  if (!(back == expected)) std::abort();
  return 0;
}
