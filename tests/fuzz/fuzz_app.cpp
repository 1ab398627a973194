// Random key streams into a whole App on fakes: nothing may crash or hang, and phonelis must always
// load back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "directory/directory_file.h"
#include "support/scenario.h"

namespace {

constexpr int kExtended[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83};
constexpr char kCommandKeys[] = "\r\x1b\t\bACDEFGHMNPQSTVXZYU+-<>=.,0123456789";

// Characters beyond ASCII as a UTF-8 terminal gives them: own glyphs, transliterations, several
// bytes, refusals and glyphs of the control range.
constexpr char32_t kTyped[] = {U'é', U'Ñ', U'ß', U'½', U'│', U'Ł', U'ő', U'€', U'“', U'И',
                               U'中', U'😀', U'♪', U'☺', U'⌂', U'\u00A0'};

Key KeyFor(std::uint8_t b, std::uint8_t next) {
  if (b < 40) return Key::Extended(kExtended[next % std::size(kExtended)]);
  if (b < 80) return Key::Char(kCommandKeys[next % (sizeof kCommandKeys - 1)]);
  if (b >= 200 && b < 216) return Key::Unicode(kTyped[b - 200]);
  return Key::Char(static_cast<char>(b < 128 ? b : (b & 0x7F) | 0x20));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4000) return 0;
  Scenario s;
  s.env["SHELL"] = "/bin/true";
  s.Directory({Entry("Ann", "555-0001", "first"), Entry("Bob", "x555-0002", "second"),
               Entry("Cy", "555-0003", "third")});
  s.serial.Reply("OK\r\nCONNECT\r\n", 100);
  s.PassTitle();
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    // Never leave through Esc on the directory screen before the input is used up: the key stream
    // decides, Esc included, and a run simply ends where the keys do.
    s.term.Press(KeyFor(data[i], data[i + 1]));
    if (data[i] == 255) s.term.Wait(1000 + data[i + 1] * 40.0);
  }
  s.Run("");
  if (FileExists("phonelis")) {
    DirectoryTable table;
    if (!ParseDirectory(ReadFileBytes("phonelis"), table)) std::abort();
    const std::string bytes = ReadFileBytes("phonelis");
    if (bytes != FormatDirectory(table)) std::abort();
  }
  return 0;
}
