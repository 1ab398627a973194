#pragma once
// The interchange formats, in one table that the command line, the usage text, the messages,
// the detection of a file's format and both the import and the export read: a format added here
// with its reader and writer is accepted, detected, imported and exported; one without a writer
// is refused as an unknown export format.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"
#include "interchange/phonebook_entries.h"
#include "platform/byte_source.h"

class RegionChoice;

struct InterchangeFormat {
  std::string_view name;  // as the command line gives it
  // A folder of one vCard file a contact (vdir) rather than one file.
  bool folder = false;
  // The vCard version written (3 or 4); 0 for the formats that are no vCard.
  int vcardVersion = 0;
  // Named in the usage and in the messages; the others are second names (vcard4, vdir3).
  bool listed = true;
  // The contacts of one file's bytes (for a folder: of each of its files); null where the format
  // cannot be imported.
  ContactsRead (*read)(std::string_view bytes, const std::string& region) = nullptr;
  // The same a contact at a time, for the import: a file of any size costs one contact.
  std::unique_ptr<ContactReader> (*open)(ByteSource& bytes, const RegionChoice& region) = nullptr;
  // The file of the phonebook's exportable entries; null for a folder, which the vdir export
  // writes card by card, and where the format cannot be exported.
  std::string (*write)(const std::vector<EntryText>& entries, const std::string& region) = nullptr;
  // The file written onto one that is already there: merged into it, the old one kept as FILE~
  // (`report` gets a line for what could not go in); null where an export replaces the file.
  std::string (*mergeOnto)(std::string_view existing, const std::vector<EntryText>& entries,
                           std::vector<std::string>& report) = nullptr;
  // File names that end so are in this format (compared in lower case).
  std::span<const std::string_view> endings = {};
  // Whether a file's bytes are this format; null when nothing in them tells.
  bool (*recognise)(std::string_view bytes) = nullptr;

  bool CanImport() const { return read != nullptr; }
  bool CanExport() const { return folder ? vcardVersion != 0 : write != nullptr; }
};

std::span<const InterchangeFormat> InterchangeFormats();

// The format of that name (any case), or null.
const InterchangeFormat* FindFormat(std::string_view name);
// "vcard, vcard3, csv, abook, vdir": the listed formats that can be exported or imported.
std::string ExportFormatNames(std::string_view separator = ", ", std::string_view last = ", ");
std::string ImportFormatNames(std::string_view separator = ", ", std::string_view last = ", ");

// A file's format from its name, else from its first bytes; CSV when nothing tells.
const InterchangeFormat& DetectFormat(const std::string& path, std::string_view bytes);
// The format a file's name tells, if it tells one.
const InterchangeFormat* FormatOfName(const std::string& path);
