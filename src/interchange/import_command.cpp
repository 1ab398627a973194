// --import FILE: contacts into the phonebook, as entries that are not there yet (a folder goes
// through the sync: sync_command.cpp). The file is read and converted a contact at a time, and
// nothing is kept of a contact but what was added: a file of any size costs its largest contact
// and the phonebook. A file larger than the phonebook can take is still read to its end, for the
// report.
#include <algorithm>
#include <istream>
#include <optional>
#include <ostream>
#include <span>

#include "interchange/command_files.h"
#include "interchange/commands.h"
#include "interchange/input_text.h"
#include "interchange/interchange_commands.h"
#include "platform/clock.h"
#include "platform/data_dir_lock.h"
#include "platform/descriptor_stream.h"
#include "platform/files.h"
#include "platform/phone_numbers.h"
#include "records/phonelis_file.h"

namespace {

// Enough of a file's start to tell its format.
constexpr size_t kHeadBytes = 64 * 1024;

struct Tally {
  explicit Tally(DirectoryTable& table) : merger(table) {}
  EntryMerger merger;
  ContactEntries entries;             // the contact at hand's, memory kept for the next
  std::vector<std::string> warnings;  // the same
  int present = 0;
  long noRoom = 0;
  int leftOut = 0;
};

std::string Who(const EntryText& t) {
  return (t.name.empty() ? "(no name)" : "\"" + Shown(t.name) + "\"") + (t.number.empty() ? " (no number)" : " " + Shown(t.number));
}

void ImportContact(const std::string& name, const Contact& c, Tally& tally, Report& report) {
  std::vector<std::string>& warnings = tally.warnings;
  warnings.clear();
  EntriesOfContact(c, tally.entries, warnings);
  const std::span<const PhoneEntry> entries(tally.entries.entries.data(), tally.entries.count);
  const auto where = [&] { return Where(name, c.line); };
  for (const std::string& w : warnings)
    report.Held(ReportKind::kChanged, [&] { return where() + ": " + ShownWhole(w); }, [&] { return ShownWhole(w); });
  if (entries.empty()) {
    ++tally.leftOut;
    report.Held(ReportKind::kLeftOut, [&] { return where() + ": a card with neither a name nor a number, left out"; },
                where);
  }
  for (const PhoneEntry& e : entries) {
    const auto who = [&] { return Who(TextOfEntry(e)); };
    switch (tally.merger.Add(e)) {
      case EntryMerger::Outcome::kAdded:
        break;
      case EntryMerger::Outcome::kAlreadyPresent:
        ++tally.present;
        report.Held(ReportKind::kAlreadyPresent, [&] { return where() + ": " + who() + " already present"; }, who);
        break;
      case EntryMerger::Outcome::kNoRoom:
        ++tally.noRoom;
        report.Held(
            ReportKind::kNoRoom,
            [&] { return "no room for " + who() + " (the phonebook holds " + std::to_string(kMaxEntries) + " entries)"; },
            who);
        break;
    }
  }
  if (c.numbersLeftOut > 0) {
    tally.noRoom += c.numbersLeftOut;
    const std::string count = WithThousands(c.numbersLeftOut);
    report.Held(
        ReportKind::kNoRoom,
        [&] { return where() + ": \"" + Shown(c.name) + "\" has " + count + " numbers more than a phonebook holds, left out"; },
        [&] { return "\"" + Shown(c.name) + "\" and " + count + " more numbers"; });
  }
}

// One file's contacts into the phonebook; false (reported) at damage.
bool ImportFrom(const std::string& name, ByteSource& bytes, const InterchangeFormat& format, const RegionChoice& region,
                Tally& tally, Report& report) {
  const std::unique_ptr<ContactReader> reader = format.open(bytes, region);
  Contact c;
  while (reader->Next(c)) ImportContact(name, c, tally, report);
  if (reader->Failed()) {
    report.Discard();
    report.Line(Where(name, reader->Error().line), ": ", ShownWhole(reader->Error().message),
                "; nothing imported, phonelis is left as it is");
    return false;
  }
  for (const std::string& remark : reader->Remarks()) report.Line(Shown(name), ": ", ShownWhole(remark));
  return true;
}

bool CannotRead(const std::string& name, const std::string& error, Report& report) {
  report.Line("cannot read ", Shown(name), ": ", error, "; phonelis is left as it is");
  return false;
}

bool ImportFile(const InterchangeRequest& r, const RegionChoice& region, std::istream& in, Tally& tally,
                Report& report) {
  const bool standardInput = r.target == "-";
  const std::string name = standardInput ? "standard input" : r.target;
  FileBytes file;
  StreamBytes stream(in);
  std::string error;
  if (!standardInput && !file.Open(r.target, error)) return CannotRead(name, error, report);
  ByteSource& source = standardInput ? static_cast<ByteSource&>(stream) : file;
  // The first bytes are read ahead only when neither --format nor the name tells the format: a
  // copy of them would stay for the whole import.
  if (const InterchangeFormat* known = r.format != nullptr ? r.format : FormatOfName(r.target))
    return ImportFrom(name, source, *known, region, tally, report);
  std::string head;
  if (!ReadHead(source, kHeadBytes, head)) return CannotRead(name, source.Failure(), report);
  const InterchangeFormat& format = DetectFormat(r.target, head);
  PrefixedBytes bytes(std::move(head), source);
  return ImportFrom(name, bytes, format, region, tally, report);
}

}  // namespace

int RunImport(const InterchangeRequest& r, const std::string& dir, const RegionChoice& region, std::istream& in,
              Report& report) {
  DataDirLock lock;
  if (const int status = TakeDataDirLock(dir, lock, report)) return status;
  RemoveStaleTemporaries(dir);
  DirectoryTable table;
  std::optional<FileStamp> read;
  if (!LoadPhonebook(dir, table, true, report, &read)) return kExitFailed;

  OutputFile reportFile;
  std::optional<DescriptorStreamBuf> reportBuffer;
  std::optional<std::ostream> reportCopy;
  if (!r.reportFile.empty()) {
    std::string error;
    if (!reportFile.Open(r.reportFile, error)) {
      report.Line("cannot write ", Shown(r.reportFile), ": ", error, "; phonelis is left as it is");
      return kExitFailed;
    }
    reportBuffer.emplace(reportFile.Descriptor());
    reportCopy.emplace(&*reportBuffer);
    report.CopyTo(&*reportCopy, Shown(r.reportFile));
  }

  Tally tally(table);
  if (!ImportFile(r, region, in, tally, report)) return kExitFailed;
  report.Finish();

  const int added = tally.merger.Added();
  if (added > 0) {
    // Saved as the program saves: the previous phonebook stays beside it as phonelis~, so an
    // import can be taken back from the shell.
    DiskFiles files;
    SystemClock clock;
    const PhonelisSave saved = SavePhonelis(files, clock, PhonelisPath(dir), DirectoryContent(table), read);
    if (!saved.keptChanged.empty()) report.Line(ShownWhole(saved.keptChanged));
    if (!saved.saved) {
      report.Line(ShownWhole(saved.failure), "; nothing imported");
      return kExitFailed;
    }
    if (!saved.backupFailure.empty()) report.Line(ShownWhole(saved.backupFailure));
  }
  std::string summary = std::to_string(added) + (added == 1 ? " entry" : " entries") + " added";
  if (tally.present > 0) summary += ", " + WithThousands(tally.present) + " already present";
  if (tally.noRoom > 0) summary += ", " + WithThousands(tally.noRoom) + " without room";
  if (tally.leftOut > 0)
    summary += ", " + WithThousands(tally.leftOut) + (tally.leftOut == 1 ? " card" : " cards") +
               " without a name or a number left out";
  report.Line(summary);
  if (reportCopy && !reportCopy->flush()) report.Line("cannot write ", Shown(r.reportFile), " to its end");
  report.CopyTo(nullptr, "");
  return tally.noRoom == 0 ? 0 : kExitNoRoom;
}
