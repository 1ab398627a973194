#pragma once
// Between directory entries (code page 437, fixed widths) and contacts (UTF-8, free length).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/phone_entry.h"
#include "interchange/contact.h"

// An entry's fields in UTF-8, trailing blanks removed.
struct EntryText {
  std::string name, number, notes;
};
EntryText TextOfEntry(const PhoneEntry& entry);

// Entries with a name or a number, in list order (an entry with neither has nothing to carry).
std::vector<EntryText> ExportableEntries(const DirectoryTable& table);

// The kind an entry's notes name when they are nothing else ("cell", "work fax"), or "".
std::string KindOfNotes(const std::string& notes);
// Notes of the form "cell: met in Rome" split into the kind and the rest.
struct KindAndNote {
  std::string kind, note;
};
KindAndNote SplitKindFromNotes(const std::string& notes);

// The entries a contact becomes: one a number (the kind in the notes when there are several, or
// when the contact has no notes of its own), or one without a number. Each field goes to code
// page 437 and is cut to its width; `warnings` gets a line for every cut, stand-in or refused
// character, naming the contact.
std::vector<PhoneEntry> EntriesOfContact(const Contact& contact, std::vector<std::string>& warnings);
// The same into `out`, whose memory serves contact after contact: an import makes no new string
// for an entry that finds no room.
struct ContactEntries {
  std::vector<PhoneEntry> entries;  // the first `count` are the contact's
  size_t count = 0;
  std::string name, notes, number, kind, combined;  // fields that had to be converted
};
void EntriesOfContact(const Contact& contact, ContactEntries& out, std::vector<std::string>& warnings);

// What the user would dial, for telling two numbers apart: the digits, letters as the keypad
// digits they stand on (1-800-FLOWERS and 1-800-GETROSE differ), * and #, without a leading 1
// (the North American trunk or country code), so "+1 (212) 555-0100" and "212.555.0100" agree.
std::string DialKey(std::string_view number);

// Whether two entries are the same for an import: name equal and dial key equal.
bool SameEntry(const PhoneEntry& a, const PhoneEntry& b);

// Adds entries one at a time while there is room, each only when it is not there yet (the same
// name and dial key, also among those added before it). Keeps nothing but the phonebook itself.
class EntryMerger {
 public:
  enum class Outcome { kAdded, kAlreadyPresent, kNoRoom };
  explicit EntryMerger(DirectoryTable& table);
  Outcome Add(const PhoneEntry& entry);
  int Added() const { return added_; }

 private:
  const std::string& Key(const PhoneEntry& e);
  // The keys of the phonebook's entries, in an open-addressed table of their hashes with their
  // text in one string: the phonebook holds no more than kMaxEntries, so the table never fills.
  struct Slot {
    std::uint32_t hash = 0, start = 0, end = 0;  // end 0: free
  };
  static constexpr std::uint32_t kSlots = 2048;
  static_assert(kSlots >= 2 * kMaxEntries);
  std::uint32_t Find(std::string_view key, std::uint32_t hash) const;  // its slot, or the free one for it
  bool Insert(std::string_view key);                                 // false when it was there

  DirectoryTable& table_;
  std::vector<Slot> slots_;
  std::string keys_;
  std::string key_;  // the last key made, its memory kept for the next
  int added_ = 0;
};

// All at once: what was added, what was there, what found no room (in the order they came).
struct MergeOutcome {
  int added = 0;
  int alreadyPresent = 0;
  std::vector<PhoneEntry> noRoom;
};
MergeOutcome MergeEntries(DirectoryTable& table, const std::vector<PhoneEntry>& incoming);
