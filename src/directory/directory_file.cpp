#include "directory/directory_file.h"

#include <memory>

#include "directory/directory_screen.h"
#include "platform/data_dir_lock.h"
#include "platform/files.h"
#include "records/directory_file_state.h"
#include "records/phonelis_file.h"
#include "records/sync_state.h"
#include "runtime/exit_messages.h"
#include "runtime/notices.h"
#include "runtime/popup_screen.h"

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

std::string PathOf(const DirectoryFile& file, const std::string& name) { return DataFilePath(file.dataDir, name); }

// The sync state's links, found again for the entries just loaded. A state the program cannot
// read is left to the sync, which says what is wrong with it.
void LoadSyncLinks(DirectoryFile file) {
  ProgramSyncLinks& sync = file.state.sync;
  sync = {};
  file.view.table.MarkOrigins();
  Files& files = file.files;
  const std::string path = PathOf(file, kSyncStateFile);
  files.RemoveStaleTemporaries(path);
  if (!files.Exists(path)) return;
  const std::optional<std::string> text = files.ReadAll(path);
  if (!text) return;
  SyncStateRead read = ParseSyncState(*text);
  if (!read.ok) return;
  sync.active = true;
  sync.state = std::move(read.state);
  sync.links = ResolveLinks(sync.state, file.view.table, ContentStamp(FormatDirectory(file.view.table)));
}

// Before phonelis: the state then describes the file to come and, as the previous one, the
// file still there, so that a save cut short between the two leaves both findable.
SyncState NextSyncState(DirectoryFile file, const std::string& bytes, std::vector<LinkRef>& links) {
  const ProgramSyncLinks& sync = file.state.sync;
  const DirectoryTable& table = file.view.table;
  std::vector<int> origin(static_cast<size_t>(table.Count()) + 1, 0);
  for (int i = 1; i <= table.Count(); ++i) origin[static_cast<size_t>(i)] = table.origin[static_cast<size_t>(i - 1)];
  links = FollowOrigins(sync.links, origin);
  SyncState next = sync.state;
  RecordSlots(next, links, table, ContentStamp(bytes));
  const std::string path = PathOf(file, kSyncStateFile);
  if (!file.files.WriteAtomic(path, FormatSyncState(next)))
    file.exitMessages.Set(kSyncTopic, "cannot save " + path + ": " + file.files.LastFailure().Brief() +
                                          "; the next sync finds the entries again by name and number");
  else
    file.exitMessages.Clear(kSyncTopic);
  return next;
}

[[noreturn]] void RefuseFile(DirectoryFile file, const std::string& why, const char* what = "read") {
  for (PhoneEntry& e : file.view.table.slots) e = BlankEntry();
  file.view.table.SetCount(0);
  file.state.loadFailed = true;
  file.state.reason = std::string("cannot ") + what + " " + PathOf(file, kDirectoryFile) + ": " + why +
                      "; it was left as it was, and no change made in this run was saved";
  file.exitMessages.Set(kLoadTopic, file.state.reason);
  DiskError(file.view.screen);
}

}  // namespace

void LoadDirectory(DirectoryFile file) {
  DirectoryTable& directory = file.view.table;
  directory.SetCount(0);
  file.state = {};
  Files& files = file.files;
  const std::string path = PathOf(file, kDirectoryFile);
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
      if (failure.refused) RefuseFile(file, failure.Brief(), "create");
      file.exitMessages.Set(kSaveTopic, "cannot create " + path + ": " + failure.Brief());
      DiskError(file.view.screen);
    }
  }
  // Taken before the read: a change that slips in between is taken for one made later, and kept.
  file.state.stamp = files.Stamp(path);
  // One byte past the most a load uses tells a file cut at the limit from one that ends there.
  const std::optional<std::string> data = files.ReadHead(path, kDirectoryHeadBytes + 1);
  if (!data) RefuseFile(file, files.LastFailure().Brief());
  const bool longer = data->size() > kDirectoryHeadBytes;
  const std::string_view head = std::string_view(*data).substr(0, kDirectoryHeadBytes);
  int announced = 0;
  // A load that failed part-way keeps the entries read before the failure, and counts them.
  const bool whole = ParseDirectory(head, directory, &announced);
  LoadSyncLinks(file);
  if (whole) return;
  // Entries missing from a file that goes on: its first line did not end within the limit.
  if (longer) RefuseFile(file, "its first line is too long");
  file.exitMessages.Set(kLoadTopic, path + ": its first line announces " + std::to_string(announced) +
                                        " entries, but the file holds only " + std::to_string(directory.Count()) +
                                        "; those were loaded");
  DiskError(file.view.screen);
}

void SaveDirectory(DirectoryFile file) {
  PopupScreen& screen = file.view.screen;
  screen.popups.CloseAll();
  screen.popups.Open({.column = 20, .row = 8, .width = 41, .height = 1, .frameColor = kWhite,
                      .textColor = kBrightWhite});
  screen.win.WinPrint(kPopupWindow, " Please Wait While I Update The Entries.");
  screen.Redraw();
  // The file the load could not read is kept; the reason is already noted for the exit.
  if (file.state.loadFailed) DiskError(screen);
  const std::string bytes = FormatDirectory(file.view.table);
  ProgramSyncLinks& sync = file.state.sync;
  std::vector<LinkRef> links;
  SyncState next;
  if (sync.active) next = NextSyncState(file, bytes, links);
  const PhonelisSave result =
      SavePhonelis(file.files, file.clock, PathOf(file, kDirectoryFile), bytes, file.state.stamp);
  file.state.stamp = result.known;
  if (sync.active && result.saved) {
    // The entries' places now are where the next save finds them from.
    sync.state = std::move(next);
    sync.links = std::move(links);
    file.view.table.MarkOrigins();
  }
  if (!result.keptChanged.empty()) file.exitMessages.Set(result.keptChanged, result.keptChanged);
  if (!result.saved) {
    file.exitMessages.Set(kSaveTopic, result.failure);
    DiskError(screen);
  }
  // Whatever failed before is in the file now.
  file.exitMessages.Clear(kSaveTopic);
  if (result.backupFailure.empty())
    file.exitMessages.Clear(kBackupTopic);
  else
    file.exitMessages.Set(kBackupTopic, result.backupFailure);
  screen.popups.CloseAll();
  ShowList(file.view);
}
