#pragma once
// Exporting to a vdir: a folder of one .vcf file a contact, as vdirsyncer and khard keep them.
// What the folder already holds decides what is written: a card whose entries are all still in
// the phonebook stays as it is, byte for byte; a card whose entry was changed keeps its UID and
// file and its other properties; new entries get new files; cards of removed entries go.
#include <string>
#include <vector>

#include "records/phone_entry.h"
#include "interchange/contact.h"
#include "interchange/phonebook_entries.h"

struct VdirFile {
  std::string name;  // file name inside the folder
  std::string bytes;
};

struct VdirPlan {
  std::vector<VdirFile> write;  // new or changed files, whole
  std::vector<std::string> remove;
  int unchanged = 0;
  bool ok = true;
  std::string badFile;  // a file of the folder that cannot be read, and why
  ReadError error;
};

// version 3 or 4 for the cards it writes anew.
VdirPlan PlanVdirExport(const std::vector<VdirFile>& existing, const DirectoryTable& table,
                        const std::string& region, int version = 4);

// A UID that follows the entry: the same name, number digits and place among entries with both
// equal give the same UID at every export. UUID text (version 8, made from a hash).
std::string StableUid(const EntryText& entry, int occurrence);
// The UIDs of the exportable entries, in their order.
std::vector<std::string> StableUids(const std::vector<EntryText>& entries);

// The card of one entry, as every export writes it.
std::string CardOfEntry(const EntryText& entry, const std::string& uid, int version, const std::string& region);
