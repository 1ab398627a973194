/*
 * Holds the one table of interchange formats and the searches over it, by name, by file ending and
 * by content. Each row joins a format's name to the functions that read, open, write, merge or
 * recognise it, and small adapters give those functions matching signatures. Commands work through
 * the row they are given, so a new format needs its adapters and a row here. The table is constant
 * and lives as long as the program, so pointers and references into it stay good.
 */
#include "interchange/formats.h"

#include <array>

#include "interchange/abook_file.h"
#include "interchange/abook_merge.h"
#include "interchange/csv.h"
#include "interchange/vcard.h"
#include "interchange/vdir.h"
#include "platform/ascii_text.h"

namespace {

ContactsRead ReadVcardFile(std::string_view bytes, const std::string& region) { return ReadVcardContacts(bytes, region); }
// The region is taken and ignored, because the table needs one signature for every reader; the
// abook functions and the CSV writer do the same.
ContactsRead ReadCsvFile(std::string_view bytes, const std::string&) { return ReadCsvContacts(bytes); }
ContactsRead ReadAbookFile(std::string_view bytes, const std::string&) { return ReadAbookContacts(bytes); }

std::unique_ptr<ContactReader> OpenVcard(ByteSource& bytes, const RegionChoice& region) {
  return std::make_unique<VcardContacts>(bytes, region);
}
std::unique_ptr<ContactReader> OpenCsv(ByteSource& bytes, const RegionChoice&) {
  return std::make_unique<CsvContacts>(bytes);
}
std::unique_ptr<ContactReader> OpenAbook(ByteSource& bytes, const RegionChoice&) {
  return std::make_unique<AbookContacts>(bytes);
}

// The version is a template argument so that each version has a plain function for the table,
// which has no place for an extra argument.
template <int kVersion>
std::string WriteVcardFile(const std::vector<EntryText>& entries, const std::string& region) {
  return VcardFileOfEntries(entries, kVersion, region);
}

std::string WriteCsvFile(const std::vector<EntryText>& entries, const std::string&) {
  // These three names are among those CsvContacts::ReadHeader knows, so an exported file can be
  // imported again; renaming one would lose its column.
  std::string data = "name,number,notes\r\n";
  for (const EntryText& e : entries) data += CsvField(e.name) + "," + CsvField(e.number) + "," + CsvField(e.notes) + "\r\n";
  return data;
}

std::string WriteAbookEntries(const std::vector<EntryText>& entries, const std::string&) {
  // A new file is a merge onto nothing, so both ways of writing share one code. The merge's
  // remarks are dropped here.
  return MergeOntoAbook("", entries).bytes;
}

std::string MergeAbookEntries(std::string_view existing, const std::vector<EntryText>& entries,
                              std::vector<std::string>& report) {
  AbookMerge merged = MergeOntoAbook(existing, entries);
  // Replaces what the caller's list held; it does not add to it.
  report = std::move(merged.report);
  return std::move(merged.bytes);
}

bool LooksLikeVcard(std::string_view bytes) {
  // Steps over a UTF-8 byte order mark, then over blank space, so that neither hides the first
  // card.
  size_t start = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  start = bytes.find_first_not_of(" \t\r\n", start);
  // "begin:vcard" has 11 characters; a shorter text gives a shorter piece, which does not match.
  return start != std::string_view::npos && LowerAscii(bytes.substr(start, 11)) == "begin:vcard";
}

bool LooksLikeAbook(std::string_view bytes) {
  // The section must start a line, so "[format]" in the middle of a note does not count.
  return bytes.find("\n[format]") != std::string_view::npos || bytes.starts_with("[format]") ||
         bytes.starts_with("# abook");
}

constexpr std::array<std::string_view, 2> kVcardEndings = {".vcf", ".vcard"};
constexpr std::array<std::string_view, 1> kCsvEndings = {".csv"};
// The second has no dot: it matches the end of the whole path, so "/home/me/.abook/addressbook" is
// found.
constexpr std::array<std::string_view, 2> kAbookEndings = {".abook", "addressbook"};

// The order counts: searches by ending and by content take the first row that fits. Rows with
// listed false are left out of the lists of names but can still be asked for by name. The vdir
// rows have no writer, since an export to a folder goes to RunSync.
const std::array<InterchangeFormat, 7> kFormats = {{
    {.name = "vcard", .vcardVersion = 4, .read = ReadVcardFile, .open = OpenVcard, .write = WriteVcardFile<4>,
     .endings = kVcardEndings, .recognise = LooksLikeVcard},
    {.name = "vcard4", .vcardVersion = 4, .listed = false, .write = WriteVcardFile<4>},
    {.name = "vcard3", .vcardVersion = 3, .write = WriteVcardFile<3>},
    {.name = "csv", .read = ReadCsvFile, .open = OpenCsv, .write = WriteCsvFile, .endings = kCsvEndings},
    {.name = "abook", .read = ReadAbookFile, .open = OpenAbook, .write = WriteAbookEntries, .mergeOnto = MergeAbookEntries,
     .endings = kAbookEndings,
     .recognise = LooksLikeAbook},
    {.name = "vdir", .folder = true, .vcardVersion = 4, .read = ReadVcardFile, .open = OpenVcard},
    {.name = "vdir3", .folder = true, .vcardVersion = 3, .listed = false},
}};

std::string Names(bool (InterchangeFormat::*can)() const, std::string_view separator, std::string_view last) {
  std::vector<std::string_view> names;
  for (const InterchangeFormat& f : kFormats)
    if (f.listed && (f.*can)()) names.push_back(f.name);
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    // With ", " and " or ", three names a, b and c give "a, b or c"; two give "a or b", and one
    // stands alone.
    if (i > 0) out += i + 1 == names.size() ? last : separator;
    out += names[i];
  }
  return out;
}

}  // namespace

std::span<const InterchangeFormat> InterchangeFormats() { return kFormats; }

const InterchangeFormat* FindFormat(std::string_view name) {
  const std::string lower = LowerAscii(name);
  for (const InterchangeFormat& f : kFormats)
    if (f.name == lower) return &f;
  return nullptr;
}

std::string ExportFormatNames(std::string_view separator, std::string_view last) {
  return Names(&InterchangeFormat::CanExport, separator, last);
}

std::string ImportFormatNames(std::string_view separator, std::string_view last) {
  return Names(&InterchangeFormat::CanImport, separator, last);
}

// Ignores letter case, so "PHONES.VCF" is found as well. Null means that the name tells nothing,
// and DetectFormat then looks at the content.
const InterchangeFormat* FormatOfName(const std::string& path) {
  const std::string lower = LowerAscii(path);
  for (const InterchangeFormat& f : kFormats)
    for (const std::string_view ending : f.endings)
      if (!f.folder && f.CanImport() && lower.ends_with(ending)) return &f;
  return nullptr;
}

const InterchangeFormat& DetectFormat(const std::string& path, std::string_view bytes) {
  if (const InterchangeFormat* named = FormatOfName(path)) return *named;
  for (const InterchangeFormat& f : kFormats)
    if (!f.folder && f.CanImport() && f.recognise != nullptr && f.recognise(bytes)) return f;
  // CSV has no mark to be recognised by, so it is what remains. The "csv" row must stay in the
  // table, as the result is used without a test for null.
  return *FindFormat("csv");
}
