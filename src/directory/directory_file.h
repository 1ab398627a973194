#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "records/phone_entry.h"

class App;

// How much of the file a load reads at most: a count line of up to this length, then the most
// entries a file can announce. Whatever follows is never read.
constexpr size_t kDirectoryCountLineLimit = 64 * 1024;
constexpr size_t kDirectoryHeadBytes = kDirectoryCountLineLimit + (kEntryLength + 2) * kMaxEntries;

// The file's bytes for the table's entries.
std::string FormatDirectory(const DirectoryTable& table);
// Fills the table and its count with the entries read; `announced` (when given) gets the count
// line's number as it is used (at most 1000). False when the file ended before the count line
// promised (the entries read stay).
bool ParseDirectory(std::string_view data, DirectoryTable& table, int* announced = nullptr);

void LoadDirectory(App& app);
void SaveDirectory(App& app);
