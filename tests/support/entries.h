#pragma once
// Directory entries and phonelis bytes for the tests to start from.
#include <string>
#include <vector>

// An 89-character entry from its three fields.
std::string Entry(const std::string& name, const std::string& number = "",
                  const std::string& notes = "");
// Entries "Name 1".."Name <count>", numbered 555-1001 on, with notes "note 1" on.
std::vector<std::string> NumberedEntries(int count);
std::string NumberedEntry(int i);  // the i-th of them
// A phonelis file's bytes for these entries.
std::string PhonelisBytes(const std::vector<std::string>& entries);
