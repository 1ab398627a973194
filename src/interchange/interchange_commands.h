#pragma once
// The commands, each on the data directory `dir`; `region` is the country numbers without one
// are read in, chosen only when a number must be read as E.164. Each returns the exit status.
#include <iosfwd>
#include <string>

#include "interchange/report.h"
#include "interchange/request.h"
#include "interchange/sync_merge.h"

class DataDirLock;
class RegionChoice;

int RunExport(const InterchangeRequest& request, const std::string& dir, const RegionChoice& region,
              std::ostream& out, Report& report);
int RunImport(const InterchangeRequest& request, const std::string& dir, const RegionChoice& region,
              std::istream& in, Report& report);
// --sync FOLDER (kSync), --export vdir FOLDER (kExport), --import FOLDER (kImport).
int RunSync(const InterchangeRequest& request, const std::string& dir, const std::string& region, SyncMode mode,
            Report& report);
// --mutt-query TEXT: the e-mail addresses the sync state keeps of the linked cards, in the form
// mail clients read (abook's): a status line, then "address<TAB>name<TAB>numbers" a line.
int RunMuttQuery(const InterchangeRequest& request, const std::string& dir, std::ostream& out, Report& report);
// --query, --lookup and --list.
int RunRead(const InterchangeRequest& request, const std::string& dir, const RegionChoice& region,
            std::ostream& out, Report& report);

// The data directory's lock for the whole run; 0 when taken, else the exit status with the
// message reported.
int TakeDataDirLock(const std::string& dir, DataDirLock& lock, Report& report);
