// --import FILE: contacts into the phonebook, as entries that are not there yet (a folder goes
// through the sync: sync_command.cpp).
#include <algorithm>
#include <istream>
#include <iterator>

#include "interchange/command_files.h"
#include "interchange/commands.h"
#include "interchange/interchange_commands.h"
#include "interchange/listing.h"
#include "platform/clock.h"
#include "platform/data_dir_lock.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "records/phonelis_file.h"

namespace {

struct Source {
  std::string name;  // for messages
  ContactsRead read;
};

bool ReadFile(const InterchangeRequest& r, const std::string& region, std::istream& in, std::vector<Source>& sources,
              Report& report) {
  std::string data, error;
  const bool standardInput = r.target == "-";
  if (standardInput) {
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else if (!ReadWholeFile(r.target, data, error)) {
    report.Line("cannot read ", Shown(r.target), ": ", error, "; phonelis is left as it is");
    return false;
  }
  const InterchangeFormat& format = r.format != nullptr ? *r.format : DetectFormat(r.target, data);
  sources.push_back({standardInput ? "standard input" : r.target, format.read(data, region)});
  return true;
}

}  // namespace

int RunImport(const InterchangeRequest& r, const std::string& dir, const std::string& region, std::istream& in,
              Report& report) {
  DataDirLock lock;
  if (const int status = TakeDataDirLock(dir, lock, report)) return status;
  DirectoryTable table;
  std::optional<FileStamp> read;
  if (!LoadPhonebook(dir, table, true, report, &read)) return kExitFailed;

  std::vector<Source> sources;
  if (!ReadFile(r, region, in, sources, report)) return kExitFailed;

  std::vector<PhoneEntry> incoming;
  for (const Source& s : sources) {
    if (!s.read.ok) {
      report.Line(Where(s.name, s.read.error.line), ": ", ShownWhole(s.read.error.message),
                  "; nothing imported, phonelis is left as it is");
      return kExitFailed;
    }
    for (const std::string& remark : s.read.remarks) report.Line(Shown(s.name), ": ", ShownWhole(remark));
    for (const Contact& c : s.read.contacts) {
      std::vector<std::string> warnings;
      for (PhoneEntry& e : EntriesOfContact(c, warnings)) incoming.push_back(std::move(e));
      for (const std::string& w : warnings) report.Line(Where(s.name, c.line), ": ", ShownWhole(w));
    }
  }

  const MergeOutcome merged = MergeEntries(table, incoming);
  for (const PhoneEntry& e : merged.noRoom) {
    const EntryText t = TextOfEntry(e);
    report.Line("no room for \"", Shown(t.name), "\" ", Shown(t.number), " (the phonebook holds ", kMaxEntries,
                " entries)");
  }
  if (merged.added > 0) {
    // Saved as the program saves: the previous phonebook stays beside it as phonelis~, so an
    // import can be taken back from the shell.
    DiskFiles files;
    SystemClock clock;
    const PhonelisSave saved = SavePhonelis(files, clock, PhonelisPath(dir), FormatDirectory(table), read);
    if (!saved.keptChanged.empty()) report.Line(ShownWhole(saved.keptChanged));
    if (!saved.saved) {
      report.Line(ShownWhole(saved.failure), "; nothing imported");
      return kExitFailed;
    }
    if (!saved.backupFailure.empty()) report.Line(ShownWhole(saved.backupFailure));
  }
  std::string summary = std::to_string(merged.added) + (merged.added == 1 ? " entry" : " entries") + " added";
  if (merged.alreadyPresent > 0) summary += ", " + std::to_string(merged.alreadyPresent) + " already present";
  if (!merged.noRoom.empty()) summary += ", " + std::to_string(merged.noRoom.size()) + " without room";
  report.Line(summary);
  return merged.noRoom.empty() ? 0 : kExitNoRoom;
}
