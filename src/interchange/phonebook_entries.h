#pragma once
// Between directory entries (code page 437, fixed widths) and contacts (UTF-8, free length).
#include <string>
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

// Appends what is not there yet (the same name and the same number digits) while there is room.
struct MergeOutcome {
  int added = 0;
  int alreadyPresent = 0;
  std::vector<PhoneEntry> noRoom;  // in the order they came
};
MergeOutcome MergeEntries(DirectoryTable& table, const std::vector<PhoneEntry>& incoming);

// Whether two entries are the same for an import: name equal and number digits equal.
bool SameEntry(const PhoneEntry& a, const PhoneEntry& b);
