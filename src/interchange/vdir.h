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

// The card of one entry, as every export writes it.
std::string CardOfEntry(const EntryText& entry, const std::string& uid, int version, const std::string& region);
