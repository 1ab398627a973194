#include "directory/directory_file.h"

#include <algorithm>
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

std::string Why(const FileFailure& failure) {
  return failure.reason.empty() ? "the reason is unknown" : failure.reason;
}

// The file stays as it is for the rest of the run, and the user hears why at the exit.
[[noreturn]] void RefuseFile(App& app, const std::string& why, const char* what = "could not be read") {
  for (PhoneEntry& e : app.directory.slots) e = BlankEntry();
  app.directory.SetCount(0);
  app.directoryFile.loadFailed = true;
  app.directoryFile.reason = std::string(kDirectoryFile) + " " + what + " (" + why +
                             "); it was left as it was, and no change made in this run was saved";
  app.exitMessages.Set(kLoadTopic, app.directoryFile.reason);
  DiskError(app);
}

}  // namespace

void LoadDirectory(App& app) {
  DirectoryTable& directory = app.directory;
  directory.SetCount(0);
  app.directoryFile = {};
  Files& files = app.platform.files;
  files.RemoveStaleTemporaries(kDirectoryFile);
  if (!files.Exists(kDirectoryFile)) {
    // On the heap: a table on the stack would take its room there at every load.
    auto first = std::make_unique<DirectoryTable>();
    first->At(1) = SampleEntry();
    first->SetCount(1);
    if (!files.WriteAtomic(kDirectoryFile, FormatDirectory(*first))) {
      const FileFailure failure = files.LastFailure();
      // A link that may not be followed, or loops, is kept as it is like an unreadable file.
      if (failure.refusedLink) RefuseFile(app, Why(failure), "could not be created");
      app.exitMessages.Set(kSaveTopic, std::string(kDirectoryFile) + " could not be created (" + Why(failure) + ")");
      DiskError(app);
    }
  }
  // One byte past the most a load uses tells a file cut at the limit from one that ends there.
  const std::optional<std::string> data = files.ReadHead(kDirectoryFile, kDirectoryHeadBytes + 1);
  if (!data) RefuseFile(app, Why(files.LastFailure()));
  const bool longer = data->size() > kDirectoryHeadBytes;
  const std::string_view head = std::string_view(*data).substr(0, kDirectoryHeadBytes);
  int announced = 0;
  // A load that failed part-way keeps the entries read before the failure, and counts them.
  if (ParseDirectory(head, directory, &announced)) return;
  // Entries missing from a file that goes on: its first line did not end within the limit.
  if (longer) RefuseFile(app, "its first line is too long");
  app.exitMessages.Set(kLoadTopic, std::string(kDirectoryFile) + ": its first line announces " +
                                       std::to_string(announced) + " entries, but the file holds only " +
                                       std::to_string(directory.Count()) + "; those were loaded");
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
  Files& files = app.platform.files;
  // The rewrite goes to a temporary file renamed over the old one: a failed save leaves the
  // previous directory file whole.
  if (!files.WriteAtomic(kDirectoryFile, FormatDirectory(app.directory))) {
    app.exitMessages.Set(kSaveTopic, std::string(kDirectoryFile) + " was not saved (" +
                                         Why(files.LastFailure()) + "); the last change is not in it");
    DiskError(app);
  }
  // Whatever failed before is in the file now.
  app.exitMessages.Clear(kSaveTopic);
  app.popups.CloseAll();
  ShowList(app);
}
