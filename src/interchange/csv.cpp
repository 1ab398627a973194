#include "interchange/csv.h"

#include <algorithm>
#include <optional>

#include "interchange/input_text.h"
#include "platform/ascii_text.h"

namespace {

char GuessSeparator(std::string_view text) {
  const std::string_view header = text.substr(0, text.find_first_of("\r\n"));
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
// phone column.
std::optional<std::string> PhoneColumnKind(const std::string& header) {
  static const std::pair<const char*, const char*> kColumns[] = {
      {"phone", ""}, {"number", ""}, {"telephone", ""}, {"tel", ""}, {"phone number", ""},
      {"primary phone", ""}, {"mobile", "cell"}, {"mobile phone", "cell"}, {"cell", "cell"},
      {"cell phone", "cell"}, {"cellular", "cell"}, {"home phone", "home"}, {"home phone 2", "home"},
      {"business phone", "work"}, {"business phone 2", "work"}, {"work phone", "work"},
      {"company main phone", "main"}, {"other phone", "other"}, {"car phone", "car"},
      {"pager", "pager"}, {"home fax", "home fax"}, {"business fax", "work fax"},
      {"work fax", "work fax"}, {"fax", "fax"}, {"other fax", "fax"},
      {"workphone", "work"}, {"homephone", "home"}, {"mobilephone", "cell"},
  };
  for (const auto& [name, kind] : kColumns)
    if (header == name) return std::string(kind);
  return std::nullopt;
}

std::string KindOfLabel(const std::string& label) {
  const std::string l = LowerAscii(Trim(label));
  std::string clean = l.substr(l.find_first_not_of("* ") == std::string::npos ? 0 : l.find_first_not_of("* "));
  if (clean == "mobile" || clean == "cell") return "cell";
  if (clean == "home" || clean == "work" || clean == "pager" || clean == "main" || clean == "other") return clean;
  if (clean == "home fax" || clean == "work fax") return clean;
  if (clean.find("fax") != std::string::npos) return "fax";
  return "";
}

}  // namespace

CsvRead ReadCsv(std::string_view text, char separator) {
  CsvRead result;
  if (separator == 0) separator = GuessSeparator(text);
  size_t pos = 0;
  int line = 1;
  while (pos < text.size()) {
    CsvRow row;
    row.line = line;
    std::string field;
    bool rowEnded = false;
    while (!rowEnded) {
      if (pos < text.size() && text[pos] == '"') {
        const int quoteLine = line;
        ++pos;
        for (;;) {
          if (pos >= text.size()) {
            result.ok = false;
            result.error = {quoteLine, "a quoted field is not closed"};
            return result;
          }
          const char c = text[pos++];
          if (c == '"') {
            if (pos < text.size() && text[pos] == '"') {
              field += '"';
              ++pos;
              continue;
            }
            break;
          }
          if (c == '\n') ++line;
          field += c;
        }
        // After the closing quote only the separator or the line end may follow.
        if (pos < text.size() && text[pos] != separator && text[pos] != '\r' && text[pos] != '\n') {
          result.ok = false;
          result.error = {line, "text after the closing quote of a field"};
          return result;
        }
      } else {
        while (pos < text.size() && text[pos] != separator && text[pos] != '\r' && text[pos] != '\n') {
          field += text[pos++];  // a quote inside an unquoted field is kept, as most readers do
        }
      }
      row.fields.push_back(std::move(field));
      field.clear();
      if (pos < text.size() && text[pos] == separator) {
        ++pos;
        continue;
      }
      rowEnded = true;
      if (pos < text.size() && text[pos] == '\r') ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
      ++line;
    }
    const bool blank = row.fields.size() == 1 && row.fields[0].empty();
    if (blank) continue;
    if (!result.rows.empty() && row.fields.size() != result.rows[0].fields.size()) {
      result.ok = false;
      result.error = {row.line, std::to_string(row.fields.size()) + " fields where the header has " +
                                    std::to_string(result.rows[0].fields.size())};
      return result;
    }
    result.rows.push_back(std::move(row));
  }
  if (result.rows.empty()) {
    result.ok = false;
    result.error = {0, "no header line"};
  }
  return result;
}

ContactsRead ReadCsvContacts(std::string_view bytes) {
  ContactsRead out;
  InputText input;
  if (!PrepareReaderInput(bytes, false, out, input)) return out;
  const CsvRead csv = ReadCsv(input.text);
  if (!csv.ok) {
    out.ok = false;
    out.error = csv.error;
    return out;
  }
  const std::vector<std::string>& header = csv.rows[0].fields;
  std::optional<size_t> name, first, middle, last, org, nickname, uid;
  std::vector<size_t> notes;
  struct PhoneColumn {
    size_t value;
    std::optional<size_t> typeColumn;
    std::string kind;
  };
  std::vector<PhoneColumn> phones;
  std::vector<std::pair<std::string, size_t>> typeColumns;  // "phone 1" -> column of "Phone 1 - Type"
  for (size_t i = 0; i < header.size(); ++i) {
    const std::string h = LowerAscii(Trim(header[i]));
    if (h == "name" || h == "full name" || h == "display name" || h == "fn" || h == "contact name")
      name = i;
    else if (h == "first name" || h == "given name" || h == "firstname" || h == "first")
      first = i;
    else if (h == "middle name" || h == "additional name")
      middle = i;
    else if (h == "last name" || h == "family name" || h == "surname" || h == "lastname" || h == "last")
      last = i;
    else if (h == "company" || h == "organization" || h == "organisation" || h == "organization 1 - name")
      org = i;
    else if (h == "nickname" || h == "nick")
      nickname = i;
    else if (h == "uid")
      uid = i;
    else if (h == "notes" || h == "note" || h == "comment" || h == "comments")
      notes.push_back(i);
    else if (const std::optional<std::string> kind = PhoneColumnKind(h))
      phones.push_back({i, std::nullopt, *kind});
    else if (h.size() > 8 && h.ends_with(" - value") && h.find("phone") != std::string::npos)
      phones.push_back({i, std::nullopt, ""});
    else if (h.size() > 7 && h.ends_with(" - type") && h.find("phone") != std::string::npos)
      typeColumns.push_back({h.substr(0, h.size() - 7), i});
  }
  for (PhoneColumn& p : phones) {
    const std::string h = LowerAscii(Trim(header[p.value]));
    if (!h.ends_with(" - value")) continue;
    const std::string stem = h.substr(0, h.size() - 8);
    for (const auto& [typeStem, column] : typeColumns)
      if (typeStem == stem) p.typeColumn = column;
  }
  // abook writes its CSV without a header: name, mail, phone, notes, nickname.
  size_t firstRow = 1;
  const bool abookLayout = !name && !first && !last && !org && phones.empty() && header.size() == 5 &&
                           std::all_of(csv.rows.begin(), csv.rows.end(), [](const CsvRow& row) {
                             return row.fields[1].empty() || row.fields[1].find('@') != std::string::npos;
                           });
  if (abookLayout) {
    name = 0;
    phones.push_back({2, std::nullopt, ""});
    notes.push_back(3);
    nickname = 4;
    firstRow = 0;
  }
  if (!name && !first && !last && !org && phones.empty()) {
    out.ok = false;
    out.error = {1, "no column for a name or a number in the header"};
    return out;
  }
  for (size_t r = firstRow; r < csv.rows.size(); ++r) {
    const CsvRow& row = csv.rows[r];
    const auto field = [&](const std::optional<size_t>& column) { return column ? Trim(row.fields[*column]) : ""; };
    Contact c;
    c.line = row.line;
    c.name = field(name);
    if (c.name.empty()) {
      for (const std::optional<size_t>& part : {first, middle, last}) {
        const std::string t = field(part);
        if (!t.empty()) c.name += (c.name.empty() ? "" : " ") + t;
      }
    }
    if (c.name.empty()) c.name = field(org);
    if (c.name.empty()) c.name = field(nickname);
    c.uid = field(uid);
    for (const size_t n : notes) {
      const std::string t = Trim(row.fields[n]);
      if (!t.empty()) c.notes += (c.notes.empty() ? "" : " ") + t;
    }
    for (const PhoneColumn& p : phones) {
      // Some programs put several numbers in one field, separated by " ::: ".
      std::string_view value = row.fields[p.value];
      const std::string kind = p.typeColumn ? KindOfLabel(row.fields[*p.typeColumn]) : p.kind;
      for (;;) {
        const size_t sep = value.find(":::");
        const std::string number = Trim(value.substr(0, sep));
        if (!number.empty()) c.numbers.push_back({number, kind});
        if (sep == std::string_view::npos) break;
        value.remove_prefix(sep + 3);
      }
    }
    out.contacts.push_back(std::move(c));
  }
  return out;
}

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
