#pragma once
// What the commands share: the data directory's phonebook, an output file or standard output,
// and the place in a file that a message names.
#include <iosfwd>
#include <optional>
#include <string>

#include "interchange/report.h"
#include "platform/files.h"
#include "records/phone_entry.h"

std::string PhonelisPath(const std::string& dir);

// The phonebook of the data directory; false (with the message given) when it cannot be had.
// `stamp`, when given, gets the version read, for the save that follows.
bool LoadPhonebook(const std::string& dir, DirectoryTable& table, bool missingIsEmpty, Report& report,
                   std::optional<FileStamp>* stamp = nullptr);

// `data` to the file `target` (atomically), to a device or pipe as it is (/dev/null,
// /dev/stdout), or to `out` for "" and "-".
bool WriteOut(const std::string& target, const std::string& data, std::ostream& out, Report& report);

// The data file of the data directory that `path` is, by identity (a link to it, a second name,
// "./phonelis"): its name, or nullptr when it is none.
const char* DataFileAt(const std::string& dir, const std::string& path);

// What killed saves of the data files left in the data directory, removed as the program's start
// does; under the data directory's lock.
void RemoveStaleTemporaries(const std::string& dir);

// "FILE:LINE", or FILE alone for line 0, shown safely.
std::string Where(const std::string& file, int line);
