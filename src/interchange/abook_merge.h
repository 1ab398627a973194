#pragma once
// The phonebook written as abook's own file, or onto one that is already there: merged into it
// by name and number, so that every other field abook keeps (mail, nick, address, groups,
// anniversary, its own custom fields) stays, and each number goes to abook's field for its kind.
#include <string>
#include <string_view>
#include <vector>

#include "interchange/phonebook_entries.h"

struct AbookMerge {
  std::string bytes;
  std::vector<std::string> report;  // numbers that found no field
  int added = 0, updated = 0, unchanged = 0;
};

// `existing` empty: a new file. Entries of one name are one contact; a contact is the section of
// the same name, or of the name the entry holds cut or transliterated with one of its numbers.
// Numbers go to mobile= (cell), workphone= (work), fax= (fax), phone= (home and the rest); a number
// already in another field of the section stays where it is. Sections the phonebook does not have
// are kept as they are; notes are written only where the entry's differ from abook's (and are not
// just abook's cut short).
AbookMerge MergeOntoAbook(std::string_view existing, const std::vector<EntryText>& entries);
