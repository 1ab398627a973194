#pragma once
// CSV as RFC 4180 has it, with a header line naming the columns.
#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"

struct CsvRow {
  std::vector<std::string> fields;
  int line = 0;  // where the row starts
};

struct CsvRead {
  std::vector<CsvRow> rows;  // the header is row 0
  bool ok = true;
  ReadError error;
};

// Quoted fields may hold the separator, doubled quotes and line ends. Every row must have as
// many fields as the header. `separator` 0 takes the one the header uses (',', ';' or tab).
CsvRead ReadCsv(std::string_view text, char separator = 0);

// Contacts from the columns that phones and mail programs write: Name, First Name / Last Name,
// Phone, Mobile, Home Phone, Business Phone, "Phone 1 - Value" with its "Phone 1 - Type", Notes ...
ContactsRead ReadCsvContacts(std::string_view bytes);

// One field, quoted when it holds a comma, a quote or a line end.
std::string CsvField(std::string_view text);
