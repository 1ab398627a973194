/*
 * Turns CSV bytes into rows and rows into contacts, and quotes single fields for writing. CsvRows
 * joins the lines of a quoted field, checks each row's width against the first and stops for good
 * at damage. CsvContacts pulls rows from it: ReadHeader runs once, on the first call of Next, and
 * maps columns to parts of a contact, and later rows are read through that map. Each layer keeps
 * its own error, so CsvContacts::Failed() looks at both.
 */
#include "interchange/csv.h"

#include <algorithm>

#include "platform/ascii_text.h"

namespace {

// Counts separators outside quotes only; a doubled quote flips the state twice and so changes
// nothing. One comma is enough to choose the comma: "a;b,c" gives ',', while a header of "Last,
// First";Phone with its first field quoted gives ';'. A line with none of the three gives ',' too.
char GuessSeparator(std::string_view header) {
  size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (const char c : header) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (commas == 0 && semicolons > 0) return ';';
  if (commas == 0 && tabs > 0) return '\t';
  return ',';
}

// The kind a column's name stands for ("Mobile Phone" -> "cell"), or nothing when it is no
// phone column. Outlook's export names its numbers this way.
std::optional<std::string> PhoneColumnKind(const std::string& header) {
  // Names are compared whole, so the caller passes them trimmed and in lower case. An empty kind
  // still means a phone column, one that says nothing about its kind; only nullopt means no phone
  // column.
  static const std::pair<const char*, const char*> kColumns[] = {
      {"phone", ""}, {"number", ""}, {"telephone", ""}, {"tel", ""}, {"phone number", ""},
      {"primary phone", ""}, {"mobile", "cell"}, {"mobile phone", "cell"}, {"cell", "cell"},
      {"cell phone", "cell"}, {"cellular", "cell"}, {"home phone", "home"}, {"home phone 2", "home"},
      {"business phone", "work"}, {"business phone 2", "work"}, {"work phone", "work"},
      {"company main phone", "main"}, {"other phone", "other"}, {"car phone", "car"},
      {"pager", "pager"}, {"home fax", "home fax"}, {"business fax", "work fax"},
      {"work fax", "work fax"}, {"fax", "fax"}, {"other fax", "fax"},
      {"workphone", "work"}, {"homephone", "home"}, {"mobilephone", "cell"},
      {"assistant's phone", "assistant"}, {"callback", "callback"}, {"isdn", "isdn"},
      {"radio phone", "radio"}, {"tty/tdd phone", "textphone"}, {"telex", "telex"},
  };
  for (const auto& [name, kind] : kColumns)
    if (header == name) return std::string(kind);
  return std::nullopt;
}

// The kind of a label column's value: Google writes "Mobile", "* Work" (the first is the
// primary one), "Home Fax", or whatever label the user gave.
std::string KindOfLabel(const std::string& label) {
  std::string clean = Trim(label);
  // A label of nothing but stars and spaces makes the search give npos; the min turns that into
  // the whole length, and the label becomes empty.
  clean.erase(0, std::min(clean.size(), clean.find_first_not_of("* ")));
  std::string l = LowerAscii(clean);
  if (l == "mobile" || l == "cell") return "cell";
  if (l == "home" || l == "work" || l == "pager" || l == "main" || l == "other") return l;
  if (l == "home fax" || l == "work fax") return l;
  if (l.find("fax") != std::string::npos) return "fax";
  // A label of the user's own keeps its letter case: "* Boss" gives "Boss", while "* Work" gives
  // "work" above.
  return clean;
}

}  // namespace

CsvRows::CsvRows(ByteSource& source, char separator) : lines_(source, false), separator_(separator) {}

bool CsvRows::Fail(int line, std::string message) {
  // Stays set, so Next gives no more rows after damage. The false returned lets callers fail and
  // return in one statement.
  failed_ = true;
  error_ = {line, std::move(message)};
  return false;
}

bool CsvRows::ReadRow(CsvRow& row) {
  std::string_view line;
  // False without Fail is the plain end of the text; Next tells the two apart by failed_.
  if (!lines_.Next(line)) return lines_.Failed() ? Fail(lines_.Error().line, lines_.Error().message) : false;
  if (separator_ == 0) separator_ = GuessSeparator(line);
  const char sep = separator_;
  row.fields.clear();
  row.line = lines_.Line();
  size_t pos = 0;
  for (;;) {
    field_.clear();
    if (pos < line.size() && line[pos] == '"') {
      // Kept for the message: an unclosed quote runs to the end of the text, and the line where it
      // opened is the useful one.
      const int quoteLine = lines_.Line();
      ++pos;
      for (;;) {
        const size_t quote = line.find('"', pos);
        if (quote == std::string_view::npos) {
          // The field goes on with its line end.
          field_.append(line.substr(pos));
          field_.append(lines_.LineEnd());
          // The rest of the line and its end are copied first, because Next replaces the line. An
          // empty line end means the text stops here with the quote still open.
          if (lines_.LineEnd().empty() || !lines_.Next(line)) {
            if (lines_.Failed()) return Fail(lines_.Error().line, lines_.Error().message);
            return Fail(quoteLine, "a quoted field is not closed");
          }
          pos = 0;
          continue;
        }
        field_.append(line.substr(pos, quote - pos));
        pos = quote + 1;
        // Two quotes in a row stand for one, and the field goes on; a single quote closes it.
        if (pos < line.size() && line[pos] == '"') {
          field_ += '"';
          ++pos;
          continue;
        }
        break;
      }
      // After the closing quote only the separator or the line end may follow.
      if (pos < line.size() && line[pos] != sep) return Fail(lines_.Line(), "text after the closing quote of a field");
    } else {
      // A quote inside an unquoted field is kept, as most readers do.
      const size_t end = std::min(line.size(), line.find(sep, pos));
      field_.append(line.substr(pos, end - pos));
      pos = end;
    }
    row.fields.push_back(field_);
    // A separator always promises another field, even at the end of the line: "a,b," goes round
    // once more with pos at the line's size and adds an empty third field.
    if (pos < line.size() && line[pos] == sep) {
      ++pos;
      continue;
    }
    return true;
  }
}

bool CsvRows::Next(CsvRow& row) {
  if (failed_) return false;
  for (;;) {
    if (!ReadRow(row)) {
      // Reached for an empty text or one of blank lines only. Damage already recorded by ReadRow
      // keeps its own message.
      if (!failed_ && !headerRead_) return Fail(0, "no header line");
      return false;
    }
    if (row.fields.size() == 1 && row.fields[0].empty()) continue;  // a blank line
    if (!headerRead_) {
      headerRead_ = true;
      headerFields_ = row.fields.size();
      return true;
    }
    // This check is what lets CsvContacts use column numbers from the header on any later row
    // without testing their range.
    if (row.fields.size() != headerFields_)
      return Fail(row.line, std::to_string(row.fields.size()) + " fields where the header has " +
                                std::to_string(headerFields_));
    return true;
  }
}

// After damage the rows read before it stay in the result, so a caller must look at ok.
CsvRead ReadCsv(std::string_view text, char separator) {
  CsvRead result;
  MemoryBytes source(text);
  CsvRows rows(source, separator);
  CsvRow row;
  while (rows.Next(row)) result.rows.push_back(row);
  if (rows.Failed()) {
    result.ok = false;
    result.error = rows.Error();
  }
  return result;
}

CsvContacts::CsvContacts(ByteSource& source) : rows_(source, 0) {}

bool CsvContacts::ReadHeader() {
  if (!rows_.Next(row_)) return false;
  const std::vector<std::string>& header = row_.fields;
  // Gathered first and joined after the loop, since a label column may stand on either side of its
  // value column.
  std::vector<std::pair<std::string, size_t>> kindColumns;  // "phone 1" -> its "- Label" column
  for (size_t i = 0; i < header.size(); ++i) {
    // Of two columns that match the same single field, such as "name" and "full name", the later
    // one is used; notes and phone columns add up instead.
    const std::string h = LowerAscii(Trim(header[i]));
    if (h == "name" || h == "full name" || h == "display name" || h == "fn" || h == "contact name")
      name_ = i;
    else if (h == "first name" || h == "given name" || h == "firstname" || h == "first")
      first_ = i;
    else if (h == "middle name" || h == "additional name")
      middle_ = i;
    else if (h == "last name" || h == "family name" || h == "surname" || h == "lastname" || h == "last")
      last_ = i;
    else if (h == "company" || h == "organization" || h == "organisation" || h == "organization 1 - name" ||
             h == "organization name")
      org_ = i;
    else if (h == "nickname" || h == "nick")
      nickname_ = i;
    else if (h == "uid")
      uid_ = i;
    else if (h == "notes" || h == "note" || h == "comment" || h == "comments")
      notes_.push_back(i);
    else if (const std::optional<std::string> kind = PhoneColumnKind(h))
      phones_.push_back({i, std::nullopt, *kind});
    else if (h.size() > 8 && h.ends_with(" - value") && h.find("phone") != std::string::npos)
      phones_.push_back({i, std::nullopt, ""});
    else if (h.size() > 7 && h.ends_with(" - type") && h.find("phone") != std::string::npos)
      kindColumns.emplace_back(h.substr(0, h.size() - 7), i);
    else if (h.size() > 8 && h.ends_with(" - label") && h.find("phone") != std::string::npos)
      kindColumns.emplace_back(h.substr(0, h.size() - 8), i);
  }
  for (PhoneColumn& p : phones_) {
    const std::string h = LowerAscii(Trim(header[p.value]));
    if (!h.ends_with(" - value")) continue;
    // The stem ties the columns together: "phone 1 - value" less its last 8 characters is "phone
    // 1", the same as "phone 1 - label" leaves.
    const std::string stem = h.substr(0, h.size() - 8);
    for (const auto& [kindStem, column] : kindColumns)
      if (kindStem == stem) p.kindColumn = column;
  }
  // abook writes its CSV without a header: name, mail, phone, notes, nickname. Told by the first
  // row, whose second field is empty or an address.
  if (!name_ && !first_ && !last_ && !org_ && phones_.empty() && header.size() == 5 &&
      (header[1].empty() || header[1].find('@') != std::string::npos)) {
    name_ = 0;
    phones_.push_back({2, std::nullopt, ""});
    notes_.push_back(3);
    nickname_ = 4;
    // The row in row_ is data and not a header, so Next must give it out before it reads another.
    pending_ = true;
  }
  if (!name_ && !first_ && !last_ && !org_ && phones_.empty()) {
    failed_ = true;
    error_ = {1, "no column for a name or a number in the header"};
    return false;
  }
  return true;
}

bool CsvContacts::Next(Contact& c) {
  if (failed_) return false;
  if (!headerRead_) {
    headerRead_ = true;
    if (!ReadHeader()) return false;
  }
  if (pending_)
    pending_ = false;
  else if (!rows_.Next(row_))
    return false;
  const CsvRow& row = row_;
  // A column the header lacks reads as empty text, so the fallbacks below need no test of their
  // own.
  const auto field = [&](const std::optional<size_t>& column) { return column ? Trim(row.fields[*column]) : ""; };
  c = Contact{};
  c.line = row.line;
  c.name = field(name_);
  // The parts serve only when there is no full name; empty ones leave no double space: "Ann", ""
  // and "Lee" give "Ann Lee".
  if (c.name.empty()) {
    for (const std::optional<size_t>& part : {first_, middle_, last_}) {
      const std::string t = field(part);
      if (!t.empty()) c.name += (c.name.empty() ? "" : " ") + t;
    }
  }
  // A company names the contact only when no person's name was found, and a nickname only when
  // there is no company either.
  if (c.name.empty()) c.name = field(org_);
  if (c.name.empty()) c.name = field(nickname_);
  c.uid = field(uid_);
  for (const size_t n : notes_) {
    const std::string t = Trim(row.fields[n]);
    if (!t.empty()) c.notes += (c.notes.empty() ? "" : " ") + t;
  }
  for (const PhoneColumn& p : phones_) {
    // Some programs put several numbers in one field, separated by " ::: ".
    std::string_view value = row.fields[p.value];
    // A label column belongs to the row and wins over the kind taken from the header.
    const std::string kind = p.kindColumn ? KindOfLabel(row.fields[*p.kindColumn]) : p.kind;
    for (;;) {
      const size_t sep = value.find(":::");
      // With no separator left, npos takes the whole rest. "555 ::: 666" gives "555", then drops 7
      // characters and gives "666"; empty pieces are skipped.
      std::string number = Trim(value.substr(0, sep));
      if (!number.empty()) {
        // Numbers past the limit are counted, not stored, so that the loss can be reported.
        if (c.numbers.size() < static_cast<size_t>(kMaxNumbersOfContact))
          c.numbers.push_back({std::move(number), kind});
        else
          ++c.numbersLeftOut;
      }
      if (sep == std::string_view::npos) break;
      value.remove_prefix(sep + 3);
    }
  }
  return true;
}

ContactsRead ReadCsvContacts(std::string_view bytes) {
  MemoryBytes source(bytes);
  CsvContacts reader(source);
  return ReadAllContacts(reader);
}

// Quotes inside are doubled, so a"b becomes "a""b", which ReadRow turns back into a"b. A semicolon
// alone brings no quoting, as it is no separator in the files written with commas.
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}
