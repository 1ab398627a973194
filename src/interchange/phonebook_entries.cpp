#include "interchange/phonebook_entries.h"

#include <algorithm>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/phone_numbers.h"
#include "platform/shown_text.h"
#include "platform/text_codec.h"

namespace {

constexpr const char* kKinds[] = {"cell", "home", "work", "fax", "home fax", "work fax", "pager"};

std::string Field(const PhoneEntry& e, int start, int width) {
  return TrimRight(std::string_view(e).substr(static_cast<size_t>(start), static_cast<size_t>(width)));
}

std::string Quoted(const std::string& name) { return name.empty() ? "(no name)" : "\"" + Shown(name) + "\""; }

// One field to code page 437, cut to its width, with a warning for what changed.
std::string ConvertText(const std::string& utf8, const char* what, const std::string& who,
                        std::vector<std::string>& warnings) {
  // Printable ASCII is the same bytes in code page 437: most fields need no conversion.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) return TrimRight(utf8);
  const Cp437Text text = Utf8ToCp437(utf8);
  std::string bytes = TrimRight(text.bytes);
  if (text.refused)
    warnings.push_back(who + ": " + what + " has characters code page 437 cannot show (" +
                       Shown(text.refusedCharacters, 20) + "), stored as '?'");
  else if (text.transliterated)
    warnings.push_back(who + ": " + what + " written as \"" + Shown(Cp437ToUtf8(bytes)) + "\"");
  return bytes;
}

std::string CutField(std::string bytes, int width, const char* what, const std::string& who,
                     std::vector<std::string>& warnings) {
  if (bytes.size() > static_cast<size_t>(width)) {
    bytes = TrimRight(std::string_view(bytes).substr(0, static_cast<size_t>(width)));
    warnings.push_back(who + ": " + what + " cut to " + std::to_string(width) + " characters: \"" + Cp437ToUtf8(bytes) +
                       "\"");
  }
  return bytes;
}

}  // namespace

EntryText TextOfEntry(const PhoneEntry& entry) {
  const PhoneEntry e = entry.size() == static_cast<size_t>(kEntryLength) ? entry : PadField(entry, kEntryLength);
  return {Cp437ToUtf8(Field(e, kNameStart, kNameWidth)), Cp437ToUtf8(Field(e, kNumberStart, kNumberWidth)),
          Cp437ToUtf8(Field(e, kNotesStart, kNotesWidth))};
}

std::vector<EntryText> ExportableEntries(const DirectoryTable& table) {
  const int count = table.Count();
  std::vector<EntryText> out;
  for (int i = 1; i <= count; ++i) {
    EntryText t = TextOfEntry(table.At(i));
    // A blank byte 0 or 255 shows as a space: such a field is empty too.
    if (t.name.find_first_not_of(' ') == std::string::npos && t.number.find_first_not_of(' ') == std::string::npos)
      continue;
    out.push_back(std::move(t));
  }
  return out;
}

std::string KindOfNotes(const std::string& notes) {
  for (const char* kind : kKinds)
    if (notes == kind) return kind;
  return "";
}

KindAndNote SplitKindFromNotes(const std::string& notes) {
  if (!KindOfNotes(notes).empty()) return {notes, ""};
  const size_t colon = notes.find(": ");
  if (colon != std::string::npos && !KindOfNotes(notes.substr(0, colon)).empty())
    return {notes.substr(0, colon), notes.substr(colon + 2)};
  return {"", notes};
}

std::vector<PhoneEntry> EntriesOfContact(const Contact& contact, std::vector<std::string>& warnings) {
  std::vector<PhoneEntry> out;
  const std::string who = Quoted(contact.name);
  const std::string name = CutField(ConvertText(contact.name, "name", who, warnings), kNameWidth, "name", who, warnings);
  const std::string contactNotes = ConvertText(contact.notes, "notes", who, warnings);
  const auto make = [&](std::string_view number, std::string notes) {
    notes = CutField(std::move(notes), kNotesWidth, "notes", who, warnings);
    // Each field is already no wider than its place.
    PhoneEntry e = BlankEntry();
    const auto put = [&e](std::string_view text, int start, int width) {
      e.replace(static_cast<size_t>(start), std::min(text.size(), static_cast<size_t>(width)), text.substr(0, static_cast<size_t>(width)));
    };
    put(name, kNameStart, kNameWidth);
    put(number, kNumberStart, kNumberWidth);
    put(notes, kNotesStart, kNotesWidth);
    return e;
  };
  out.reserve(std::max<size_t>(1, contact.numbers.size()));
  if (contact.numbers.empty()) {
    if (contact.name.empty()) return out;
    out.push_back(make("", contactNotes));
    return out;
  }
  for (const ContactNumber& number : contact.numbers) {
    const std::string digits =
        CutField(ConvertText(number.text, "number", who, warnings), kNumberWidth, "number", who, warnings);
    std::string notes = contactNotes;
    if (contact.numbers.size() > 1 && !number.kind.empty())
      notes = contactNotes.empty() ? number.kind : number.kind + ": " + contactNotes;
    else if (notes.empty())
      notes = number.kind;
    out.push_back(make(digits, notes));
  }
  return out;
}

namespace {

void AppendDialKey(std::string& key, char ch) {
  // The letters of a telephone keypad, A to Z.
  static constexpr std::string_view kKeypad = "22233344455566677778889999";
  if ((ch >= '0' && ch <= '9') || ch == '*' || ch == '#') {
    key += ch;
    return;
  }
  if (ch == ' ' || ch == '-' || ch == '(' || ch == ')' || ch == '.' || ch == '+') return;
  const char letter = Cp437BaseLetter(static_cast<std::uint8_t>(ch));
  if (letter != 0) key += kKeypad[static_cast<size_t>(letter - 'A')];
}

}  // namespace

std::string DialKey(std::string_view number) {
  std::string key;
  for (const char ch : number) AppendDialKey(key, ch);
  if (!key.empty() && key[0] == '1') key.erase(0, 1);
  return key;
}

bool SameEntry(const PhoneEntry& a, const PhoneEntry& b) {
  const std::string_view va(a), vb(b);
  return TrimRight(va.substr(kNameStart, kNameWidth)) == TrimRight(vb.substr(kNameStart, kNameWidth)) &&
         DialKey(va.substr(kNumberStart, kNumberWidth)) == DialKey(vb.substr(kNumberStart, kNumberWidth));
}

const std::string& EntryMerger::Key(const PhoneEntry& e) {
  const std::string_view v(e);
  const std::string_view name = v.substr(kNameStart, kNameWidth);
  key_.assign(name.substr(0, name.find_last_not_of(' ') + 1));
  key_ += '\n';
  const size_t digits = key_.size();
  const std::string_view number = v.substr(kNumberStart, kNumberWidth);
  for (const char ch : number.substr(0, number.find_last_not_of(' ') + 1)) AppendDialKey(key_, ch);
  if (key_.size() > digits && key_[digits] == '1') key_.erase(digits, 1);  // as DialKey
  return key_;
}

EntryMerger::EntryMerger(DirectoryTable& table) : table_(table) {
  for (int i = 1; i <= table.Count(); ++i) present_.insert(Key(table.At(i)));
}

EntryMerger::Outcome EntryMerger::Add(const PhoneEntry& entry) {
  const std::string& key = Key(entry);
  if (table_.Count() >= kMaxEntries) {
    // Full: nothing is kept of what cannot be added, however many there are.
    return present_.count(key) > 0 ? Outcome::kAlreadyPresent : Outcome::kNoRoom;
  }
  if (!present_.insert(key).second) return Outcome::kAlreadyPresent;
  const int count = table_.Count() + 1;
  table_.At(count) = entry;
  table_.SetCount(count);
  ++added_;
  return Outcome::kAdded;
}

MergeOutcome MergeEntries(DirectoryTable& table, const std::vector<PhoneEntry>& incoming) {
  MergeOutcome outcome;
  EntryMerger merger(table);
  for (const PhoneEntry& e : incoming) {
    switch (merger.Add(e)) {
      case EntryMerger::Outcome::kAdded: ++outcome.added; break;
      case EntryMerger::Outcome::kAlreadyPresent: ++outcome.alreadyPresent; break;
      case EntryMerger::Outcome::kNoRoom: outcome.noRoom.push_back(e); break;
    }
  }
  return outcome;
}
