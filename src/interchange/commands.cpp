/*
 * Parses the command line, picks the data directory and hands the request to the function for its
 * command, whose result becomes the exit status. Folder formats go to RunSync with a mode, single
 * files to RunExport or RunImport, and the reading commands to RunMuttQuery or RunRead. The lock
 * is not taken in RunInterchange: a command such as the export takes it through TakeDataDirLock
 * and keeps the DataDirLock object for its whole run.
 */
#include "interchange/commands.h"

#include <new>

#include "interchange/interchange_commands.h"
#include "interchange/report.h"
#include "platform/data_dir_lock.h"
#include "platform/folders.h"
#include "platform/phone_numbers.h"

int TakeDataDirLock(const std::string& dir, DataDirLock& lock, std::string& message) {
  const DataDirLock::Outcome outcome = lock.TryAcquire(dir, message);
  if (outcome == DataDirLock::Outcome::kTaken) return 0;
  return outcome == DataDirLock::Outcome::kBusy ? kExitDirInUse : kExitFailed;
}

int TakeDataDirLock(const std::string& dir, DataDirLock& lock, Report& report) {
  std::string message;
  const int status = TakeDataDirLock(dir, lock, message);
  if (status != 0) report.Line(ShownWhole(message));
  return status;
}

namespace {

// An import of a folder goes through the sync state, an import of a file does not.
bool IsFolderImport(const InterchangeRequest& r) {
  // A named format decides alone, whatever the target is. Without one the disk is asked, except
  // for "-", which means the standard input and not a folder of that name.
  return r.format != nullptr ? r.format->folder : r.target != "-" && IsDirectory(r.target);
}

}  // namespace

int RunInterchange(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, std::istream& in,
                   std::string (*getenv)(const char*)) {
  Report report(err);
  InterchangeRequest r;
  std::string error;
  if (!ParseInterchangeRequest(args, r, error)) {
    report.Line(error);
    err << InterchangeUsage();
    return kExitUsage;
  }
  const std::string dir = ChooseDataDir(r.dir, getenv("DOLVANE_HOME"));
  // RunExport and RunImport get the object, not the region, so that Get() is called only where a
  // format needs it; a sync gets the region at once.
  const RegionChoice region(getenv);
  int status = 0;
  try {
    switch (r.command) {
      case InterchangeCommand::kExport:
        status = r.format->folder ? RunSync(r, dir, region.Get(), SyncMode::kExport, report)
                                  : RunExport(r, dir, region, out, report);
        break;
      case InterchangeCommand::kImport:
        status = IsFolderImport(r) ? RunSync(r, dir, region.Get(), SyncMode::kImport, report)
                                   : RunImport(r, dir, region, in, report);
        break;
      case InterchangeCommand::kSync: status = RunSync(r, dir, region.Get(), SyncMode::kSync, report); break;
      case InterchangeCommand::kMuttQuery: status = RunMuttQuery(r, dir, out, report); break;
      case InterchangeCommand::kQuery:
      case InterchangeCommand::kLookup:
      case InterchangeCommand::kList: status = RunRead(r, dir, region, out, report); break;
    }
  } catch (const std::bad_alloc&) {
    // Whatever the input, never an abort: the saves are atomic, so phonelis is whole.
    report.Discard();
    report.Line("out of memory: the command stopped, and phonelis is left as it is");
    return kExitFailed;
  }
  // Asked after the command, when the numbers have been worked on; the message leaves the status
  // unchanged.
  if (const std::string problem = PhoneNumbersProblem(); !problem.empty()) report.Line(ShownWhole(problem));
  return status;
}
