#include "directory/directory_file.h"

#include <memory>

#include "directory/directory_screen.h"
#include "records/phonelis_file.h"
#include "records/sync_state.h"
#include "runtime/app.h"
#include "runtime/notices.h"

namespace {

constexpr const char* kDirectoryFile = "phonelis";
// Topics of the messages at exit: what the load found stays said, a failed save is taken back by
// a later one that works.
constexpr const char* kLoadTopic = "phonelis load";
constexpr const char* kSaveTopic = "phonelis save";
constexpr const char* kBackupTopic = "phonelis~";

PhoneEntry SampleEntry() {
  return PadField("Dolvane Sample Entry", kNameWidth) + PadField("555-0100", kNumberWidth) +
         PadField("Press Del to remove me, Ins to add", kNotesWidth);
}

// The file stays as it is for the rest of the run, and the user hears why at the exit.
constexpr const char* kSyncTopic = "sync state";

// The sync state's links, found again for the entries just loaded. A state the program cannot
// read is left to the sync, which says what is wrong with it.
void LoadSyncLinks(App& app) {
  ProgramSyncLinks& sync = app.directoryFile.sync;
  sync = {};
  app.directory.MarkOrigins();
  Files& files = app.platform.files;
  const std::string path = app.DataFile(kSyncStateFile);
  files.RemoveStaleTemporaries(path);
  if (!files.Exists(path)) return;
  const std::optional<std::string> text = files.ReadAll(path);
  if (!text) return;
  SyncStateRead read = ParseSyncState(*text);
  if (!read.ok) return;
  sync.active = true;
  sync.state = std::move(read.state);
  sync.links = ResolveLinks(sync.state, app.directory, ContentStamp(FormatDirectory(app.directory)));
}

// Before phonelis: the state then describes the file to come and, as the previous one, the
// file still there, so that a save cut short between the two leaves both findable.
SyncState NextSyncState(App& app, const std::string& bytes, std::vector<LinkRef>& links) {
  const ProgramSyncLinks& sync = app.directoryFile.sync;
  const DirectoryTable& table = app.directory;
  std::vector<int> origin(static_cast<size_t>(table.Count()) + 1, 0);
  for (int i = 1; i <= table.Count(); ++i) origin[static_cast<size_t>(i)] = table.origin[static_cast<size_t>(i - 1)];
  links = FollowOrigins(sync.links, origin);
  SyncState next = sync.state;
  RecordSlots(next, links, table, ContentStamp(bytes));
  if (!app.platform.files.WriteAtomic(app.DataFile(kSyncStateFile), FormatSyncState(next)))
    app.exitMessages.Set(kSyncTopic, "cannot save " + app.DataFile(kSyncStateFile) + ": " +
                                         app.platform.files.LastFailure().Brief() +
                                         "; the next sync finds the entries again by name and number");
  else
    app.exitMessages.Clear(kSyncTopic);
  return next;
}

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
  const bool whole = ParseDirectory(head, directory, &announced);
  LoadSyncLinks(app);
  if (whole) return;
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
  const std::string bytes = FormatDirectory(app.directory);
  ProgramSyncLinks& sync = app.directoryFile.sync;
  std::vector<LinkRef> links;
  SyncState next;
  if (sync.active) next = NextSyncState(app, bytes, links);
  const PhonelisSave result = SavePhonelis(app.platform.files, app.platform.clock, app.DataFile(kDirectoryFile),
                                           bytes, app.directoryFile.stamp);
  app.directoryFile.stamp = result.known;
  if (sync.active && result.saved) {
    // The entries' places now are where the next save finds them from.
    sync.state = std::move(next);
    sync.links = std::move(links);
    app.directory.MarkOrigins();
  }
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
