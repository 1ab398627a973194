#pragma once
// The phonelis file: a count line, then one fixed 89-character line an entry. Below both the
// program, which loads and saves it, and the commands, which read and import into it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/files.h"
#include "records/phone_entry.h"

// How much of the file a load reads at most: a count line of up to this length, then the most
// entries a file can announce. Whatever follows is never read.
constexpr size_t kDirectoryCountLineLimit = 64 * 1024;
constexpr size_t kDirectoryHeadBytes = kDirectoryCountLineLimit + (kEntryLength + 2) * kMaxEntries;

// The file's bytes for the table's entries.
std::string FormatDirectory(const DirectoryTable& table);
// The same bytes as pieces, straight from the table (which must outlive it): a save need not hold
// the whole file in memory beside the table.
FileContent DirectoryContent(const DirectoryTable& table);
// Fills the table and its count with the entries read; `announced` (when given) gets the count
// line's number as it is used (at most 1000). False when the file ended before the count line
// promised (the entries read stay).
bool ParseDirectory(std::string_view data, DirectoryTable& table, int* announced = nullptr);

// What a save of a phonelis did, for the program and for --import alike.
struct PhonelisSave {
  bool saved = false;
  std::string failure;        // not saved: "cannot save PATH: REASON"
  std::string keptChanged;    // the copy kept of another program's version, or ""
  std::string backupFailure;  // saved, but PATH~ does not hold the version before, or ""
  // The version to compare the next save with: the one written, or after a failed save the one
  // on disk once it has been kept beside it.
  std::optional<FileStamp> known;
};

// Writes `bytes` to the phonelis at `path` (atomically, else in place where its folder takes no
// new file). The file it replaces is kept as PATH~. When the file on disk is not the version
// `known` (another program changed it since), that version is first kept beside it as
// PATH.changed-YYYYMMDD-HHMMSS; if it cannot be kept, nothing is written.
PhonelisSave SavePhonelis(Files& files, Clock& clock, const std::string& path, const FileContent& bytes,
                          const std::optional<FileStamp>& known);
