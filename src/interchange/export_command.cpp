// --export FORMAT [FILE]: the phonebook out in a file format, or into a vdir folder.
#include <cerrno>
#include <cstring>

#include "interchange/command_files.h"
#include "interchange/commands.h"
#include "interchange/interchange_commands.h"
#include "interchange/vdir.h"
#include "platform/data_dir_lock.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/phone_numbers.h"

namespace {

int ExportVdir(const InterchangeRequest& r, const DirectoryTable& table, const std::string& region, Report& report) {
  const std::string& folder = r.target;
  std::string error;
  if (!MakeDirectory(folder, error)) {
    report.Line("cannot make the folder ", Shown(folder), ": ", error);
    return kExitFailed;
  }
  std::vector<std::string> names;
  if (!ListFiles(folder, ".vcf", names, error)) {
    report.Line("cannot read the folder ", Shown(folder), ": ", error);
    return kExitFailed;
  }
  std::vector<VdirFile> existing;
  for (const std::string& name : names) {
    VdirFile f{name, ""};
    if (!ReadWholeFile(folder + "/" + name, f.bytes, error)) {
      report.Line("cannot read ", Shown(folder + "/" + name), ": ", error);
      return kExitFailed;
    }
    existing.push_back(std::move(f));
  }
  const VdirPlan plan = PlanVdirExport(existing, table, region, r.format->vcardVersion);
  if (!plan.ok) {
    report.Line(Where(folder + "/" + plan.badFile, plan.error.line), ": ", ShownWhole(plan.error.message),
                "; the folder is left as it is");
    return kExitFailed;
  }
  DiskFiles files;
  for (const VdirFile& f : plan.write) {
    errno = 0;
    if (!files.WriteAtomic(folder + "/" + f.name, f.bytes)) {
      report.Line("cannot write ", Shown(folder + "/" + f.name), ": ", errno ? std::strerror(errno) : "failed");
      return kExitFailed;
    }
  }
  for (const std::string& name : plan.remove) {
    if (!RemoveFile(folder + "/" + name, error)) {
      report.Line("cannot remove ", Shown(folder + "/" + name), ": ", error);
      return kExitFailed;
    }
  }
  report.Line(Shown(folder), ": ", plan.write.size(), " cards written, ", plan.remove.size(), " removed, ",
              plan.unchanged, " unchanged");
  return 0;
}

}  // namespace

int RunExport(const InterchangeRequest& r, const std::string& dir, const RegionChoice& region, std::ostream& out,
              Report& report) {
  DataDirLock lock;
  if (const int status = TakeDataDirLock(dir, lock, report)) return status;
  DirectoryTable table;
  if (!LoadPhonebook(dir, table, false, report)) return kExitFailed;
  if (r.format->folder) return ExportVdir(r, table, region.Get(), report);

  const std::vector<EntryText> entries = ExportableEntries(table);
  if (!WriteOut(r.target, r.format->write(entries, r.format->vcardVersion == 4 ? region.Get() : std::string()), out, report)) return kExitFailed;
  if (static_cast<int>(entries.size()) < table.Count())
    report.Line(table.Count() - static_cast<int>(entries.size()), " entries without a name or a number left out");
  if (!r.target.empty() && r.target != "-") report.Line(entries.size(), " entries written to ", Shown(r.target));
  return 0;
}
