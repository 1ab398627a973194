/*
 * Converts between contacts, the fixed-width code page 437 entries of the phonebook and the UTF-8
 * texts of an export, and adds entries to a table without duplicates. A contact becomes one entry
 * a number, each field converted, then cut to its width, with warnings for what changed.
 * EntryMerger then compares entries by a key of name and dialled digits, looked up in a hash table
 * that is filled from the phonebook first and grows with each entry added.
 */
#include "interchange/phonebook_entries.h"

#include <algorithm>
#include <array>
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

// The contact as messages name it, made the first time one needs it (most contacts have none).
class Who {
 public:
  // Keeps a reference, so the name must outlive this object.
  explicit Who(const std::string& name) : name_(name) {}
  const std::string& operator()() {
    // Empty text means not made yet; Quoted gives at least "(no name)", so it is built once.
    if (text_.empty()) text_ = Quoted(name_);
    return text_;
  }

 private:
  const std::string& name_;
  std::string text_;
};

std::string_view TrimRightView(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return s.substr(0, end);
}

bool PrintableAscii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  return true;
}

// One field to code page 437, trailing blanks off, with a warning for what changed: printable
// ASCII is the same bytes in code page 437, so most fields are a view of themselves; others are
// converted into `buffer`.
std::string_view ConvertText(std::string_view utf8, std::string& buffer, const char* what, Who& who,
                             std::vector<std::string>& warnings) {
  // The result views either the caller's text or `buffer`: it is good only while the first lives
  // and until the second is used again.
  if (PrintableAscii(utf8)) return TrimRightView(utf8);
  const Cp437Text text = Utf8ToCp437(utf8);
  buffer.assign(TrimRightView(text.bytes));
  // A refused character takes precedence, so a field gets one conversion warning at the most.
  if (text.refused)
    warnings.push_back(who() + ": " + what + " has characters code page 437 cannot show (" +
                       Shown(text.refusedCharacters, 20) + "), stored as '?'");
  else if (text.transliterated)
    warnings.push_back(who() + ": " + what + " written as \"" + Shown(Cp437ToUtf8(buffer)) + "\"");
  return buffer;
}

std::string_view CutField(std::string_view bytes, int width, const char* what, Who& who,
                          std::vector<std::string>& warnings) {
  if (bytes.size() <= static_cast<size_t>(width)) return bytes;
  // Trimmed again, as the cut may fall just after a blank between two words. The width counts code
  // page 437 bytes, one a character.
  bytes = TrimRightView(bytes.substr(0, static_cast<size_t>(width)));
  warnings.push_back(who() + ": " + what + " cut to " + std::to_string(width) + " characters: \"" + Cp437ToUtf8(bytes) +
                     "\"");
  return bytes;
}

// Copies without a bounds check: the text must already be cut to its field, or it would run into
// the next one.
void Put(PhoneEntry& e, std::string_view text, int start) { std::copy(text.begin(), text.end(), e.begin() + start); }

}  // namespace

EntryText TextOfEntry(const PhoneEntry& entry) {
  // The fields are taken at fixed offsets, so an entry of another length goes through PadField
  // first.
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

// "home" gives the kind alone, "work: ask for Ann" gives "work" and "ask for Ann", and "Birthday:
// May" stays a note whole, since only the exact words of kKinds count.
KindAndNote SplitKindFromNotes(const std::string& notes) {
  if (!KindOfNotes(notes).empty()) return {notes, ""};
  const size_t colon = notes.find(": ");
  if (colon != std::string::npos && !KindOfNotes(notes.substr(0, colon)).empty())
    return {notes.substr(0, colon), notes.substr(colon + 2)};
  return {"", notes};
}

void EntriesOfContact(const Contact& contact, ContactEntries& out, std::vector<std::string>& warnings) {
  out.count = 0;
  Who who(contact.name);
  const std::string_view name =
      CutField(ConvertText(contact.name, out.name, "name", who, warnings), kNameWidth, "name", who, warnings);
  const std::string_view contactNotes = ConvertText(contact.notes, out.notes, "notes", who, warnings);
  const auto make = [&](std::string_view number, std::string_view notes) {
    notes = CutField(notes, kNotesWidth, "notes", who, warnings);
    if (out.entries.size() <= out.count) out.entries.emplace_back();
    // Each field is already no wider than its place; the entry's memory is the last contact's.
    PhoneEntry& e = out.entries[out.count++];
    // Blanks the whole entry first, which pads short fields and wipes what an earlier contact left
    // there.
    e.assign(kEntryLength, ' ');
    Put(e, name, kNameStart);
    Put(e, number, kNumberStart);
    Put(e, notes, kNotesStart);
  };
  if (contact.numbers.empty()) {
    // A name without a number still makes an entry; notes alone make none, and the caller sees a
    // count of 0.
    if (!contact.name.empty()) make("", contactNotes);
    return;
  }
  for (const ContactNumber& number : contact.numbers) {
    const std::string_view digits =
        CutField(ConvertText(number.text, out.number, "number", who, warnings), kNumberWidth, "number", who, warnings);
    // A kind of the file's own (a label such as "Büro") goes to code page 437 as the notes do.
    const std::string_view kind = ConvertText(number.kind, out.kind, "notes", who, warnings);
    std::string_view notes = contactNotes;
    // With several numbers the kind tells the entries apart, so it goes before the notes, as in
    // "home: ask for Ann", where a cut to the field's width takes the end of the notes first. A
    // single number keeps the contact's notes as they are and shows its kind only when there are
    // none.
    if (contact.numbers.size() > 1 && !kind.empty()) {
      if (contactNotes.empty()) {
        notes = kind;
      } else {
        out.combined.assign(kind);
        out.combined += ": ";
        out.combined += contactNotes;
        notes = out.combined;
      }
    } else if (notes.empty()) {
      notes = kind;
    }
    // The entry is copied out at once, so the number, kind and combined buffers are free for the
    // next number.
    make(digits, notes);
  }
}

std::vector<PhoneEntry> EntriesOfContact(const Contact& contact, std::vector<std::string>& warnings) {
  ContactEntries made;
  EntriesOfContact(contact, made, warnings);
  made.entries.resize(made.count);
  // A member of a local is not moved by a plain return, hence the std::move.
  return std::move(made.entries);
}

namespace {

// What each byte of a number is on a telephone keypad: a digit, * and # themselves, a letter
// (also an accented one of code page 437) the digit it stands on, 0 for the rest, which is not
// dialled (blanks, - ( ) . +).
const std::array<char, 256>& DialTable() {
  static const std::array<char, 256> table = [] {
    static constexpr std::string_view kKeypad = "22233344455566677778889999";  // A to Z
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b) {
      const char ch = static_cast<char>(b);
      if ((ch >= '0' && ch <= '9') || ch == '*' || ch == '#') {
        t[static_cast<size_t>(b)] = ch;
      } else if (const char letter = Cp437BaseLetter(static_cast<std::uint8_t>(b)); letter != 0) {
        // Indexed from 'A', so 'T' is place 19 and gives '8'.
        t[static_cast<size_t>(b)] = kKeypad[static_cast<size_t>(letter - 'A')];
      }
    }
    return t;
  }();
  return table;
}

// The dial key of `number` onto `key`, without a leading 1.
void AppendDialKey(std::string& key, std::string_view number) {
  const std::array<char, 256>& dial = DialTable();
  // The key may already hold a name; `from` marks where the number starts, so only the number's
  // own leading 1 is dropped, and just one. "1-555-CALL" becomes "15552255", then "5552255".
  const size_t from = key.size();
  for (const char ch : number)
    if (const char d = dial[static_cast<std::uint8_t>(ch)]; d != 0) key += d;
  if (key.size() > from && key[from] == '1') key.erase(from, 1);
}

std::string_view TrimmedField(const PhoneEntry& e, int start, int width) {
  return TrimRightView(std::string_view(e).substr(static_cast<size_t>(start), static_cast<size_t>(width)));
}

}  // namespace

std::string DialKey(std::string_view number) {
  std::string key;
  AppendDialKey(key, number);
  return key;
}

// The notes are not compared, and the name must match byte for byte, case included.
bool SameEntry(const PhoneEntry& a, const PhoneEntry& b) {
  return TrimmedField(a, kNameStart, kNameWidth) == TrimmedField(b, kNameStart, kNameWidth) &&
         DialKey(TrimmedField(a, kNumberStart, kNumberWidth)) == DialKey(TrimmedField(b, kNumberStart, kNumberWidth));
}

// The line feed keeps name and number apart: "Flat 2" with 34 and "Flat 23" with 4 would otherwise
// share a key. The reference lasts until the next call, which overwrites key_.
const std::string& EntryMerger::Key(const PhoneEntry& e) {
  key_.assign(TrimmedField(e, kNameStart, kNameWidth));
  key_ += '\n';
  AppendDialKey(key_, TrimmedField(e, kNumberStart, kNumberWidth));
  return key_;
}

EntryMerger::EntryMerger(DirectoryTable& table) : table_(table), slots_(kSlots) {
  // Duplicates already in the phonebook share one slot; the table itself is not changed.
  for (int i = 1; i <= table.Count(); ++i) Insert(Key(table.At(i)));
}

// Gives the slot holding the key, or the free one where it belongs. Probing goes on to the next
// slot and ends only at a match or a free slot, so kSlots must exceed the number of keys, and be a
// power of two for the mask to work.
std::uint32_t EntryMerger::Find(std::string_view key, std::uint32_t hash) const {
  for (std::uint32_t at = hash & (kSlots - 1);; at = (at + 1) & (kSlots - 1)) {
    const Slot& slot = slots_[at];
    if (slot.end == 0) return at;
    if (slot.hash == hash && std::string_view(keys_).substr(slot.start, slot.end - slot.start) == key) return at;
  }
}

bool EntryMerger::Insert(std::string_view key) {
  const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
  Slot& slot = slots_[Find(key, hash)];
  if (slot.end != 0) return false;
  slot.hash = hash;
  // Offsets rather than pointers, since keys_ may move its memory as it grows.
  slot.start = static_cast<std::uint32_t>(keys_.size());
  keys_ += key;
  slot.end = static_cast<std::uint32_t>(keys_.size());  // a key is never empty: it holds '\n'
  return true;
}

EntryMerger::Outcome EntryMerger::Add(const PhoneEntry& entry) {
  const std::string& key = Key(entry);
  if (table_.Count() >= kMaxEntries) {
    // Full: nothing is kept of what cannot be added, however many there are.
    const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
    return slots_[Find(key, hash)].end != 0 ? Outcome::kAlreadyPresent : Outcome::kNoRoom;
  }
  // The key goes in with the entry, so a repeat later in the same import is found as present too.
  if (!Insert(key)) return Outcome::kAlreadyPresent;
  // Entries count from 1, so the new one goes just past the last, and the count is raised after it
  // is written.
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
      // A full phonebook keeps no key of these, so an entry that comes twice is listed twice.
      case EntryMerger::Outcome::kNoRoom: outcome.noRoom.push_back(e); break;
    }
  }
  return outcome;
}
