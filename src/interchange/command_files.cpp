/*
 * Loads the phonebook for a command, writes a command's result out, recognises the data files
 * under other names and clears what broken saves left. LoadPhonebook and WriteOut report their own
 * failures, so the caller needs only the false to choose an exit status. An export takes the lock,
 * clears the leftovers, checks its target with DataFileAt, loads, and calls WriteOut last.
 */
#include "interchange/command_files.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "platform/data_dir_lock.h"
#include "platform/folders.h"
#include "records/phonelis_file.h"
#include "records/sync_state.h"

std::string PhonelisPath(const std::string& dir) { return DataFilePath(dir, "phonelis"); }

bool LoadPhonebook(const std::string& dir, DirectoryTable& table, bool missingIsEmpty, Report& report,
                   std::optional<FileStamp>* stamp) {
  const std::string path = PhonelisPath(dir);
  // Read as the program reads it: another user's link or file in a shared folder is not used.
  DiskFiles files;
  // Stamped before the read: a change between the two then pairs new data with an old stamp, which
  // a later comparison can notice. The other order would hide it.
  if (stamp != nullptr) *stamp = files.Stamp(path);
  const std::optional<std::string> data = files.ReadAll(path);
  if (!data) {
    const FileFailure failure = files.LastFailure();
    // Only a file that does not exist counts as an empty phonebook, and the table is left as it
    // came; a refused file is still an error.
    if (missingIsEmpty && failure.error == ENOENT && !failure.refused) return true;
    report.Line("cannot read ", Shown(path), ": ", ShownWhole(failure.Brief()));
    return false;
  }
  if (!ParseDirectory(*data, table)) {
    report.Line(Shown(path), " is damaged: it ends after ", table.Count(),
                " entries, before the count on its first line; it is left as it is");
    return false;
  }
  return true;
}

bool WriteOut(const std::string& target, const std::string& data, std::ostream& out, Report& report) {
  if (target.empty() || target == "-") {
    out << data;
    // Buffered data may fail only when flushed, so the stream is tested after it.
    out.flush();
    if (!out) {
      report.Line("cannot write the standard output");
      return false;
    }
    return true;
  }
  // A device or a pipe is written as it is; only a file is replaced.
  if (IsSpecialFile(target)) {
    std::string error;
    if (WriteToDevice(target, data, error)) return true;
    report.Line("cannot write ", Shown(target), ": ", error);
    return false;
  }
  DiskFiles files;
  if (!files.WriteAtomic(target, data)) {
    report.Line("cannot write ", Shown(target), ": ", ShownWhole(files.LastFailure().Brief()));
    return false;
  }
  return true;
}

const char* DataFileAt(const std::string& dir, const std::string& path) {
  static constexpr const char* kDataFiles[] = {"phonelis", "phonelis~", "confdat.dat", "CONFDAT.DAT",
                                               "diallog.log", "dolvane.conf", kSyncStateFile};
  // The first name that matches is given, so where both spellings of confdat.dat reach one file,
  // the lower-case one is named.
  for (const char* name : kDataFiles)
    if (SameFile(path, DataFilePath(dir, name))) return name;
  return nullptr;
}

void RemoveStaleTemporaries(const std::string& dir) {
  DiskFiles files;
  for (const char* name : {"phonelis", "phonelis~", "confdat.dat", kSyncStateFile})
    files.RemoveStaleTemporaries(DataFilePath(dir, name));
}

std::string Where(const std::string& file, int line) {
  return line > 0 ? Shown(file) + ":" + std::to_string(line) : Shown(file);
}
