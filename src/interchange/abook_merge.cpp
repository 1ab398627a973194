/*
 * Merges phonebook entries into the text of an abook file and returns the new text with counts of
 * what was added, updated or left unchanged. The file is split into sections whose lines keep
 * their wording, and entries of one name are gathered into one contact. Each contact then finds
 * its section by name, or by shortened name and a shared number, or gets a new one at the end, and
 * its numbers and note are placed in that section's fields. Sections without a contact are written
 * back too.
 */
#include "interchange/abook_merge.h"

#include <algorithm>
#include <map>

#include "interchange/card_model.h"
#include "platform/ascii_text.h"
#include "platform/cp437.h"
#include "platform/phone_numbers.h"
#include "platform/text_codec.h"

namespace {

constexpr const char* kHeader = "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n";
// The order matters: a second number of one kind goes to the first free field in this list.
constexpr const char* kNumberFields[] = {"phone", "workphone", "mobile", "fax"};

// text is what is written back, while key and value are trimmed copies for lookup, so a change has
// to set both. pair stays false for blank lines, comments and lines without '='.
struct Line {
  std::string text;  // without its line end
  std::string key, value;
  bool pair = false;
};

struct Section {
  std::string header;  // "[3]"
  long number = -1;    // of an entry section
  std::vector<Line> lines;
  bool matched = false;

  std::string Get(std::string_view key) const {
    for (const Line& l : lines)
      if (l.pair && l.key == key) return l.value;
    return "";
  }
  void Set(const std::string& key, const std::string& value) {
    for (Line& l : lines)
      if (l.pair && l.key == key) {
        l.value = value;
        l.text = key + "=" + value;
        return;
      }
    // Before the blank lines that end the section.
    size_t at = lines.size();
    while (at > 0 && Trim(lines[at - 1].text).empty()) --at;
    // For the lines name=A and a blank one, at is 1, and the new field goes between them.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Line{key + "=" + value, key, value, true});
  }
};

// abook keeps every value on one line.
std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

struct PhonebookContact {
  std::string name, note;
  std::vector<std::pair<std::string, std::string>> numbers;  // text, kind
};

// Kinds not named here, an empty one included, go to phone.
const char* FieldOfKind(const std::string& kind) {
  if (kind == "cell") return "mobile";
  if (kind == "work") return "workphone";
  if (kind == "fax" || kind == "home fax" || kind == "work fax") return "fax";
  return "phone";
}

}  // namespace

AbookMerge MergeOntoAbook(std::string_view existing, const std::vector<EntryText>& entries) {
  AbookMerge out;
  // The file as sections of lines, each kept as written.
  std::string prefix;
  std::vector<Section> sections;
  size_t pos = 0;
  while (pos < existing.size()) {
    size_t end = existing.find('\n', pos);
    if (end == std::string_view::npos) end = existing.size();
    std::string text(existing.substr(pos, end - pos));
    pos = end + 1;
    // Line ends are written back as a bare LF, also for a file that had CR LF.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string t = Trim(text);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      Section s;
      s.header = text;
      const std::string inside = t.substr(1, t.size() - 2);
      // Fewer than 10 digits keeps stol in range where long has 32 bits. A longer number leaves
      // -1, and such a section is copied but never matched.
      if (!inside.empty() && inside.find_first_not_of("0123456789") == std::string::npos && inside.size() < 10)
        s.number = std::stol(inside);
      sections.push_back(std::move(s));
      continue;
    }
    if (sections.empty()) {
      prefix += text + "\n";
      continue;
    }
    Line l{text, "", "", false};
    const size_t eq = t.find('=');
    if (eq != std::string::npos && t[0] != '#') {
      l.key = Trim(std::string_view(t).substr(0, eq));
      l.value = Trim(std::string_view(t).substr(eq + 1));
      l.pair = true;
    }
    sections.back().lines.push_back(std::move(l));
  }
  // The [format] section is then plain text in prefix and not a Section, and the first contact
  // becomes [0].
  if (existing.empty()) prefix = kHeader;

  // The phonebook's contacts: the entries of one name.
  std::vector<PhonebookContact> contacts;
  std::map<std::string, size_t> byName;
  for (const EntryText& e : entries) {
    // The map holds an index and not a pointer, as contacts may move its elements when it grows.
    auto [it, fresh] = byName.try_emplace(e.name, contacts.size());
    if (fresh) contacts.push_back({e.name, "", {}});
    PhonebookContact& c = contacts[it->second];
    const NotesParts parts = SplitEntryNotes(e.notes, "");
    if (!e.number.empty()) c.numbers.emplace_back(e.number, parts.kind);
    if (c.note.empty()) c.note = parts.note;
  }

  long next = 0;
  // New numbers start past the highest: [0] and [3] give 4, and [format] with its -1 gives 0.
  for (const Section& s : sections) next = std::max(next, s.number + 1);
  for (const PhonebookContact& c : contacts) {
    const auto digitsOf = [](const std::string& n) { return NumberDigitsKey(n); };
    Section* home = nullptr;
    for (Section& s : sections)
      if (s.number >= 0 && !s.matched && s.Get("name") == c.name) {
        home = &s;
        break;
      }
    if (home == nullptr) {
      // The name the phonebook holds of a longer one, with a number of it.
      for (Section& s : sections) {
        if (s.number < 0 || s.matched || Cp437ToUtf8(EntryNameOf(s.Get("name"))) != c.name) continue;
        // The shortened name alone could fit two different people, so a number must agree as well.
        // Fields without digits are passed over, or an empty field would equal a number without
        // digits.
        const bool shared = std::any_of(c.numbers.begin(), c.numbers.end(), [&](const auto& n) {
          return std::any_of(std::begin(kNumberFields), std::end(kNumberFields),
                             [&](const char* f) { return !digitsOf(s.Get(f)).empty() && digitsOf(s.Get(f)) == digitsOf(n.first); });
        });
        if (shared) {
          home = &s;
          break;
        }
      }
    }
    const bool added = home == nullptr;
    if (added) {
      if (!sections.empty() && (sections.back().lines.empty() || !Trim(sections.back().lines.back().text).empty()))
        sections.back().lines.push_back({"", "", "", false});
      Section s;
      s.number = next++;
      s.header = "[" + std::to_string(s.number) + "]";
      s.lines.push_back({"name=" + OneLine(c.name), "name", OneLine(c.name), true});
      s.lines.push_back({"", "", "", false});
      sections.push_back(std::move(s));
      home = &sections.back();
    }
    // Keeps a later contact from writing into the same section.
    home->matched = true;
    const std::vector<Line> before = home->lines;
    std::vector<std::string> taken;  // fields this export filled
    for (const auto& [text, kind] : c.numbers) {
      // A number already in some field stays there.
      const char* at = nullptr;
      for (const char* f : kNumberFields)
        if (!digitsOf(home->Get(f)).empty() && digitsOf(home->Get(f)) == digitsOf(text)) at = f;
      if (at != nullptr) {
        taken.emplace_back(at);
        continue;
      }
      std::string field = FieldOfKind(kind);
      // With two cell numbers that the section lacks, the first goes to mobile, replacing what
      // stood there, and the second to phone if that is empty, else to workphone or fax.
      if (std::find(taken.begin(), taken.end(), field) != taken.end()) {
        // A second number of one kind: the first field abook leaves empty.
        field.clear();
        for (const char* f : kNumberFields)
          if (home->Get(f).empty() && std::find(taken.begin(), taken.end(), f) == taken.end()) {
            field = f;
            break;
          }
        if (field.empty()) {
          out.report.push_back("\"" + c.name + "\": abook has no field left for " + text + "; it is not written");
          continue;
        }
      }
      home->Set(field, OneLine(text));
      taken.push_back(field);
    }
    if (!c.note.empty()) {
      const std::string notes = home->Get("notes");
      // abook's longer note, of which the entry holds the start, stays.
      const std::string shown = Cp437ToUtf8(Utf8ToCp437(notes).bytes);
      // shown is the note after a round trip through the code page. With "Call after 6" in the
      // entry, an abook note "Call after 6 pm" stays, and "Call at noon" is replaced.
      if (notes.empty() || (shown != c.note && shown.rfind(c.note, 0) != 0)) home->Set("notes", OneLine(c.note));
    }
    // An update is judged by the written lines, so a field set to the text it already had counts
    // as unchanged. The sizes are compared first because std::equal reads as many lines as before
    // has.
    if (added) ++out.added;
    else if (before.size() != home->lines.size() ||
             !std::equal(before.begin(), before.end(), home->lines.begin(), [](const Line& a, const Line& b) { return a.text == b.text; }))
      ++out.updated;
    else
      ++out.unchanged;
  }

  out.bytes = prefix;
  for (const Section& s : sections) {
    out.bytes += s.header + "\n";
    for (const Line& l : s.lines) out.bytes += l.text + "\n";
  }
  if (!out.bytes.empty() && !out.bytes.ends_with("\n\n")) out.bytes += "\n";
  return out;
}
