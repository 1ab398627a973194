#include "interchange/abook_file.h"

#include "interchange/input_text.h"
#include "platform/ascii_text.h"

ContactsRead ReadAbookContacts(std::string_view bytes) {
  ContactsRead out;
  InputText input;
  if (!PrepareReaderInput(bytes, false, out, input)) return out;
  const std::string_view text = input.text;
  bool inEntry = false;
  bool sawSection = false;
  Contact current;
  const auto finish = [&] {
    // phone= is abook's first number field, not a choice of "home": alone it says nothing.
    if (current.numbers.size() == 1 && current.numbers[0].kind == "home") current.numbers[0].kind.clear();
    if (inEntry) out.contacts.push_back(std::move(current));
    current = Contact{};
    inEntry = false;
  };
  size_t pos = 0;
  int line = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++line;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string l = Trim(raw);
    if (l.empty() || l[0] == '#') continue;
    if (l[0] == '[') {
      if (l.back() != ']') {
        out.ok = false;
        out.error = {line, "a section name without its closing ']'"};
        return out;
      }
      finish();
      sawSection = true;
      const std::string section = l.substr(1, l.size() - 2);
      if (section == "format") continue;
      if (section.empty() || section.find_first_not_of("0123456789") != std::string::npos) {
        out.ok = false;
        out.error = {line, "not an entry section: [" + section.substr(0, 30) + "]"};
        return out;
      }
      inEntry = true;
      current.line = line;
      continue;
    }
    const size_t eq = l.find('=');
    if (eq == std::string::npos || !sawSection) {
      out.ok = false;
      out.error = {line, sawSection ? "a line without '='" : "not an abook file (no [format] or [0] section)"};
      return out;
    }
    if (!inEntry) continue;  // [format] keys
    const std::string key = Trim(l.substr(0, eq));
    const std::string value = Trim(l.substr(eq + 1));
    if (value.empty()) continue;
    if (key == "name") current.name = value;
    else if (key == "phone") current.numbers.push_back({value, "home"});
    else if (key == "workphone") current.numbers.push_back({value, "work"});
    else if (key == "mobile") current.numbers.push_back({value, "cell"});
    else if (key == "fax") current.numbers.push_back({value, "fax"});
    else if (key == "notes") current.notes = value;
  }
  finish();
  if (!sawSection) {
    out.ok = false;
    out.error = {0, "not an abook file (no [format] or [0] section)"};
  }
  return out;
}
