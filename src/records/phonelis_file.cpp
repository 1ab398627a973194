#include "records/phonelis_file.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr size_t kLineBytes = kEntryLength + 2;  // the entry and its CR LF

// Skips the rest of the count line and its end: CR, LF or CR LF, whichever comes first.
size_t SkipLine(std::string_view data, size_t pos) {
  const size_t end = data.find_first_of("\r\n", pos);
  if (end == std::string_view::npos) return data.size();
  if (data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n') return end + 2;
  return end + 1;
}

// "YYYYMMDD-HHMMSS" from the clock's MM-DD-YYYY and HH:MM:SS.
std::string CopyTime(Clock& clock) {
  const std::string date = clock.DateText();
  std::string time = clock.TimeText();
  std::erase(time, ':');
  return date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) + "-" + time;
}

}  // namespace

std::string FormatDirectory(const DirectoryTable& table) { return DirectoryContent(table).Whole(); }

FileContent DirectoryContent(const DirectoryTable& table) {
  const int count = table.Count();
  const size_t size = std::to_string(count).size() + 2 + kLineBytes * static_cast<size_t>(count);
  return FileContent(size, [&table, count](const FileContent::Sink& sink) {
    if (!sink(std::to_string(count) + "\r\n")) return false;
    for (int i = 1; i <= count; ++i) {
      const PhoneEntry& e = table.At(i);
      // A malformed entry must not shift every later line of the file.
      const bool whole = e.size() == static_cast<size_t>(kEntryLength) ? sink(e) : sink(PadField(e, kEntryLength));
      if (!whole || !sink("\r\n")) return false;
    }
    return true;
  });
}

bool ParseDirectory(std::string_view data, DirectoryTable& table, int* announcedOut) {
  int count = 0;
  size_t pos = data.find_first_not_of(' ');
  if (pos == std::string_view::npos) pos = data.size();
  long announced = 0;
  while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9') {
    announced = std::min<long>(announced * 10 + (data[pos] - '0'), kMaxEntries + 1);
    ++pos;
  }
  announced = std::min<long>(announced, kMaxEntries);  // and no digits at all is an empty table
  if (announcedOut != nullptr) *announcedOut = static_cast<int>(announced);
  pos = SkipLine(data, pos);

  bool whole = true;
  for (int i = 1; i <= announced; ++i) {
    // Entries are fixed 91-byte records; line ends are not looked for. A last entry that lacks
    // only its line end is still whole.
    if (data.size() - pos < static_cast<size_t>(kEntryLength)) {
      whole = false;
      break;
    }
    table.At(i).assign(data.substr(pos, kEntryLength));
    count = i;
    pos = std::min(data.size(), pos + kLineBytes);
  }
  for (int i = count + 1; i <= kTableSlots; ++i) table.At(i).assign(kEntryLength, ' ');
  table.SetCount(count);
  return whole;
}

PhonelisSave SavePhonelis(Files& files, Clock& clock, const std::string& path, const FileContent& bytes,
                          const std::optional<FileStamp>& known) {
  PhonelisSave result;
  result.known = known;
  const std::optional<FileStamp> onDisk = files.Stamp(path);
  if (!onDisk && files.LastFailure().error != ENOENT) {
    result.failure = "cannot save " + path + ": " + files.LastFailure().Brief();
    return result;
  }
  // The old file keeps its bytes under a second name, linked where the folder lets it (no copy,
  // no room taken on a full disk), else copied with its permissions.
  std::optional<std::string> previous;
  const auto copy = [&](const std::string& to, bool newFileOnly) {
    if (!previous) previous = files.ReadAll(path);
    if (!previous) return false;
    const WriteOptions options{.permissions = onDisk->permissions, .newFileOnly = newFileOnly};
    return newFileOnly ? files.WriteAtomic(to, *previous, options) : files.Rewrite(to, *previous, options);
  };
  bool linkedBackup = false;
  if (onDisk) {
    if (!known || !onDisk->SameVersionAs(*known)) {
      // Another program's version goes beside the file before anything is written over it.
      const std::string base = path + ".changed-" + CopyTime(clock);
      std::string kept;
      for (int n = 1; n <= 99 && kept.empty(); ++n) {
        const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        if (files.LinkAs(path, name, false) || (files.LastFailure().error != EEXIST && copy(name, true)))
          kept = name;
        else if (files.LastFailure().error != EEXIST)
          break;
      }
      if (kept.empty()) {
        result.failure = "cannot save " + path + ": another program changed it since it was read, and that " +
                         "version could not be kept beside it (" + files.LastFailure().Brief() + ")";
        return result;
      }
      result.keptChanged = path + " was changed by another program since it was read; that version is kept as " + kept;
      result.known = onDisk;
    }
    // One generation back.
    linkedBackup = files.LinkAs(path, path + "~", true);
    if (!linkedBackup && !copy(path + "~", false))
      result.backupFailure = "cannot keep the previous " + path.substr(path.rfind('/') + 1) + " as " + path +
                             "~: " + files.LastFailure().Brief();
  }
  // A file that shares its bytes with phonelis~ is never written in place: that would change both.
  if (!(linkedBackup ? files.WriteAtomic(path, bytes) : files.Rewrite(path, bytes))) {
    result.failure = "cannot save " + path + ": " + files.LastFailure().Brief();
    result.backupFailure.clear();  // the file itself is still the previous version
    return result;
  }
  result.saved = true;
  result.known = files.LastWritten();
  return result;
}
