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

// `data` to the file `target` (atomically), or to `out` for "" and "-".
bool WriteOut(const std::string& target, const std::string& data, std::ostream& out, Report& report);

// "FILE:LINE", or FILE alone for line 0, shown safely.
std::string Where(const std::string& file, int line);
