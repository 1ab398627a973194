#include "directory/directory_file.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "directory/directory_screen.h"
#include "runtime/app.h"
#include "runtime/notices.h"

namespace {

constexpr const char* kDirectoryFile = "phonelis";
// Topics of the messages at exit: what the load found stays said, a failed save is taken back by
// a later one that works.
constexpr const char* kLoadTopic = "phonelis load";
constexpr const char* kSaveTopic = "phonelis save";
constexpr const char* kBackupTopic = "phonelis~";
constexpr size_t kLineBytes = kEntryLength + 2;  // the entry and its CR LF

PhoneEntry SampleEntry() {
  return PadField("Dolvane Sample Entry", kNameWidth) + PadField("555-0100", kNumberWidth) +
         PadField("Press Del to remove me, Ins to add", kNotesWidth);
}

// Skips the rest of the count line and its end: CR, LF or CR LF, whichever comes first.
size_t SkipLine(std::string_view data, size_t pos) {
  const size_t end = data.find_first_of("\r\n", pos);
  if (end == std::string_view::npos) return data.size();
  if (data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n') return end + 2;
  return end + 1;
}

}  // namespace

std::string FormatDirectory(const DirectoryTable& table) {
  const int count = table.Count();
  std::string s = std::to_string(count) + "\r\n";
  s.reserve(s.size() + kLineBytes * static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) {
    const PhoneEntry& e = table.At(i);
    // A malformed entry must not shift every later line of the file.
    if (e.size() == static_cast<size_t>(kEntryLength))
      s += e;
    else
      s += PadField(e, kEntryLength);
    s += "\r\n";
  }
  return s;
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

namespace {

// "YYYYMMDD-HHMMSS" from the clock's MM-DD-YYYY and HH:MM:SS.
std::string CopyTime(Clock& clock) {
  const std::string date = clock.DateText();
  std::string time = clock.TimeText();
  std::erase(time, ':');
  return date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) + "-" + time;
}

// The file stays as it is for the rest of the run, and the user hears why at the exit.
[[noreturn]] void RefuseFile(App& app, const std::string& why, const char* what = "read") {
  for (PhoneEntry& e : app.directory.slots) e = BlankEntry();
  app.directory.SetCount(0);
  app.directoryFile.loadFailed = true;
  app.directoryFile.reason = std::string("cannot ") + what + " " + app.DataFile(kDirectoryFile) + ": " + why +
                             "; it was left as it was, and no change made in this run was saved";
  app.exitMessages.Set(kLoadTopic, app.directoryFile.reason);
  DiskError(app);
}

}  // namespace

PhonelisSave SavePhonelis(Files& files, Clock& clock, const std::string& path, std::string_view bytes,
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

void LoadDirectory(App& app) {
  DirectoryTable& directory = app.directory;
  directory.SetCount(0);
  app.directoryFile = {};
  Files& files = app.platform.files;
  const std::string path = app.DataFile(kDirectoryFile);
  files.RemoveStaleTemporaries(path);
  files.RemoveStaleTemporaries(path + "~");
  if (!files.Exists(path)) {
    // On the heap: a table on the stack would take its room there at every load.
    auto first = std::make_unique<DirectoryTable>();
    first->At(1) = SampleEntry();
    first->SetCount(1);
    if (!files.WriteAtomic(path, FormatDirectory(*first))) {
      const FileFailure failure = files.LastFailure();
      // A link that may not be followed, or loops, is kept as it is like an unreadable file.
      if (failure.refused) RefuseFile(app, failure.Brief(), "create");
      app.exitMessages.Set(kSaveTopic, "cannot create " + path + ": " + failure.Brief());
      DiskError(app);
    }
  }
  // Taken before the read: a change that slips in between is taken for one made later, and kept.
  app.directoryFile.stamp = files.Stamp(path);
  // One byte past the most a load uses tells a file cut at the limit from one that ends there.
  const std::optional<std::string> data = files.ReadHead(path, kDirectoryHeadBytes + 1);
  if (!data) RefuseFile(app, files.LastFailure().Brief());
  const bool longer = data->size() > kDirectoryHeadBytes;
  const std::string_view head = std::string_view(*data).substr(0, kDirectoryHeadBytes);
  int announced = 0;
  // A load that failed part-way keeps the entries read before the failure, and counts them.
  if (ParseDirectory(head, directory, &announced)) return;
  // Entries missing from a file that goes on: its first line did not end within the limit.
  if (longer) RefuseFile(app, "its first line is too long");
  app.exitMessages.Set(kLoadTopic, path + ": its first line announces " + std::to_string(announced) +
                                       " entries, but the file holds only " + std::to_string(directory.Count()) +
                                       "; those were loaded");
  DiskError(app);
}

void SaveDirectory(App& app) {
  app.popups.CloseAll();
  app.popups.Open({.column = 20, .row = 8, .width = 41, .height = 1, .frameColor = kWhite,
                   .textColor = kBrightWhite});
  app.win.WinPrint(kPopupWindow, " Please Wait While I Update The Entries.");
  app.Redraw();
  // The file the load could not read is kept; the reason is already noted for the exit.
  if (app.directoryFile.loadFailed) DiskError(app);
  const PhonelisSave result = SavePhonelis(app.platform.files, app.platform.clock, app.DataFile(kDirectoryFile),
                                           FormatDirectory(app.directory), app.directoryFile.stamp);
  app.directoryFile.stamp = result.known;
  if (!result.keptChanged.empty()) app.exitMessages.Set(result.keptChanged, result.keptChanged);
  if (!result.saved) {
    app.exitMessages.Set(kSaveTopic, result.failure);
    DiskError(app);
  }
  // Whatever failed before is in the file now.
  app.exitMessages.Clear(kSaveTopic);
  if (result.backupFailure.empty())
    app.exitMessages.Clear(kBackupTopic);
  else
    app.exitMessages.Set(kBackupTopic, result.backupFailure);
  app.popups.CloseAll();
  ShowList(app);
}
