/*
 * Works out which files of a card folder to write, remove or leave alone so that the folder
 * matches the phonebook, and makes the UIDs that name new files. PlanVdirExport only plans: it
 * reads the given file contents into ExistingCard records, then pairs them with phonebook entries
 * in passes, first exact matches, then changed entries by name or number, and last new files for
 * the rest. Entries, their texts and their UIDs are parallel lists, so one index means the same
 * entry in all three, and the done flags carry what is settled from one pass to the next.
 */
#include "interchange/vdir.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>

#include "interchange/vcard.h"
#include "platform/phone_numbers.h"

namespace {

std::uint64_t Fnv1a(std::string_view data, std::uint64_t basis) {
  std::uint64_t h = basis;
  for (const char c : data) {
    // The cast keeps a byte above 0x7F from being sign-extended into the upper bits of the hash.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ull;
  }
  return h;
}

// What a file of the folder holds, read the way an import reads it.
struct ExistingCard {
  const VdirFile* file = nullptr;
  Vcard card;
  std::string uid;
  std::vector<PhoneEntry> entries;
  std::string entryName;  // the name field its entries have
  bool claimed = false;   // untouched: all its entries are in the phonebook
  std::vector<size_t> assigned;  // phonebook entries it will hold when rewritten
};

std::string NameField(const PhoneEntry& e) { return TrimRight(std::string_view(e).substr(kNameStart, kNameWidth)); }
std::string DigitsField(const PhoneEntry& e) {
  return NumberDigitsKey(std::string_view(e).substr(kNumberStart, kNumberWidth));
}

PhoneEntry EntryOfText(const EntryText& t) {
  // Back to the stored bytes: the text came from them, so nothing is cut or changed.
  std::vector<std::string> ignored;
  Contact c;
  c.name = t.name;
  c.notes = t.notes;
  if (!t.number.empty()) c.numbers.push_back({t.number, ""});
  const std::vector<PhoneEntry> e = EntriesOfContact(c, ignored);
  return e.empty() ? BlankEntry() : e[0];
}

VcardOut OutOfEntries(const std::vector<EntryText>& entries, const std::string& uid) {
  VcardOut out;
  out.uid = uid;
  out.name = entries.front().name;
  // The list must not be empty. With a single entry, notes that KindOfNotes reads as a kind travel
  // as the number's kind and not as a note; without a number nothing could carry the kind, so the
  // notes stay text.
  if (entries.size() == 1) {
    const EntryText& e = entries.front();
    const std::string kind = KindOfNotes(e.notes);
    if (!e.number.empty()) out.numbers.push_back({e.number, kind});
    if (kind.empty() || e.number.empty()) out.note = e.notes;
    return out;
  }
  for (const EntryText& e : entries) {
    const KindAndNote split = SplitKindFromNotes(e.notes);
    if (!e.number.empty()) out.numbers.push_back({e.number, split.kind});
    if (out.note.empty()) out.note = split.note;
  }
  return out;
}

// Properties a rewrite supplies from the entries or sets itself; carrying their old lines over too
// would leave the card with both. The names are upper case, as VcardProperty::name is.
bool OwnedProperty(const std::string& name) {
  static const std::set<std::string> kOwned = {"VERSION", "PRODID", "UID", "FN", "N", "TEL", "NOTE", "REV"};
  return kOwned.count(name) > 0;
}

}  // namespace

std::string StableUid(const EntryText& entry, int occurrence) {
  const std::string key = entry.name + '\x1f' + NumberDigitsKey(entry.number) + '\x1f' + std::to_string(occurrence);
  std::uint64_t hi = Fnv1a(key, 0xCBF29CE484222325ull);
  // The second half is seeded with the first before the version bits are stamped into it. Swapping
  // these steps would change the UIDs of entries already exported.
  std::uint64_t lo = Fnv1a(key, 0x84222325CBF29CE4ull ^ hi);
  hi = (hi & ~0xF000ull) | 0x8000ull;                                // version 8
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;          // RFC variant
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return buf;
}

std::vector<std::string> StableUids(const std::vector<EntryText>& entries) {
  std::map<std::string, int> seen;
  std::vector<std::string> uids;
  for (const EntryText& e : entries) {
    // Counts from 0 for each name and digits pair: two entries equal in both get 0 and 1, and so
    // different UIDs. Notes are not part of the key, so editing them keeps the UID.
    const int occurrence = seen[e.name + '\x1f' + NumberDigitsKey(e.number)]++;
    uids.push_back(StableUid(e, occurrence));
  }
  return uids;
}

std::string CardOfEntry(const EntryText& entry, const std::string& uid, int version, const std::string& region) {
  return WriteVcard(OutOfEntries({entry}, uid), version, region);
}

VdirPlan PlanVdirExport(const std::vector<VdirFile>& existing, const DirectoryTable& table,
                        const std::string& region, int version) {
  VdirPlan plan;
  const std::vector<EntryText> texts = ExportableEntries(table);
  const std::vector<std::string> uids = StableUids(texts);
  std::vector<PhoneEntry> entries;
  entries.reserve(texts.size());
  for (const EntryText& t : texts) entries.push_back(EntryOfText(t));

  std::vector<ExistingCard> cards;
  for (const VdirFile& f : existing) {
    const VcardsRead read = ReadVcards(f.bytes);
    // One unreadable file ends the planning while write and remove are still empty, so a failed
    // plan asks for no change.
    if (!read.ok) {
      plan.ok = false;
      plan.badFile = f.name;
      plan.error = read.error;
      return plan;
    }
    if (read.cards.empty()) continue;  // an empty file is no card of ours to manage
    ExistingCard c;
    c.file = &f;
    c.card = read.cards.front();
    std::vector<std::string> ignored;
    for (const Vcard& card : read.cards) {
      const Contact contact = ContactFromVcard(card, region);
      if (c.uid.empty()) c.uid = contact.uid;
      for (PhoneEntry& e : EntriesOfContact(contact, ignored)) c.entries.push_back(std::move(e));
    }
    if (!c.entries.empty()) c.entryName = NameField(c.entries.front());
    cards.push_back(std::move(c));
  }

  // Untouched cards first: all their entries still there.
  std::map<PhoneEntry, std::vector<size_t>> unclaimed;
  // Filled from the last index down, so that back() hands out the lowest index first when several
  // entries are identical.
  for (size_t i = entries.size(); i-- > 0;) unclaimed[entries[i]].push_back(i);
  std::vector<bool> done(entries.size(), false);
  for (ExistingCard& c : cards) {
    std::map<PhoneEntry, size_t> need;
    for (const PhoneEntry& e : c.entries) ++need[e];
    // Counts are checked before anything is taken, so a card that matches only in part takes no
    // entry. A card holding the same entry twice needs two left in the phonebook. A card without
    // entries needs nothing and counts as untouched.
    const bool all = std::all_of(need.begin(), need.end(), [&](const auto& n) {
      const auto it = unclaimed.find(n.first);
      return it != unclaimed.end() && it->second.size() >= n.second;
    });
    if (!all) continue;
    c.claimed = true;
    for (const PhoneEntry& e : c.entries) {
      done[unclaimed[e].back()] = true;
      unclaimed[e].pop_back();
    }
  }
  // Changed entries go back into the card that held them: the same name, else the same number.
  const auto capacity = [](const ExistingCard& c) { return std::max<size_t>(1, c.entries.size()); };
  // Unchanged entries of a card that was not claimed return here too: if one of its three numbers
  // was deleted, the other two match by name and the card is rewritten with two. A card takes no
  // more entries than it held; the surplus gets new files.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (done[i]) continue;
    ExistingCard* home = nullptr;
    for (ExistingCard& c : cards)
      if (!c.claimed && c.assigned.size() < capacity(c) && !c.entries.empty() && c.entryName == NameField(entries[i])) {
        home = &c;
        break;
      }
    if (home == nullptr)
      for (ExistingCard& c : cards) {
        // Entries without digits are skipped, since two empty numbers would compare equal and join
        // unrelated cards.
        if (c.claimed || c.assigned.size() >= capacity(c) || DigitsField(entries[i]).empty()) continue;
        if (std::any_of(c.entries.begin(), c.entries.end(),
                        [&](const PhoneEntry& e) { return DigitsField(e) == DigitsField(entries[i]); })) {
          home = &c;
          break;
        }
      }
    if (home == nullptr) continue;
    home->assigned.push_back(i);
    done[i] = true;
  }

  std::set<std::string> names;
  // Names of files about to be removed stay reserved too, so no name appears in both write and
  // remove.
  for (const VdirFile& f : existing) names.insert(f.name);
  for (const ExistingCard& c : cards) {
    if (c.claimed) {
      ++plan.unchanged;
      continue;
    }
    if (c.assigned.empty()) {
      plan.remove.push_back(c.file->name);
      continue;
    }
    std::vector<EntryText> held;
    for (const size_t i : c.assigned) held.push_back(texts[i]);
    std::string uid = c.uid;
    // A card without a UID takes its file name up to the last dot, so "anna.vcf" gives "anna".
    if (uid.empty()) uid = c.file->name.substr(0, c.file->name.rfind('.'));
    VcardOut out = OutOfEntries(held, uid);
    // Another program's properties (mail, address, photo) stay; a 2.1 card's cannot be carried
    // into a newer version as written.
    const int cardVersion = c.card.version == "3.0" ? 3 : 4;
    if (c.card.version == "3.0" || c.card.version == "4.0")
      for (const VcardProperty& p : c.card.properties)
        if (!OwnedProperty(p.name)) out.keptLines.push_back(p.logicalLine);
    std::string bytes = WriteVcard(out, cardVersion, region);
    if (bytes == c.file->bytes) {
      ++plan.unchanged;  // read differently than written (a leading blank), but the same card
      continue;
    }
    plan.write.push_back({c.file->name, std::move(bytes)});
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (done[i]) continue;
    std::string name = uids[i] + ".vcf";
    // If the plain name is taken, the suffixes start at "-2"; the UID inside the card stays the
    // same.
    for (int n = 2; names.count(name) > 0; ++n) name = uids[i] + "-" + std::to_string(n) + ".vcf";
    names.insert(name);
    plan.write.push_back({name, CardOfEntry(texts[i], uids[i], version, region)});
  }
  return plan;
}
