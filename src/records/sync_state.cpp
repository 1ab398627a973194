/*
 * Writes the sync state as tab-separated text, reads it back, and works out which card entry each
 * phonebook slot belongs to. ResolveLinks gives a vector indexed by slot, FollowOrigins carries it
 * through moves made in the table, and RecordSlots stores the result in the state for
 * FormatSyncState to write. A LinkRef holds plain indexes into the cards and their entries, so
 * neither list may be reordered or shortened while such a vector is in use. The stamps decide
 * whether ResolveLinks can take the recorded slots as they are or has to match the entries by
 * content.
 */
#include "records/sync_state.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "platform/phone_numbers.h"

namespace {

// Written as the first line and compared whole on reading, so changing it makes ParseSyncState
// refuse the files already written.
constexpr std::string_view kHeader = "dolvane sync state 1";

// Text fields keep UTF-8 as it is; entries (code page 437) write every byte past ASCII as \xHH,
// so that the file stays UTF-8.
std::string Escape(std::string_view text, bool bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, a byte past ASCII would be negative: it would pass for a control byte
    // and index kHex out of range.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F || (bytes && c >= 0x80)) {
      // Two digits at all times, high half first: byte 0x82 of an entry becomes \x82, and 0x07
      // becomes \x07.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// The digit's value, or -1 for another character. Unescape tests for that before it combines two
// digits.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes Escape. False on an unknown escape or one cut short; `out` then holds only what was
// decoded before it.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 'x':
        // Here i is at the x, so both digits must lie at i + 1 and i + 2 inside the text.
        if (i + 2 >= text.size() || Hex(text[i + 1]) < 0 || Hex(text[i + 2]) < 0) return false;
        out += static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
        i += 2;
        break;
      default: return false;
    }
  }
  return true;
}

// Gives at least one field, even for an empty line, so the caller may read f[0] unchecked.
// Neighbouring tabs give an empty field between them. The fields are views into `line` and still
// escaped, which is why a tab inside a text cannot split it.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// The whole text has to be the number: "12x" fails because parsing stops at the x. `value` may
// already be changed when the range test fails, so use it only after true.
bool ReadInt(std::string_view text, int& value, int low, int high) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

std::string NameOf(const PhoneEntry& e) { return TrimRight(std::string_view(e).substr(kNameStart, kNameWidth)); }
// substr throws on an entry shorter than 21 characters; this relies on entries keeping their full
// length, which ParseSyncState checks for those it reads.
std::string DigitsOf(const PhoneEntry& e) { return NumberDigitsKey(std::string_view(e).substr(kNumberStart, kNumberWidth)); }

}  // namespace

// Counts links whose slot is 0 as well, that is, those with no place in phonelis.
size_t SyncState::LinkCount() const {
  size_t n = 0;
  for (const SyncCard& c : cards) n += c.entries.size();
  return n;
}

std::string ContentStamp(std::string_view bytes) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (const char c : bytes) {
    // Without the cast a signed char would be extended and flip the upper bits of the hash too,
    // giving other stamps on other platforms.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ull;
  }
  // Room enough for 64-bit sizes: 20 digits, the dash, 16 hash digits and the final zero make 38.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%zu-%016llx", bytes.size(), static_cast<unsigned long long>(h));
  return buf;
}

std::string FormatSyncState(const SyncState& state) {
  std::string out(kHeader);
  out += '\n';
  // Joins fields that are already escaped. The views may point at temporaries made in the call,
  // since those live until the call is over.
  const auto line = [&out](std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (const std::string_view f : fields) {
      if (!first) out += '\t';
      out += f;
      first = false;
    }
    out += '\n';
  };
  line({"folder", Escape(state.folder, false)});
  line({"phonelis", Escape(state.phonelisStamp, false), Escape(state.previousPhonelisStamp, false)});
  // Order matters: a card's records follow its card line, because the reader gives each one to the
  // card read last.
  for (const SyncCard& c : state.cards) {
    line({"card", Escape(c.key, false), Escape(c.file, false), Escape(c.etag, false)});
    line({"name", Escape(c.name, false)});
    if (!c.note.empty()) line({"note", Escape(c.note, false)});
    for (const SyncTel& t : c.tels) line({"tel", Escape(t.text, false), Escape(t.kind, false)});
    for (const SyncMail& m : c.mails) line({"mail", Escape(m.address, false), Escape(m.type, false)});
    for (const SyncEntryLink& e : c.entries) {
      const std::string tel = e.tel < 0 ? "-" : std::to_string(e.tel);
      const std::string slot = std::to_string(e.slot), previous = std::to_string(e.previousSlot);
      // The saved text is left out when it equals the base; the reader then copies the base.
      if (e.saved == e.base)
        line({"entry", tel, slot, previous, Escape(e.base, true)});
      else
        line({"entry", tel, slot, previous, Escape(e.base, true), Escape(e.saved, true)});
    }
  }
  line({"end", std::to_string(state.cards.size())});
  return out;
}

SyncStateRead ParseSyncState(std::string_view text) {
  SyncStateRead r;
  // Drops all that was read so far, so that a damaged file never yields part of a state.
  const auto fail = [&r](int line, std::string message) {
    r.ok = false;
    r.line = line;
    r.message = std::move(message);
    r.state = {};
    return r;
  };
  size_t pos = 0;
  int number = 0;
  bool ended = false;
  std::string a, b;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) return fail(number + 1, "the last line is not ended: the file is cut");
    const std::string_view l = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (number == 1) {
      if (l != kHeader) return fail(1, "not a sync state of dlv13 (its first line is not \"dolvane sync state 1\")");
      continue;
    }
    if (ended) return fail(number, "text after the end line");
    const std::vector<std::string_view> f = SplitTabs(l);
    const std::string_view kind = f[0];
    // Has to come before text1 in each condition: it is what keeps f[i] within the fields.
    const auto want = [&](size_t low, size_t high) { return f.size() >= low && f.size() <= high; };
    const auto text1 = [&](size_t i, std::string& out) { return Unescape(f[i], out); };
    // Fetched anew for each line, as adding a card can move the whole vector.
    SyncCard* card = r.state.cards.empty() ? nullptr : &r.state.cards.back();
    if (kind == "folder" && want(2, 2) && text1(1, a)) {
      r.state.folder = a;
    } else if (kind == "phonelis" && want(3, 3) && text1(1, a) && text1(2, b)) {
      r.state.phonelisStamp = a;
      r.state.previousPhonelisStamp = b;
    } else if (kind == "card" && want(4, 4)) {
      SyncCard c;
      if (!text1(1, c.key) || !text1(2, c.file) || !text1(3, c.etag) || c.key.empty())
        return fail(number, "a card line that cannot be read");
      r.state.cards.push_back(std::move(c));
    } else if (card == nullptr && (kind == "name" || kind == "note" || kind == "tel" || kind == "mail" || kind == "entry")) {
      return fail(number, "a \"" + std::string(kind) + "\" line before any card line");
    } else if (kind == "name" && want(2, 2) && text1(1, a)) {
      card->name = a;
    } else if (kind == "note" && want(2, 2) && text1(1, a)) {
      card->note = a;
    } else if (kind == "tel" && want(3, 3) && text1(1, a) && text1(2, b)) {
      card->tels.push_back({a, b});
    } else if (kind == "mail" && want(3, 3) && text1(1, a) && text1(2, b)) {
      card->mails.push_back({a, b});
    } else if (kind == "entry" && want(5, 6)) {
      SyncEntryLink e;
      // Only a rough limit. The card's tel lines may still follow, so the index is held against
      // them once the file is read.
      if (f[1] != "-" && !ReadInt(f[1], e.tel, 0, 100000)) return fail(number, "an entry line with a bad number index");
      if (!ReadInt(f[2], e.slot, 0, kMaxEntries) || !ReadInt(f[3], e.previousSlot, 0, kMaxEntries))
        return fail(number, "an entry line with a bad place in phonelis");
      // Measured after unescaping: a byte written as \x82 takes four characters in the file and
      // counts as one.
      if (!text1(4, e.base) || e.base.size() != static_cast<size_t>(kEntryLength))
        return fail(number, "an entry line whose entry is not 89 characters");
      if (f.size() == 6) {
        if (!text1(5, e.saved) || e.saved.size() != static_cast<size_t>(kEntryLength))
          return fail(number, "an entry line whose saved entry is not 89 characters");
      } else {
        e.saved = e.base;
      }
      card->entries.push_back(std::move(e));
    } else if (kind == "end" && want(2, 2)) {
      int cards = 0;
      if (!ReadInt(f[1], cards, 0, 1 << 30) || static_cast<size_t>(cards) != r.state.cards.size())
        return fail(number, "the end line counts another number of cards: the file is damaged");
      ended = true;
    } else {
      // Also reached by a known kind with a wrong number of fields or a bad escape.
      return fail(number, "a line that cannot be read (\"" + std::string(kind.substr(0, 20)) + "\")");
    }
  }
  if (number == 0) return fail(0, "the file is empty");
  if (!ended) return fail(number, "no end line: the file is cut");
  // With two numbers, index 2 is refused. The size is cast to int because -1, for no number, would
  // turn into a huge value in an unsigned comparison.
  for (const SyncCard& c : r.state.cards)
    for (const SyncEntryLink& e : c.entries)
      if (e.tel >= static_cast<int>(c.tels.size()))
        return fail(0, "card " + c.key + " links an entry to a number it does not have");
  return r;
}

std::vector<LinkRef> ResolveLinks(const SyncState& state, const DirectoryTable& table, const std::string& stamp) {
  const int count = table.Count();
  std::vector<LinkRef> links(static_cast<size_t>(count) + 1);
  // An empty stored stamp counts as no match, which leads to matching by content.
  const bool current = !state.phonelisStamp.empty() && stamp == state.phonelisStamp;
  const bool previous = !current && !state.previousPhonelisStamp.empty() && stamp == state.previousPhonelisStamp;
  if (current || previous) {
    for (size_t c = 0; c < state.cards.size(); ++c)
      for (size_t e = 0; e < state.cards[c].entries.size(); ++e) {
        const int slot = current ? state.cards[c].entries[e].slot : state.cards[c].entries[e].previousSlot;
        // The first link to claim a slot keeps it; places outside the table are passed over.
        if (slot >= 1 && slot <= count && !links[static_cast<size_t>(slot)].linked())
          links[static_cast<size_t>(slot)] = {static_cast<int>(c), static_cast<int>(e)};
      }
    return links;
  }
  // Another program wrote phonelis: its entries are found again among those last saved.
  struct Candidate {
    LinkRef ref;
    int slot;
    bool taken = false;
  };
  std::vector<Candidate> candidates;
  for (size_t c = 0; c < state.cards.size(); ++c)
    for (size_t e = 0; e < state.cards[c].entries.size(); ++e)
      if (state.cards[c].entries[e].slot > 0)
        candidates.push_back({{static_cast<int>(c), static_cast<int>(e)}, state.cards[c].entries[e].slot});
  const auto entryOf = [&state](const Candidate& k) -> const SyncEntryLink& {
    return state.cards[static_cast<size_t>(k.ref.card)].entries[static_cast<size_t>(k.ref.entry)];
  };
  using Key = std::string;
  // One round of matching: groups the links still free by key, then goes through the unlinked
  // slots in order. What a round links is closed to later ones, so the strictest keys must come
  // first.
  const auto pass = [&](auto keyOfEntry, auto keyOfLink) {
    std::map<Key, std::vector<size_t>> open;
    for (size_t k = 0; k < candidates.size(); ++k)
      if (!candidates[k].taken) open[keyOfLink(entryOf(candidates[k]))].push_back(k);
    for (int i = 1; i <= count; ++i) {
      if (links[static_cast<size_t>(i)].linked()) continue;
      const auto it = open.find(keyOfEntry(table.At(i)));
      if (it == open.end()) continue;
      // Of equal candidates, the one last saved in this place, else the first still free.
      size_t chosen = SIZE_MAX;
      // With free candidates of slots 3 and 7 under one key, slot 7 first picks the one of 3, then
      // changes to its own and stops.
      for (const size_t k : it->second)
        if (!candidates[k].taken && (chosen == SIZE_MAX || candidates[k].slot == i)) {
          chosen = k;
          if (candidates[k].slot == i) break;
        }
      if (chosen == SIZE_MAX) continue;
      candidates[chosen].taken = true;
      links[static_cast<size_t>(i)] = candidates[chosen].ref;
    }
  };
  const auto whole = [](const PhoneEntry& e) { return Key(e); };
  // The line break keeps the parts apart: name "AB1" with digits "23" must not equal "AB" with
  // "123".
  const auto nameDigits = [](const PhoneEntry& e) { return NameOf(e) + '\n' + DigitsOf(e); };
  pass(whole, [&](const SyncEntryLink& l) { return whole(l.saved); });
  pass(nameDigits, [&](const SyncEntryLink& l) { return nameDigits(l.saved); });
  // Finds an entry that is back to its name and number of the last sync although it was saved
  // otherwise since.
  pass(nameDigits, [&](const SyncEntryLink& l) { return nameDigits(l.base); });
  // An entry with another number (or another name) is still its own when it is the only one left
  // of its name (or its number) on both sides.
  const auto unique = [&](auto key) {
    // Counted afresh on each call, over what is still unlinked. With two unlinked entries named
    // Ann and one free link of that name, neither is matched, as nothing tells which is meant.
    std::map<Key, int> entries, open;
    for (int i = 1; i <= count; ++i)
      if (!links[static_cast<size_t>(i)].linked()) ++entries[key(table.At(i))];
    for (const Candidate& k : candidates)
      if (!k.taken) ++open[key(entryOf(k).saved)];
    pass([&](const PhoneEntry& e) { const Key k = key(e); return !k.empty() && entries[k] == 1 && open[k] == 1 ? k : Key("\x01"); },
         [&](const SyncEntryLink& l) { return key(l.saved); });
  };
  unique([](const PhoneEntry& e) { return NameOf(e); });
  unique([](const PhoneEntry& e) { return DigitsOf(e); });
  return links;
}

void RecordSlots(SyncState& state, const std::vector<LinkRef>& links, const DirectoryTable& table,
                 const std::string& stamp) {
  // Saving the same bytes again must not push out the previous slots, so they and the stamp move
  // on only when the stamp differs. A link going from slot 4 to 6 then has previousSlot 4 and slot
  // 6.
  const bool same = stamp == state.phonelisStamp;
  for (SyncCard& c : state.cards)
    for (SyncEntryLink& e : c.entries) {
      if (!same) e.previousSlot = e.slot;
      e.slot = 0;
    }
  // Empty `links` gives -1 here, and the loop does not run.
  const int count = std::min(table.Count(), static_cast<int>(links.size()) - 1);
  for (int i = 1; i <= count; ++i) {
    const LinkRef ref = links[static_cast<size_t>(i)];
    if (!ref.linked() || static_cast<size_t>(ref.card) >= state.cards.size()) continue;
    SyncCard& c = state.cards[static_cast<size_t>(ref.card)];
    if (static_cast<size_t>(ref.entry) >= c.entries.size()) continue;
    c.entries[static_cast<size_t>(ref.entry)].slot = i;
    // Only `saved` follows the table; `base` stays as it was at the last sync.
    c.entries[static_cast<size_t>(ref.entry)].saved = table.At(i);
  }
  if (!same) state.previousPhonelisStamp = state.phonelisStamp;
  state.phonelisStamp = stamp;
}

// If origin[5] is 2, slot 5 gets the link slot 2 had. An origin of 0 or past the end of `before`
// leaves the slot unlinked.
std::vector<LinkRef> FollowOrigins(const std::vector<LinkRef>& before, const std::vector<int>& origin) {
  std::vector<LinkRef> after(origin.size());
  for (size_t i = 1; i < origin.size(); ++i)
    if (origin[i] > 0 && static_cast<size_t>(origin[i]) < before.size()) after[i] = before[static_cast<size_t>(origin[i])];
  return after;
}
