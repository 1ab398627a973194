// --sync DIR, and --export vdir DIR and --import DIR through the same sync state: read both sides
// and the state, merge (sync_merge), then write the losing versions of conflicts, the folder's
// cards, phonelis and last the state, each file atomically.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <ostream>

#include "interchange/command_files.h"
#include "interchange/commands.h"
#include "interchange/interchange_commands.h"
#include "interchange/sync_merge.h"
#include "platform/ascii_text.h"
#include "platform/clock.h"
#include "platform/data_dir_lock.h"
#include "platform/files.h"
#include "platform/cp437.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "records/phonelis_file.h"
#include "records/sync_state.h"

namespace {

constexpr const char* kConflictsFolder = "sync-conflicts";

// The folder and every folder above it that is missing, as mkdir -p makes them.
bool MakeFolders(const std::string& path, std::string& error) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    if (!IsDirectory(path.substr(0, slash)) && !MakeDirectory(path.substr(0, slash), error)) return false;
  return MakeDirectory(path, error);
}

std::string Absolute(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  return path;
}

std::string UtcTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// sync-conflict in dolvane.conf: "phonebook" (the default) or "folder". False, reported, when
// the file says something else.
bool ReadConflictRule(const std::string& dir, ConflictWinner& winner, Report& report) {
  winner = ConflictWinner::kPhonebook;
  const std::string path = DataFilePath(dir, "dolvane.conf");
  // As the program reads it: another user's file or link in a shared folder is not used.
  DiskFiles files;
  const std::optional<std::string> read = files.ReadAll(path);
  if (!read) {
    if (!files.LastFailure().refused) return true;  // no file: the default
    report.Line("cannot read ", Shown(path), ": ", ShownWhole(files.LastFailure().Brief()), "; nothing was changed");
    return false;
  }
  const std::string& text = *read;
  int number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(std::string_view(text).substr(pos, end - pos));
    pos = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line = Trim(std::string_view(line).substr(0, line.size() - 1));
    const size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    if (LowerAscii(Trim(std::string_view(line).substr(0, eq))) != "sync-conflict") continue;
    const std::string value = LowerAscii(Trim(std::string_view(line).substr(eq + 1)));
    if (value == "phonebook") {
      winner = ConflictWinner::kPhonebook;
    } else if (value == "folder") {
      winner = ConflictWinner::kFolder;
    } else {
      report.Line(Shown(path), ", line ", number, ": sync-conflict is phonebook or folder, not \"", Shown(value),
                  "\"; nothing was changed");
      return false;
    }
  }
  return true;
}

bool WriteFile(Files& files, const std::string& path, const std::string& bytes, Report& report, const char* after,
               const WriteOptions& options = {}) {
  if (files.WriteAtomic(path, bytes, options)) return true;
  report.Line("cannot write ", Shown(path), ": ", ShownWhole(files.LastFailure().Brief()), after);
  return false;
}

}  // namespace

int RunSync(const InterchangeRequest& r, const std::string& dir, const std::string& region, SyncMode mode, Report& report) {
  DataDirLock lock;
  if (const int status = TakeDataDirLock(dir, lock, report)) return status;
  ConflictWinner winner = ConflictWinner::kPhonebook;
  if (!ReadConflictRule(dir, winner, report)) return kExitFailed;
  DirectoryTable table;
  std::optional<FileStamp> read;
  if (!LoadPhonebook(dir, table, true, report, &read)) return kExitFailed;

  // The state: none yet is a first sync; one that cannot be read is never written over.
  const std::string statePath = DataFilePath(dir, kSyncStateFile);
  const std::string restart = "dlv13 --sync " + Shown(r.target) + " --reset-state";
  SyncState state;
  std::string error;
  DiskFiles dataFiles;
  // Started again (--reset-state): whatever the file holds is not read.
  const std::optional<std::string> stateText = r.resetState ? std::nullopt : dataFiles.ReadAll(statePath);
  if (r.resetState) {
  } else if (stateText) {
    SyncStateRead parsed = ParseSyncState(*stateText);
    if (!parsed.ok) {
      report.Line(Where(statePath, parsed.line), ": ", ShownWhole(parsed.message), "; nothing was written. To start the "
                  "state again from the folder: ", restart, " (it links entries and cards of the same name and number, "
                  "and deletes nothing)");
      return kExitFailed;
    }
    state = std::move(parsed.state);
  } else if (dataFiles.LastFailure().error != ENOENT || dataFiles.LastFailure().refused) {
    report.Line("cannot read ", Shown(statePath), ": ", ShownWhole(dataFiles.LastFailure().Brief()),
                "; nothing was written");
    return kExitFailed;
  }

  const std::string& folder = r.target;
  // An import reads the folder as it is; an export or a sync makes it (and those above it).
  if (mode != SyncMode::kImport && !MakeFolders(folder, error)) {
    report.Line("cannot make the folder ", Shown(folder), ": ", error, "; phonelis is left as it is");
    return kExitFailed;
  }
  const std::string where = Absolute(folder);
  // The state belongs to one folder. An export or import of another one is a one-off that
  // links nothing; a sync with another one asks for the state to start again.
  bool keepState = true;
  if (!state.cards.empty() && !state.folder.empty() && state.folder != where) {
    if (mode == SyncMode::kSync) {
      report.Line("the sync state links the phonebook with ", Shown(state.folder), ", not ", Shown(where),
                  "; nothing was changed. To sync with this folder instead: ", restart);
      return kExitFailed;
    }
    state = SyncState{};
    keepState = false;
  }

  // What killed runs left of the data files.
  RemoveStaleTemporaries(dir);
  // The cards: regular files of the folder itself, never read or written through a link.
  FolderListing listing;
  if (!ListFolder(folder, ".vcf", listing, error)) {
    report.Line("cannot read the folder ", Shown(folder), ": ", error, "; phonelis is left as it is");
    return kExitFailed;
  }
  if (mode != SyncMode::kImport) RemoveStaleTemporariesInFolder(folder, ".vcf");
  SyncInput in;
  for (const SkippedEntry& s : listing.skipped) in.unreadable.push_back(s.name + ": " + s.reason);
  for (const FolderEntry& entry : listing.files) {
    SyncFile f{entry.name, ""};
    if (ReadFileInFolder(folder, entry.name, f.bytes, error))
      in.files.push_back(std::move(f));
    else
      in.unreadable.push_back(entry.name + ": " + error);
  }
  in.state = &state;
  in.table = &table;
  in.phonelisStamp = ContentStamp(FormatDirectory(table));
  in.links = ResolveLinks(state, table, in.phonelisStamp);
  in.folder = Shown(folder);
  in.region = region;
  in.mode = mode;
  in.winner = winner;
  in.force = r.force;
  in.timestamp = UtcTimestamp();
  in.newCardVersion = r.format != nullptr && r.format->vcardVersion == 3 ? 3 : 4;
  const SyncPlan plan = PlanSync(in);
  for (const std::string& line : plan.report) report.Line(ShownWhole(line));
  if (plan.refused) {
    report.Line(ShownWhole(plan.refusal));
    return kExitFailed;
  }

  DiskFiles files;
  files.RemoveStaleTemporaries(statePath);
  // The losing side of each conflict first, where the user can get it back.
  if (!plan.conflicts.empty()) {
    const std::string kept = DataFilePath(dir, kConflictsFolder);
    if (!MakeDirectory(kept, error)) {
      report.Line("cannot make the folder ", Shown(kept), ": ", error, "; nothing was changed");
      return kExitFailed;
    }
    for (const SyncFile& f : plan.conflicts)
      if (!WriteFile(files, kept + "/" + f.name, f.bytes, report, "; nothing was changed")) return kExitFailed;
  }
  // Then the folder: a run cut short here is finished by the next, which finds its cards. Each
  // card is written and flushed before it is renamed into place, so none is ever half there; the
  // folder's names are flushed once for all of them, before phonelis and the state say so.
  if (!plan.write.empty()) {
    FolderWriter cards(folder);
    for (const SyncFile& f : plan.write)
      if (!cards.Write(f.name, f.bytes, error, false)) {
        report.Line("cannot write ", Shown(folder + "/" + f.name), ": ", error, "; phonelis is left as it is");
        return kExitFailed;
      }
  }
  for (const std::string& name : plan.remove)
    if (!RemoveFileInFolder(folder, name, error)) {
      report.Line("cannot remove ", Shown(folder + "/" + name), ": ", error, "; phonelis is left as it is");
      return kExitFailed;
    }
  if ((!plan.write.empty() || !plan.remove.empty()) && !FlushFolder(folder, error)) {
    report.Line("cannot flush ", Shown(folder), " to disk: ", error, "; phonelis is left as it is");
    return kExitFailed;
  }
  if (plan.phonebookChanged) {
    SystemClock clock;
    const PhonelisSave saved = SavePhonelis(files, clock, PhonelisPath(dir), FormatDirectory(plan.table), read);
    if (!saved.keptChanged.empty()) report.Line(ShownWhole(saved.keptChanged));
    if (!saved.saved) {
      report.Line(ShownWhole(saved.failure), "; the folder was written, and the next sync finishes the work");
      return kExitFailed;
    }
    if (!saved.backupFailure.empty()) report.Line(ShownWhole(saved.backupFailure));
  }
  if (keepState) {
    SyncState next = plan.state;
    next.folder = where;
    if (!WriteFile(files, statePath, FormatSyncState(next), report, "; the next sync finishes the work")) return kExitFailed;
  }

  const SyncCounts& c = plan.counts;
  const std::string cards = "cards: " + std::to_string(c.cardsAdded) + " added, " + std::to_string(c.cardsChanged) +
                            " changed, " + std::to_string(c.cardsDeleted) + " removed";
  const std::string entries = "phonelis: " + std::to_string(c.entriesAdded) + " added, " +
                              std::to_string(c.entriesChanged) + " changed, " + std::to_string(c.entriesDeleted) + " deleted";
  std::string summary = Shown(folder) + ": " +
                        (mode == SyncMode::kExport ? cards : mode == SyncMode::kImport ? entries : cards + "; " + entries);
  if (c.conflicts > 0) summary += "; " + std::to_string(c.conflicts) + (c.conflicts == 1 ? " conflict" : " conflicts");
  if (c.waiting > 0) summary += "; " + std::to_string(c.waiting) + " waiting for room";
  if (c.skipped > 0) summary += "; " + std::to_string(c.skipped) + " skipped";
  report.Line(summary);
  return c.waiting > 0 ? kExitNoRoom : 0;
}

int RunMuttQuery(const InterchangeRequest& r, const std::string& dir, std::ostream& out, Report& report) {
  // Read without the lock, like --query: every save replaces the state whole by a rename.
  const std::string statePath = DataFilePath(dir, kSyncStateFile);
  std::string text, error;
  SyncState state;
  if (ReadWholeFile(statePath, text, error)) {
    SyncStateRead parsed = ParseSyncState(text);
    if (!parsed.ok) {
      report.Line(Where(statePath, parsed.line), ": ", ShownWhole(parsed.message));
      return kExitFailed;
    }
    state = std::move(parsed.state);
  } else if (errno != ENOENT) {
    report.Line("cannot read ", Shown(statePath), ": ", error);
    return kExitFailed;
  }
  // A tab or line end in a field would split mutt's line: every field is shown as one line.
  const auto field = [](const std::string& s) {
    std::string shown = Shown(s, 200);
    for (char& c : shown)
      if (c == '\t') c = ' ';
    return shown;
  };
  // Case-blind and accent-blind, as a name is typed into a mail client: "zoe" finds "Zoë".
  const auto fold = [](const std::string& utf8) {
    std::string out = Utf8ToCp437(utf8).bytes;
    for (char& c : out) {
      const auto b = static_cast<std::uint8_t>(c);
      const char base = Cp437BaseLetter(b);
      c = base != 0 ? static_cast<char>(base + ('a' - 'A')) : static_cast<char>(Cp437Lower(b));
    }
    return out;
  };
  const std::string wanted = fold(r.target);
  std::string lines;
  int count = 0;
  for (const SyncCard& c : state.cards) {
    const bool byName = fold(c.name).find(wanted) != std::string::npos;
    std::string numbers;
    for (const SyncTel& t : c.tels) numbers += (numbers.empty() ? "" : ", ") + t.text;
    for (const SyncMail& m : c.mails) {
      if (!byName && fold(m.address).find(wanted) == std::string::npos) continue;
      lines += field(m.address) + "\t" + field(c.name) + "\t" + field(numbers) + "\n";
      ++count;
    }
  }
  if (count == 0)
    out << "dlv13: no address matches \"" << field(r.target) << "\"\n";
  else
    out << "dlv13: " << count << (count == 1 ? " address matches" : " addresses match") << " \"" << field(r.target)
        << "\"\n" << lines;
  out.flush();
  return count == 0 ? kExitNoMatch : 0;
}
