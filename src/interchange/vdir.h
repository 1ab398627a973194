#pragma once
// The cards of entries as the file exports write them, and the UIDs that follow the entries. (A
// vdir folder is written through the sync: sync_merge.h.)
#include <cstdint>
#include <string>
#include <vector>

#include "records/phone_entry.h"
#include "interchange/contact.h"
#include "interchange/phonebook_entries.h"

// UUID text of version 8 from 128 bits of a hash (its version and variant bits set).
std::string UuidText(std::uint64_t hi, std::uint64_t lo);
// A UID that follows the entry: the same name, number digits and place among entries with both
// equal give the same UID at every export. UUID text (version 8, made from a hash).
std::string StableUid(const EntryText& entry, int occurrence);
// The UIDs of the exportable entries, in their order.
std::vector<std::string> StableUids(const std::vector<EntryText>& entries);

// The entries that leave a file export as one card, by their indexes in order: a run of
// neighbours with one name, each with a number, whose notes past each number's kind agree, so
// that the card, read back, gives those same entries in the same order. Every other entry is a
// card of its own.
std::vector<std::vector<size_t>> CardGroups(const std::vector<EntryText>& entries);
// The vCard file of the entries: a card a group, with each number's kind as its TYPE.
std::string VcardFileOfEntries(const std::vector<EntryText>& entries, int version, const std::string& region);
