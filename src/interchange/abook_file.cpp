/*
 * Reads an abook file as a stream of contacts, one for each successful call of Next. A section is
 * complete only when the next header or the end of the input comes, so next_ collects it across
 * lines and is handed over at that point, with the new section already begun. An error is kept in
 * error_ and ends the reading: from then on Next returns false, and Failed tells this from a
 * normal end.
 */
#include "interchange/abook_file.h"

#include "interchange/input_text.h"
#include "platform/ascii_text.h"

bool AbookContacts::Fail(int line, std::string message) {
  failed_ = true;
  error_ = {line, std::move(message)};
  return false;
}

bool AbookContacts::Next(Contact& contact) {
  if (failed_ || ended_) return false;
  // Hands over the section read so far; true when there was one.
  const auto finish = [&] {
    if (!inEntry_) return false;
    // phone= is abook's first number field, not a choice of "home": alone it says nothing.
    if (next_.numbers.size() == 1 && next_.numbers[0].kind == "home") next_.numbers[0].kind.clear();
    contact = std::move(next_);
    next_ = Contact{};
    inEntry_ = false;
    return true;
  };
  std::string_view raw;
  while (lines_.Next(raw)) {
    const int line = lines_.Line();
    const std::string l = Trim(raw);
    if (l.empty() || l[0] == '#') continue;
    if (l[0] == '[') {
      if (l.back() != ']') return Fail(line, "a section name without its closing ']'");
      // Must run before next_ is given the new section's line number, since it moves next_ out and
      // empties it.
      const bool handed = finish();
      sawSection_ = true;
      const std::string section = l.substr(1, l.size() - 2);
      if (section != "format") {
        if (section.empty() || section.find_first_not_of("0123456789") != std::string::npos)
          return Fail(line, "not an entry section: [" + section.substr(0, 30) + "]");
        inEntry_ = true;
        next_.line = line;
      }
      if (handed) return true;
      continue;
    }
    const size_t eq = l.find('=');
    if (eq == std::string::npos || !sawSection_)
      return Fail(line, sawSection_ ? "a line without '='" : "not an abook file (no [format] or [0] section)");
    if (!inEntry_) continue;  // [format] keys
    const std::string key = Trim(l.substr(0, eq));
    std::string value = Trim(l.substr(eq + 1));
    // An empty phone= is thus not counted as a number.
    if (value.empty()) continue;
    const auto number = [&](const char* kind) {
      if (next_.numbers.size() < static_cast<size_t>(kMaxNumbersOfContact))
        next_.numbers.push_back({std::move(value), kind});
      else
        ++next_.numbersLeftOut;
    };
    if (key == "name") next_.name = std::move(value);
    else if (key == "phone") number("home");
    else if (key == "workphone") number("work");
    else if (key == "mobile") number("cell");
    else if (key == "fax") number("fax");
    else if (key == "notes") next_.notes = std::move(value);
  }
  // The loop ends in the same way at the end of the input and on a read error.
  if (lines_.Failed()) return Fail(lines_.Error().line, lines_.Error().message);
  ended_ = true;
  if (!sawSection_) return Fail(0, "not an abook file (no [format] or [0] section)");
  // No header follows the last section, so it is handed over here; ended_ makes the call after
  // that return false.
  return finish();
}

ContactsRead ReadAbookContacts(std::string_view bytes) {
  MemoryBytes source(bytes);
  AbookContacts reader(source);
  return ReadAllContacts(reader);
}

