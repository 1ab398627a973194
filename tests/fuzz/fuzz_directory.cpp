// libFuzzer target for the directory file reader: any bytes, no crash, and the table's rules hold.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "records/phonelis_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static DirectoryTable table;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool whole = ParseDirectory(bytes, table);
  const int count = table.Count();
  if (count < 0 || count > kMaxEntries) std::abort();
  for (int i = 1; i <= kTableSlots; ++i) {
    if (table.At(i).size() != static_cast<size_t>(kEntryLength)) std::abort();
    if (i > count && table.At(i) != BlankEntry()) std::abort();
  }
  // What was read is written back and read again unchanged.
  if (whole) {
    static DirectoryTable again;
    if (!ParseDirectory(FormatDirectory(table), again) || again.Count() != count) std::abort();
    for (int i = 1; i <= count; ++i)
      if (again.At(i) != table.At(i)) std::abort();
  }
  return 0;
}
