#pragma once
#include <string>
#include <string_view>

#include "directory/phone_entry.h"

class App;

// What the start-up load found out about the file. A file that is there but could not be read is
// never overwritten: every save is refused for the rest of the run.
struct DirectoryFileState {
  bool loadFailed = false;
  std::string reason;  // why, as said at exit
};

// How much of the file a load reads at most: a count line of up to this length, then the most
// entries a file can announce. Whatever follows is never read.
constexpr size_t kDirectoryCountLineLimit = 64 * 1024;
constexpr size_t kDirectoryHeadBytes = kDirectoryCountLineLimit + (kEntryLength + 2) * kMaxEntries;

// The file's bytes for the first `count` entries.
std::string FormatDirectory(const DirectoryTable& table, int count);
// Fills the table; `count` gets the entries read, `announced` (when given) the count line's number
// as it is used (at most 1000). False when the file ended before the count line promised (the
// entries read stay).
bool ParseDirectory(std::string_view data, DirectoryTable& table, int& count, int* announced = nullptr);

void LoadDirectory(App& app);
void SaveDirectory(App& app);
