#include "interchange/command_files.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "platform/data_dir_lock.h"
#include "platform/folders.h"
#include "records/phonelis_file.h"

std::string PhonelisPath(const std::string& dir) { return DataFilePath(dir, "phonelis"); }

bool LoadPhonebook(const std::string& dir, DirectoryTable& table, bool missingIsEmpty, Report& report,
                   std::optional<FileStamp>* stamp) {
  const std::string path = PhonelisPath(dir);
  if (stamp != nullptr) *stamp = DiskFiles().Stamp(path);
  std::string data, error;
  if (!ReadWholeFile(path, data, error)) {
    if (missingIsEmpty && errno == ENOENT) return true;
    report.Line("cannot read ", Shown(path), ": ", error);
    return false;
  }
  if (!ParseDirectory(data, table)) {
    report.Line(Shown(path), " is damaged: it ends after ", table.Count(),
                " entries, before the count on its first line; it is left as it is");
    return false;
  }
  return true;
}

bool WriteOut(const std::string& target, const std::string& data, std::ostream& out, Report& report) {
  if (target.empty() || target == "-") {
    out << data;
    out.flush();
    if (!out) {
      report.Line("cannot write the standard output");
      return false;
    }
    return true;
  }
  DiskFiles files;
  errno = 0;
  if (!files.WriteAtomic(target, data)) {
    report.Line("cannot write ", Shown(target), ": ", errno ? std::strerror(errno) : "failed");
    return false;
  }
  return true;
}

std::string Where(const std::string& file, int line) {
  return line > 0 ? Shown(file) + ":" + std::to_string(line) : Shown(file);
}
