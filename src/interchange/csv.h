#pragma once
// CSV as RFC 4180 has it, with a header line naming the columns.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"
#include "interchange/input_text.h"

struct CsvRow {
  std::vector<std::string> fields;
  int line = 0;  // where the row starts
};

// The rows of a CSV text one at a time, the header first. Quoted fields may hold the separator,
// doubled quotes and line ends. Every row must have as many fields as the header. `separator` 0
// takes the one the header uses (',', ';' or tab). Blank lines are skipped.
class CsvRows {
 public:
  CsvRows(ByteSource& source, char separator);
  bool Next(CsvRow& row);  // false at the end and at damage (Failed())
  bool Failed() const { return failed_; }
  const ReadError& Error() const { return error_; }
  std::vector<std::string> Remarks() const { return lines_.Remarks(); }

 private:
  bool Fail(int line, std::string message);
  bool ReadRow(CsvRow& row);

  InputLines lines_;
  char separator_;
  size_t headerFields_ = 0;
  bool headerRead_ = false;
  std::string field_;
  bool failed_ = false;
  ReadError error_;
};

struct CsvRead {
  std::vector<CsvRow> rows;  // the header is row 0
  bool ok = true;
  ReadError error;
};
CsvRead ReadCsv(std::string_view text, char separator = 0);

// Contacts from the columns that phones and mail programs write: Name, First / Middle / Last
// Name, Organization Name, Phone, Mobile, Home Phone, Business Phone (Outlook's header),
// "Phone 1 - Value" with its "Phone 1 - Label" or "- Type" (Google's), Notes ...
class CsvContacts : public ContactReader {
 public:
  explicit CsvContacts(ByteSource& source);
  bool Next(Contact& contact) override;
  bool Failed() const override { return failed_ || rows_.Failed(); }
  const ReadError& Error() const override { return failed_ ? error_ : rows_.Error(); }
  std::vector<std::string> Remarks() const override { return rows_.Remarks(); }

 private:
  bool ReadHeader();

  struct PhoneColumn {
    size_t value;
    std::optional<size_t> kindColumn;  // "Phone 1 - Label" beside "Phone 1 - Value"
    std::string kind;
  };
  CsvRows rows_;
  bool headerRead_ = false;
  bool pending_ = false;  // abook's header-less file: its first row is a contact
  CsvRow row_;
  std::optional<size_t> name_, first_, middle_, last_, org_, nickname_, uid_;
  std::vector<size_t> notes_;
  std::vector<PhoneColumn> phones_;
  bool failed_ = false;
  ReadError error_;
};
ContactsRead ReadCsvContacts(std::string_view bytes);

// One field, quoted when it holds a comma, a quote or a line end.
std::string CsvField(std::string_view text);
