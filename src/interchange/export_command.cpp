// --export FORMAT [FILE]: the phonebook out in a file format (a vdir folder goes through the sync:
// sync_command.cpp).

#include "interchange/command_files.h"
#include "interchange/commands.h"
#include "interchange/interchange_commands.h"
#include "platform/data_dir_lock.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/phone_numbers.h"

int RunExport(const InterchangeRequest& r, const std::string& dir, const RegionChoice& region, std::ostream& out,
              Report& report) {
  DataDirLock lock;
  if (const int status = TakeDataDirLock(dir, lock, report)) return status;
  RemoveStaleTemporaries(dir);
  // Never over the phonebook or another data file, whatever it is called here.
  if (const char* name = r.target.empty() || r.target == "-" ? nullptr : DataFileAt(dir, r.target)) {
    report.Line("cannot write ", Shown(r.target), ": it is the data directory's ", name, "; nothing was written");
    return kExitUsage;
  }
  DirectoryTable table;
  if (!LoadPhonebook(dir, table, false, report)) return kExitFailed;
  const std::vector<EntryText> entries = ExportableEntries(table);
  const bool toFile = !r.target.empty() && r.target != "-";
  std::string existing, error;
  if (toFile && r.format->mergeOnto != nullptr && ReadWholeFile(r.target, existing, error)) {
    // Onto the file another program keeps: merged into it, the one before kept as FILE~.
    std::vector<std::string> problems;
    const std::string merged = r.format->mergeOnto(existing, entries, problems);
    for (const std::string& p : problems) report.Line(ShownWhole(p));
    DiskFiles files;
    if (!files.WriteAtomic(r.target + "~", existing)) {
      report.Line("cannot keep the previous ", Shown(r.target), " as ", Shown(r.target + "~"), ": ",
                  ShownWhole(files.LastFailure().Brief()), "; nothing was written");
      return kExitFailed;
    }
    if (!WriteOut(r.target, merged, out, report)) return kExitFailed;
    report.Line(entries.size(), " entries merged into ", Shown(r.target), " (the previous file is ", Shown(r.target + "~"), ")");
    return 0;
  }
  // Only vCard 4.0 reads numbers as E.164: the others never load the module.
  const std::string noRegion;
  if (!WriteOut(r.target, r.format->write(entries, r.format->vcardVersion == 4 ? region.Get() : noRegion), out, report))
    return kExitFailed;
  if (static_cast<int>(entries.size()) < table.Count())
    report.Line(table.Count() - static_cast<int>(entries.size()), " entries without a name or a number left out");
  if (!r.target.empty() && r.target != "-") report.Line(entries.size(), " entries written to ", Shown(r.target));
  return 0;
}
