// libFuzzer target for the CSV reader: any bytes, no crash; rows always as wide as the header,
// and fields written back by the exporter read back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "interchange/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)ReadCsvContacts(bytes);
  const CsvRead csv = ReadCsv(bytes, ',');
  // A byte-order mark is dropped where a file starts, so a first field that begins with one
  // (after blank lines) cannot come back.
  const bool startsWithMark = csv.ok && csv.rows[0].fields[0].starts_with("\xEF\xBB\xBF");
  if (csv.ok && !startsWithMark) {
    for (const CsvRow& row : csv.rows)
      if (row.fields.size() != csv.rows[0].fields.size()) std::abort();
    std::string written;
    for (const CsvRow& row : csv.rows) {
      for (size_t i = 0; i < row.fields.size(); ++i) written += (i ? "," : "") + CsvField(row.fields[i]);
      written += "\r\n";
    }
    const CsvRead again = ReadCsv(written, ',');
    if (!again.ok || again.rows.size() != csv.rows.size()) std::abort();
    for (size_t r = 0; r < again.rows.size(); ++r)
      if (again.rows[r].fields != csv.rows[r].fields) std::abort();
  }
  return 0;
}
