/*
 * Carries out the command-line requests that move entries between the phonebook and other formats,
 * or search it, without the screen. RunInterchange parses the words into a Request, settles the
 * data directory and region, and passes them to Export, Import or Read, whose result is the exit
 * status. Export and Import take the directory lock before they load the phonebook; Read does
 * without. Import gathers and checks all its sources before it merges them, so one bad source
 * leaves the phonebook alone. Exported data without a target file and search results go to the
 * output stream, messages about the run to the error stream.
 */
#include "interchange/commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <iterator>
#include <optional>

#include "directory/directory_file.h"
#include "interchange/abook_file.h"
#include "interchange/csv.h"
#include "interchange/listing.h"
#include "interchange/phonebook_entries.h"
#include "interchange/vcard.h"
#include "interchange/vdir.h"
#include "platform/data_dir_lock.h"
#include "platform/files.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/phone_numbers.h"
#include "platform/text_codec.h"

namespace {

// Shared by the parser and IsInterchangeCommand, so a word added here is recognised by both;
// ParseRequest and RunInterchange then need a branch for it.
constexpr const char* kCommands[] = {"--export", "--import", "--query", "--lookup", "--list"};

// The parsed command line. An empty format on an import means that it is to be worked out from the
// target; hasTarget tells a missing target from one given as an empty word.
struct Request {
  std::string command;  // one of kCommands
  std::string dir;
  std::string format;   // --export FORMAT, --import --format F
  std::string target;   // the file or folder, the text or the number
  bool hasTarget = false;
};

// Changes ASCII letters only and leaves other bytes alone, whatever the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// Fills r from the words, or returns false with the reason in error. Options may stand before or
// after the command, so the checks that need both command and format wait until the loop is over.
bool ParseRequest(const std::vector<std::string>& args, Request& r, std::string& error) {
  const auto isCommand = [](const std::string& a) {
    for (const char* c : kCommands)
      if (a == c) return true;
    return false;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next word as the value and moves i past it, even if that word starts with "--":
    // after --query, the word --list is the text to look for. The reference a still names the
    // option itself, which the message needs.
    const auto value = [&](const char* what) -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        error = a + " needs " + what;
        return std::nullopt;
      }
      return args[++i];
    };
    if (a == "--dir" || a.rfind("--dir=", 0) == 0) {
      if (a == "--dir") {
        const auto v = value("a folder");
        if (!v) return false;
        r.dir = *v;
      } else {
        r.dir = a.substr(6);
      }
      // The comma operator sets the message first and then yields false as the result; the same
      // form is used further down.
      if (r.dir.empty()) return error = "--dir needs a folder", false;
    } else if (a == "--format" || a.rfind("--format=", 0) == 0) {
      if (a == "--format") {
        const auto v = value("vcard, csv, abook or vdir");
        if (!v) return false;
        r.format = Lower(*v);
      } else {
        r.format = Lower(a.substr(9));
      }
    } else if (isCommand(a)) {
      if (!r.command.empty()) return error = "one command at a time: " + r.command + " and " + a, false;
      r.command = a;
      if (a == "--list") continue;
      if (a == "--export") {
        const auto v = value("a format: vcard, vcard3, csv, abook or vdir");
        if (!v) return false;
        r.format = Lower(*v);
        // The file is optional: the next word, unless it is an option.
        if (i + 1 < args.size() && (args[i + 1] == "-" || args[i + 1].rfind("--", 0) != 0)) {
          r.target = args[++i];
          r.hasTarget = true;
        }
        continue;
      }
      const auto v = value(a == "--import" ? "a file or folder" : a == "--query" ? "a text" : "a number");
      if (!v) return false;
      r.target = *v;
      r.hasTarget = true;
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  if (r.command.empty()) return error = "no command", false;
  if (r.command == "--export") {
    static const char* kFormats[] = {"vcard", "vcard4", "vcard3", "csv", "abook", "vdir", "vdir3"};
    bool known = false;
    for (const char* f : kFormats) known = known || r.format == f;
    if (!known) return error = "unknown export format '" + r.format + "' (vcard, vcard3, csv, abook, vdir)", false;
    // A folder cannot be sent to the standard output, so both vdir formats insist on a real
    // target.
    if (r.format.rfind("vdir", 0) == 0 && (!r.hasTarget || r.target == "-"))
      return error = "--export vdir needs the folder to write", false;
  }
  // An import has no separate names for card versions: vcard and vdir cover them, and an empty
  // format passes.
  if (r.command == "--import" && !r.format.empty() && r.format != "vcard" && r.format != "csv" &&
      r.format != "abook" && r.format != "vdir")
    return error = "unknown import format '" + r.format + "' (vcard, csv, abook, vdir)", false;
  return true;
}

std::string PhonelisPath(const std::string& dir) { return DataFilePath(dir, "phonelis"); }

// The phonebook of the data directory; false (with the message given) when it cannot be had.
// `stamp`, when given, gets the version read, for the save that follows.
bool LoadPhonebook(const std::string& dir, DirectoryTable& table, bool missingIsEmpty, std::ostream& err,
                   std::optional<FileStamp>* stamp = nullptr) {
  const std::string path = PhonelisPath(dir);
  // The stamp is taken before the content is read. If the file changes between the two steps, the
  // stamp is the older one and no longer fits the file, instead of vouching for content that was
  // never read.
  if (stamp != nullptr) *stamp = DiskFiles().Stamp(path);
  std::string data, error;
  if (!ReadWholeFile(path, data, error)) {
    // errno has to be looked at straight after the failed read, before another call can change it.
    // With a missing file accepted, the table stays as the caller passed it.
    if (missingIsEmpty && errno == ENOENT) return true;
    err << "dlv13: cannot read " << path << ": " << error << "\n";
    return false;
  }
  if (!ParseDirectory(data, table)) {
    err << "dlv13: " << path << " is damaged: it ends after " << table.Count()
        << " entries, before the count on its first line; it is left as it is\n";
    return false;
  }
  return true;
}

std::string Where(const std::string& file, int line) {
  return line > 0 ? file + ":" + std::to_string(line) : file;
}

bool WriteOut(const std::string& target, const std::string& data, std::ostream& out, std::ostream& err) {
  if (target.empty() || target == "-") {
    out << data;
    // The flush comes before the test, as a full disk or closed pipe may show only when the
    // buffered data is really written.
    out.flush();
    if (!out) {
      err << "dlv13: cannot write the standard output\n";
      return false;
    }
    return true;
  }
  DiskFiles files;
  // Cleared so that a failure which sets no errno is reported as "failed" and not with the reason
  // of some earlier call.
  errno = 0;
  if (!files.WriteAtomic(target, data)) {
    err << "dlv13: cannot write " << target << ": " << (errno ? std::strerror(errno) : "failed") << "\n";
    return false;
  }
  return true;
}

// A missing phonebook is an error here, unlike in Import. The vdir formats bring a folder up to
// date and return early; the others build the complete text in memory and write it in one go.
int Export(const Request& r, const std::string& dir, const std::string& region, std::ostream& out, std::ostream& err) {
  DataDirLock lock;
  // Zero means the lock was taken; any other value is already the exit status, with its message
  // printed.
  if (const int status = TakeDataDirLock(dir, lock, err)) return status;
  DirectoryTable table;
  if (!LoadPhonebook(dir, table, false, err)) return kExitFailed;

  if (r.format == "vdir" || r.format == "vdir3") {
    std::string error;
    if (!MakeDirectory(r.target, error)) {
      err << "dlv13: cannot make the folder " << r.target << ": " << error << "\n";
      return kExitFailed;
    }
    std::vector<std::string> names;
    if (!ListFiles(r.target, ".vcf", names, error)) {
      err << "dlv13: cannot read the folder " << r.target << ": " << error << "\n";
      return kExitFailed;
    }
    std::vector<VdirFile> existing;
    // All existing cards are read before anything is planned, so an unreadable one ends the run
    // while the folder is still untouched.
    for (const std::string& name : names) {
      VdirFile f{name, ""};
      if (!ReadWholeFile(r.target + "/" + name, f.bytes, error)) {
        err << "dlv13: cannot read " << r.target << "/" << name << ": " << error << "\n";
        return kExitFailed;
      }
      existing.push_back(std::move(f));
    }
    const VdirPlan plan = PlanVdirExport(existing, table, region, r.format == "vdir3" ? 3 : 4);
    if (!plan.ok) {
      err << "dlv13: " << Where(r.target + "/" + plan.badFile, plan.error.line) << ": " << plan.error.message
          << "; the folder is left as it is\n";
      return kExitFailed;
    }
    DiskFiles files;
    // New and changed cards are written before old ones are removed: if a write fails, no card has
    // been removed yet. Cards written up to that point stay.
    for (const VdirFile& f : plan.write) {
      errno = 0;
      if (!files.WriteAtomic(r.target + "/" + f.name, f.bytes)) {
        err << "dlv13: cannot write " << r.target << "/" << f.name << ": " << (errno ? std::strerror(errno) : "failed")
            << "\n";
        return kExitFailed;
      }
    }
    for (const std::string& name : plan.remove) {
      if (!RemoveFile(r.target + "/" + name, error)) {
        err << "dlv13: cannot remove " << r.target << "/" << name << ": " << error << "\n";
        return kExitFailed;
      }
    }
    err << "dlv13: " << r.target << ": " << plan.write.size() << " cards written, " << plan.remove.size()
        << " removed, " << plan.unchanged << " unchanged\n";
    return 0;
  }

  const std::vector<EntryText> entries = ExportableEntries(table);
  std::string data;
  if (r.format == "csv") {
    data = "name,number,notes\r\n";
    for (const EntryText& e : entries) data += CsvField(e.name) + "," + CsvField(e.number) + "," + CsvField(e.notes) + "\r\n";
  } else if (r.format == "abook") {
    std::vector<AbookEntry> list;
    list.reserve(entries.size());
    for (const EntryText& e : entries) list.push_back({e.name, e.number, e.notes});
    data = WriteAbookFile(list);
  } else {
    const int version = r.format == "vcard3" ? 3 : 4;
    const std::vector<std::string> uids = StableUids(entries);
    // uids runs parallel to entries, one for each index, so neither list may be filtered or
    // reordered on its own.
    for (size_t i = 0; i < entries.size(); ++i) data += CardOfEntry(entries[i], uids[i], version, region);
  }
  if (!WriteOut(r.target, data, out, err)) return kExitFailed;
  // With 12 entries in the table and 10 exportable ones, this reports 2 left out. The note goes to
  // the error stream, so it cannot end up within data sent to the standard output.
  if (static_cast<int>(entries.size()) < table.Count())
    err << "dlv13: " << table.Count() - static_cast<int>(entries.size()) << " entries without a name or a number left out\n";
  if (!r.target.empty() && r.target != "-")
    err << "dlv13: " << entries.size() << " entries written to " << r.target << "\n";
  return 0;
}

// The file name decides if its ending is known, whatever the content. Otherwise the content does,
// which is the normal case for standard input, whose path is "-". CSV has no mark to recognise, so
// it is the answer when nothing else fits.
std::string DetectFormat(const std::string& path, const std::string& data) {
  const std::string lower = Lower(path);
  const auto ends = [&](const char* s) { return lower.size() >= std::strlen(s) && lower.ends_with(s); };
  if (ends(".vcf") || ends(".vcard")) return "vcard";
  if (ends(".csv")) return "csv";
  if (ends(".abook") || ends("addressbook")) return "abook";
  size_t start = 0;
  // Steps over a UTF-8 byte order mark, which would otherwise hide the first word of a card file.
  if (data.rfind("\xEF\xBB\xBF", 0) == 0) start = 3;
  start = data.find_first_not_of(" \t\r\n", start);
  // "begin:vcard" is 11 characters long, hence the length cut out for the comparison.
  if (start != std::string::npos && Lower(data.substr(start, 11)) == "begin:vcard") return "vcard";
  if (data.find("\n[format]") != std::string::npos || data.rfind("[format]", 0) == 0 ||
      data.rfind("# abook", 0) == 0)
    return "abook";
  return "csv";
}

// One file's result, kept under its name until every source has been read, so that errors and
// remarks can say where they come from.
struct Source {
  std::string name;  // for messages
  ContactsRead read;
};

// Runs in the order lock, load, read all sources, check, merge, save. Up to the save only the
// table in memory changes, so an earlier return leaves phonelis as it was.
int Import(const Request& r, const std::string& dir, const std::string& region, std::istream& in, std::ostream& err) {
  DataDirLock lock;
  if (const int status = TakeDataDirLock(dir, lock, err)) return status;
  DirectoryTable table;
  std::optional<FileStamp> read;
  // A missing phonebook counts as an empty one, so a first import can create it. The version noted
  // in read goes to the save below.
  if (!LoadPhonebook(dir, table, true, err, &read)) return kExitFailed;

  std::vector<Source> sources;
  std::string error;
  // Without a format, a target that is a directory is treated as a folder of cards. With any
  // format other than vdir it is read as a single file.
  const bool folder = r.format == "vdir" || (r.format.empty() && r.target != "-" && IsDirectory(r.target));
  if (folder) {
    std::vector<std::string> names;
    if (!ListFiles(r.target, ".vcf", names, error)) {
      err << "dlv13: cannot read the folder " << r.target << ": " << error << "; phonelis is left as it is\n";
      return kExitFailed;
    }
    for (const std::string& name : names) {
      std::string data;
      const std::string path = r.target + "/" + name;
      if (!ReadWholeFile(path, data, error)) {
        err << "dlv13: cannot read " << path << ": " << error << "; phonelis is left as it is\n";
        return kExitFailed;
      }
      sources.push_back({path, ReadVcardContacts(data, region)});
    }
    // A folder has no order of its own: its contacts join in the order of their names.
    std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
      const auto key = [](const Source& s) {
        // A file that failed or holds no contact gets an empty key and sorts to the front. The
        // names are folded so that the order does not hang on upper and lower case; equal keys
        // keep the order of the listing.
        return s.read.ok && !s.read.contacts.empty() ? FoldCp437(Utf8ToCp437(s.read.contacts[0].name).bytes) : "";
      };
      return key(a) < key(b);
    });
  } else {
    std::string data;
    const std::string name = r.target == "-" ? "standard input" : r.target;
    if (r.target == "-") {
      data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (!ReadWholeFile(r.target, data, error)) {
      err << "dlv13: cannot read " << r.target << ": " << error << "; phonelis is left as it is\n";
      return kExitFailed;
    }
    const std::string format = r.format.empty() ? DetectFormat(r.target, data) : r.format;
    if (format == "csv")
      sources.push_back({name, ReadCsvContacts(data)});
    else if (format == "abook")
      sources.push_back({name, ReadAbookContacts(data)});
    else
      sources.push_back({name, ReadVcardContacts(data, region)});
  }

  std::vector<PhoneEntry> incoming;
  for (const Source& s : sources) {
    // One unreadable source ends the import before the merge, even when the sources ahead of it
    // were good.
    if (!s.read.ok) {
      err << "dlv13: " << Where(s.name, s.read.error.line) << ": " << s.read.error.message
          << "; nothing imported, phonelis is left as it is\n";
      return kExitFailed;
    }
    for (const std::string& remark : s.read.remarks) err << "dlv13: " << s.name << ": " << remark << "\n";
    for (const Contact& c : s.read.contacts) {
      std::vector<std::string> warnings;
      // One contact can yield several entries, or none; they keep the order of the sources.
      for (PhoneEntry& e : EntriesOfContact(c, warnings)) incoming.push_back(std::move(e));
      for (const std::string& w : warnings) err << "dlv13: " << Where(s.name, c.line) << ": " << w << "\n";
    }
  }

  const MergeOutcome merged = MergeEntries(table, incoming);
  for (const PhoneEntry& e : merged.noRoom) {
    const EntryText t = TextOfEntry(e);
    err << "dlv13: no room for \"" << t.name << "\" " << t.number << " (the phonebook holds " << kMaxEntries
        << " entries)\n";
  }
  // When nothing was added the file is not written, so importing the same contacts twice does not
  // replace the backup with an identical copy.
  if (merged.added > 0) {
    // Saved as the program saves: the previous phonebook stays beside it as phonelis~, so an
    // import can be taken back from the shell.
    DiskFiles files;
    SystemClock clock;
    const PhonelisSave saved = SavePhonelis(files, clock, PhonelisPath(dir), FormatDirectory(table), read);
    if (!saved.keptChanged.empty()) err << "dlv13: " << saved.keptChanged << "\n";
    if (!saved.saved) {
      err << "dlv13: " << saved.failure << "; nothing imported\n";
      return kExitFailed;
    }
    // A failed backup is only reported: the new phonebook has been saved, so the import still
    // counts as done.
    if (!saved.backupFailure.empty()) err << "dlv13: " << saved.backupFailure << "\n";
  }
  // With 3 added, 2 known and 1 left over this reads "3 entries added, 2 already present, 1
  // without room". The status is then kExitNoRoom although the 3 are saved.
  err << "dlv13: " << merged.added << (merged.added == 1 ? " entry" : " entries") << " added";
  if (merged.alreadyPresent > 0) err << ", " << merged.alreadyPresent << " already present";
  if (!merged.noRoom.empty()) err << ", " << merged.noRoom.size() << " without room";
  err << "\n";
  return merged.noRoom.empty() ? 0 : kExitNoRoom;
}

// Reading is safe beside a running program: its saves replace phonelis whole by a rename (only in
// a folder that cannot be written is the file rewritten in place).
int Read(const Request& r, const std::string& dir, const std::string& region, std::ostream& out, std::ostream& err) {
  DirectoryTable table;
  if (!LoadPhonebook(dir, table, false, err)) return kExitFailed;
  if (r.command == "--list") {
    out << ListText(table);
    return 0;
  }
  const bool query = r.command == "--query";
  const std::vector<int> matches =
      query ? QueryMatches(table, r.target) : LookupMatches(table, r.target, region);
  // Only a query puts a summary line ahead of its results, also when there are none. A lookup
  // without a match prints nothing and tells it by its status alone.
  if (query) {
    if (matches.empty())
      out << "dlv13: no entry matches \"" << r.target << "\"\n";
    else
      out << "dlv13: " << matches.size() << (matches.size() == 1 ? " entry matches" : " entries match") << " \""
          << r.target << "\"\n";
  }
  for (const int i : matches) out << QueryLine(table.At(i));
  return matches.empty() ? kExitNoMatch : 0;
}

}  // namespace

// Turns the outcome into an exit status: 0 when taken, kExitDirInUse when another holder has it,
// kExitFailed for the rest. The text is left to the caller, who must keep lock alive for as long
// as the directory is in use.
int TakeDataDirLock(const std::string& dir, DataDirLock& lock, std::string& message) {
  const DataDirLock::Outcome outcome = lock.TryAcquire(dir, message);
  if (outcome == DataDirLock::Outcome::kTaken) return 0;
  return outcome == DataDirLock::Outcome::kBusy ? kExitDirInUse : kExitFailed;
}

// The same for callers with an error stream: prints the message itself when the lock was not
// taken.
int TakeDataDirLock(const std::string& dir, DataDirLock& lock, std::ostream& err) {
  std::string message;
  const int status = TakeDataDirLock(dir, lock, message);
  if (status != 0) err << "dlv13: " << message << "\n";
  return status;
}

// Looks for a command word at any position and checks nothing else. Whether the line as a whole
// makes sense is left to ParseRequest.
bool IsInterchangeCommand(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    for (const char* c : kCommands)
      if (a == c) return true;
  return false;
}

std::string InterchangeUsage() {
  return "usage: dlv13 [--dir DIR] --export vcard|vcard3|csv|abook [FILE]\n"
         "       dlv13 [--dir DIR] --export vdir FOLDER\n"
         "       dlv13 [--dir DIR] --import FILE|FOLDER [--format vcard|csv|abook|vdir]\n"
         "       dlv13 [--dir DIR] --query TEXT | --lookup NUMBER | --list\n";
}

// A command line that cannot be parsed ends here with the usage text, before the data directory is
// chosen or touched. The environment is read only through the getenv passed in, so a caller can
// supply its own values.
int RunInterchange(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, std::istream& in,
                   std::string (*getenv)(const char*)) {
  Request r;
  std::string error;
  if (!ParseRequest(args, r, error)) {
    err << "dlv13: " << error << "\n" << InterchangeUsage();
    return kExitUsage;
  }
  const std::string dir = ChooseDataDir(r.dir, getenv("DOLVANE_HOME"));
  const std::string region = DefaultRegion(getenv);
  // Read serves the three remaining commands: --query, --lookup and --list.
  const int status = r.command == "--export"   ? Export(r, dir, region, out, err)
                     : r.command == "--import" ? Import(r, dir, region, in, err)
                                               : Read(r, dir, region, out, err);
  // Asked for after the command has run, and only reported: the status stays that of the command.
  if (const std::string problem = PhoneNumbersProblem(); !problem.empty()) err << "dlv13: " << problem << "\n";
  return status;
}
