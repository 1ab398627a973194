/*
 * Turns phonebook entries into vCard text. CardGroups gathers neighbouring entries that can share
 * a card and still read back with their own notes, StableUids derives an identifier for each entry
 * from its content, and VcardFileOfEntries joins the two, giving a card the UID of its first
 * entry. The grouping test and the card builder both split notes with SplitKindFromNotes, so they
 * must change together.
 */
#include "interchange/vdir.h"

#include <cstdint>
#include <cstdio>
#include <map>

#include "interchange/vcard.h"
#include "platform/ascii_text.h"
#include "platform/phone_numbers.h"

namespace {

std::uint64_t Fnv1a(std::string_view data, std::uint64_t basis) {
  std::uint64_t h = basis;
  for (const char c : data) {
    // Without the cast, a signed char above 0x7F would sign-extend and change the hash between
    // platforms.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ull;
  }
  return h;
}

// Needs at least one entry, since it reads front(); CardGroups never yields an empty group.
VcardOut OutOfEntries(const std::vector<EntryText>& entries, const std::string& uid) {
  VcardOut out;
  out.uid = uid;
  out.name = entries.front().name;
  if (entries.size() == 1) {
    const EntryText& e = entries.front();
    const std::string kind = KindOfNotes(e.notes);
    if (!e.number.empty()) out.numbers.push_back({e.number, kind});
    // The notes are dropped only when the number carries them as its kind.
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

}  // namespace

// Overwrites six bits, so 122 of the input survive: 0 and 0 give
// "00000000-0000-8000-8000-000000000000".
std::string UuidText(std::uint64_t hi, std::uint64_t lo) {
  hi = (hi & ~0xF000ull) | 0x8000ull;                        // version 8
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // RFC variant
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return buf;
}

// Changing the key layout or either basis changes the UIDs of entries already exported. Notes are
// not part of the key, so editing them keeps the UID.
std::string StableUid(const EntryText& entry, int occurrence) {
  const std::string key = entry.name + '\x1f' + NumberDigitsKey(entry.number) + '\x1f' + std::to_string(occurrence);
  std::uint64_t hi = Fnv1a(key, 0xCBF29CE484222325ull);
  std::uint64_t lo = Fnv1a(key, 0x84222325CBF29CE4ull ^ hi);
  return UuidText(hi, lo);
}

std::vector<std::string> StableUids(const std::vector<EntryText>& entries) {
  std::map<std::string, int> seen;
  std::vector<std::string> uids;
  for (const EntryText& e : entries) {
    // Counts from 0 in list order, so two entries with equal name and number key get 0 and 1 and
    // differ in UID.
    const int occurrence = seen[e.name + '\x1f' + NumberDigitsKey(e.number)]++;
    uids.push_back(StableUid(e, occurrence));
  }
  return uids;
}

namespace {

// Whether `entry` can be one number of a card whose note is `note`: the reader gives a number of
// a card with several the notes "KIND: NOTE" (or the one it has), which must be the entry's own.
bool JoinsCardWithNote(const EntryText& entry, const std::string& note) {
  if (entry.number.empty()) return false;
  const KindAndNote split = SplitKindFromNotes(entry.notes);
  if (split.note != note) return false;
  // Kind "cell" with note "Boss" rebuilds "cell: Boss"; notes spaced or spelled otherwise fail the
  // comparison and stay off the shared card.
  const std::string back = split.kind.empty() ? note : note.empty() ? split.kind : split.kind + ": " + note;
  return back == entry.notes;
}

}  // namespace

std::vector<std::vector<size_t>> CardGroups(const std::vector<EntryText>& entries) {
  std::vector<std::vector<size_t>> groups;
  for (size_t i = 0; i < entries.size();) {
    std::vector<size_t> group = {i};
    const EntryText& first = entries[i];
    const std::string note = SplitKindFromNotes(first.notes).note;
    // The reader trims a card's note, so a note with blanks at its ends could not come back.
    if (!first.name.empty() && JoinsCardWithNote(first, note) && note == Trim(note)) {
      // Only adjacent entries join: names A, B, A make three groups, which keeps the entry order.
      while (i + group.size() < entries.size()) {
        const EntryText& next = entries[i + group.size()];
        if (next.name != first.name || !JoinsCardWithNote(next, note)) break;
        group.push_back(i + group.size());
      }
    }
    i += group.size();
    groups.push_back(std::move(group));
  }
  return groups;
}

std::string VcardFileOfEntries(const std::vector<EntryText>& entries, int version, const std::string& region) {
  // Computed over the whole list before grouping, so how entries are grouped does not shift the
  // occurrence counts.
  const std::vector<std::string> uids = StableUids(entries);
  std::string data;
  data.reserve(entries.size() * 256);
  std::vector<EntryText> members;
  for (const std::vector<size_t>& group : CardGroups(entries)) {
    members.clear();
    for (const size_t i : group) members.push_back(entries[i]);
    AppendVcard(data, OutOfEntries(members, uids[group.front()]), version, region);
  }
  return data;
}
