#pragma once
// The commands that run without the screen: --export, --import, --query, --lookup, --list.
#include <iosfwd>
#include <string>
#include <vector>

#include "interchange/request.h"

// Exit statuses, beside 0 for success.
constexpr int kExitNoMatch = 1;     // --query or --lookup found nothing
constexpr int kExitUsage = 2;       // the command line is wrong
constexpr int kExitFailed = 3;      // a file could not be read or written; nothing was changed
constexpr int kExitNoRoom = 4;      // --import: some entries did not fit in the 1000
constexpr int kExitDirInUse = 5;    // another program holds the data directory

class DataDirLock;

// Takes the data directory's lock for the whole run; 0 when taken, else the exit status
// (kExitDirInUse, or kExitFailed when the folder cannot be used) with the message handed back.
int TakeDataDirLock(const std::string& dir, DataDirLock& lock, std::string& message);

// Runs the command on the data directory (--dir, else DOLVANE_HOME, else the current one).
// Data goes to `out`, messages to `err`; `in` is read for "--import -". `getenv` gives the
// environment (DOLVANE_HOME, DOLVANE_REGION, the locale).
// Marked cold: the compiler then keeps the commands' code apart from the screens', whose pages
// alone a session keeps resident.
[[gnu::cold]] int RunInterchange(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                                 std::istream& in, std::string (*getenv)(const char*));
