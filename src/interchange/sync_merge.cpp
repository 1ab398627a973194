#include "interchange/sync_merge.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>

#include "interchange/listing.h"
#include "interchange/report.h"
#include "interchange/vdir.h"
#include "records/phonelis_file.h"
#include "platform/cp437.h"
#include "platform/text_codec.h"
#include "platform/phone_numbers.h"

namespace {

// ---- entries --------------------------------------------------------------------------------

std::string Field(const PhoneEntry& e, int start, int width) {
  return TrimRight(std::string_view(e).substr(static_cast<size_t>(start), static_cast<size_t>(width)));
}
std::string NameOf(const PhoneEntry& e) { return Field(e, kNameStart, kNameWidth); }
std::string NumberOf(const PhoneEntry& e) { return Field(e, kNumberStart, kNumberWidth); }
std::string NotesOf(const PhoneEntry& e) { return Field(e, kNotesStart, kNotesWidth); }
std::string NameDigits(const PhoneEntry& e) { return NameOf(e) + '\n' + NumberDigitsKey(NumberOf(e)); }
bool Blank(const PhoneEntry& e) {
  const std::string name = Cp437ToUtf8(NameOf(e)), number = Cp437ToUtf8(NumberOf(e));
  return name.find_first_not_of(' ') == std::string::npos && number.find_first_not_of(' ') == std::string::npos;
}
std::string U(const std::string& cp437) { return Cp437ToUtf8(cp437); }
// A name as the report shows it: quoted, its control codes as '?', cut to a readable length.
std::string Quoted(const std::string& utf8) { return utf8.empty() ? "(no name)" : "\"" + Shown(utf8) + "\""; }

// ---- the folder -----------------------------------------------------------------------------

struct FolderCard {
  size_t file = 0;   // index in the input's files
  size_t index = 0;  // which card of the file
  std::string key;
  std::string etag;
  CardView view;
};

// Base numbers to numbers now: the same text and kind, the same digits, the same kind in order,
// and what is left pairs in order when as many remain on both sides.
std::vector<int> AlignTels(const std::vector<SyncTel>& base, const std::vector<SyncTel>& now) {
  std::vector<int> map(base.size(), -1);
  std::vector<bool> used(now.size(), false);
  const auto pass = [&](auto same) {
    for (size_t i = 0; i < base.size(); ++i) {
      if (map[i] >= 0) continue;
      for (size_t j = 0; j < now.size(); ++j)
        if (!used[j] && same(base[i], now[j])) {
          map[i] = static_cast<int>(j);
          used[j] = true;
          break;
        }
    }
  };
  pass([](const SyncTel& a, const SyncTel& b) { return a.text == b.text && a.kind == b.kind; });
  pass([](const SyncTel& a, const SyncTel& b) {
    const std::string d = NumberDigitsKey(a.text);
    return !d.empty() && d == NumberDigitsKey(b.text);
  });
  pass([](const SyncTel& a, const SyncTel& b) { return !a.kind.empty() && a.kind == b.kind; });
  const auto open = [](const auto& v) { return static_cast<size_t>(std::count(v.begin(), v.end(), false)); };
  std::vector<bool> mapped(base.size());
  for (size_t i = 0; i < base.size(); ++i) mapped[i] = map[i] >= 0;
  if (open(mapped) == open(used)) {
    size_t j = 0;
    for (size_t i = 0; i < base.size(); ++i) {
      if (map[i] >= 0) continue;
      while (j < now.size() && used[j]) ++j;
      if (j == now.size()) break;
      map[i] = static_cast<int>(j);
      used[j] = true;
    }
  }
  return map;
}

// ---- the phonebook being built ----------------------------------------------------------------

struct WorkEntry {
  PhoneEntry bytes;
  LinkRef base;        // its link in the base state
  int card = -1, entry = -1;  // its link in the new state
  bool removed = false;
  bool claimed = false;  // an unlinked entry that found its card
  bool added = false;
};

struct TelPlan {
  int tag = -1;  // the entry's index in the work list, -1 for a number that needs a new entry, -2 waiting
};

class Merger {
 public:
  explicit Merger(const SyncInput& in) : in_(in), base_(*in.state) {}
  SyncPlan Run();

 private:
  // One card of the base, while it is worked on.
  struct BaseWork {
    const SyncCard* card = nullptr;
    const FolderCard* now = nullptr;  // in the folder, or null when it is gone
    bool skip = false;                // left alone (a file that cannot be read, a doubled UID)
    bool folderChanged = false;
    std::vector<int> entryOf;         // base entry -> work entry, -1 when deleted in the phonebook
    std::vector<int> align;           // base tel -> tel now
    std::vector<int> newTelEntry;     // tels now that no base tel became: a matched work entry or -1
    std::vector<int> attached;        // new entries of the same name, to become numbers of it
  };

  void ReadFolder();
  void ReadPhonebook();
  bool Refuse();
  void PrepareBaseCard(size_t b);
  void MatchUnlinked();
  void AttachNewEntries();
  void ProcessBaseCard(BaseWork& w);
  void ProcessNewCard(const FolderCard& fc, const std::vector<int>& matched);
  void ProcessNewGroup(const std::vector<int>& group);
  void Assemble();

  // Links the final card to the entries its numbers belong to (each TEL's tag), adds entries for
  // those that have none, and puts the card in the new state.
  void Finish(const StoredCard& card, const std::string& key, const std::string& file, const std::vector<int>& noNumberEntries);
  void Keep(const BaseWork& w);  // the base card, as it was
  // Said at every sync while a card's numbers find no room.
  void ReportWaiting(const std::string& name, const std::string& file, int waiting, size_t numbers) {
    plan_.report.push_back(Quoted(name) + " (" + file + "): no room in the phonebook for " +
                           (numbers == 0 ? std::string("it")
                                         : std::to_string(waiting) + " of its " + std::to_string(numbers) + " numbers") +
                           " (it holds " + std::to_string(kMaxEntries) + " entries); it waits in the folder");
    ++plan_.counts.waiting;
  }
  StoredCard& CardAt(const FolderCard& fc) { return files_[fc.file].cards[fc.index]; }
  void MarkWritten(size_t file) { dirty_.insert(file); }
  std::string FreshFileName(const std::string& uid);
  std::string FreshUid(const PhoneEntry& entry);
  void KeepConflict(const std::string& key, const std::string& what, const std::string& bytes);
  std::string CardOfEntries(const std::string& key, const std::vector<int>& entries);
  int NewEntry(const PhoneEntry& bytes);  // -1 when the phonebook is full
  bool Room() const { return live_ < kMaxEntries; }
  bool Gate(bool folderSide, bool phonebookSide) const;

  const SyncInput& in_;
  const SyncState& base_;
  SyncPlan plan_;
  std::vector<StoredCardFile> files_;
  std::vector<bool> badFile_;
  std::vector<FolderCard> folderCards_;
  std::map<std::string, std::vector<size_t>> byKey_;
  std::set<std::string> baseKeys_;
  std::set<std::string> takenUids_;
  std::set<std::string> takenFiles_;
  std::set<size_t> dirty_;
  std::set<std::pair<size_t, size_t>> removedCards_;
  std::vector<WorkEntry> work_;
  std::vector<BaseWork> baseWork_;
  std::vector<std::vector<int>> newGroups_;
  std::map<size_t, std::vector<int>> newCardMatches_;  // folder card -> matched work entry per tel
  int live_ = 0;  // entries the phonebook holds as it is being built
};

bool Merger::Gate(bool folderSide, bool phonebookSide) const {
  // A card whose folder side changed is merged only by a sync or an import; one whose phonebook
  // side changed only by a sync or an export.
  if (folderSide && in_.mode == SyncMode::kExport) return false;
  if (phonebookSide && in_.mode == SyncMode::kImport) return false;
  return true;
}

void Merger::ReadFolder() {
  files_.resize(in_.files.size());
  badFile_.assign(in_.files.size(), false);
  for (size_t f = 0; f < in_.files.size(); ++f) {
    takenFiles_.insert(in_.files[f].name);
    files_[f] = ReadStoredCards(in_.files[f].bytes);
    if (!files_[f].ok) {
      badFile_[f] = true;
      const ReadError& e = files_[f].error;
      plan_.report.push_back(in_.folder + "/" + in_.files[f].name + (e.line > 0 ? ":" + std::to_string(e.line) : "") +
                             ": " + e.message + "; the card is left as it is, and skipped");
      ++plan_.counts.skipped;
      continue;
    }
    for (size_t c = 0; c < files_[f].cards.size(); ++c) {
      FolderCard fc;
      fc.file = f;
      fc.index = c;
      fc.view = ViewOfCard(files_[f].cards[c], in_.region);
      fc.etag = ContentStamp(WriteStoredCard(files_[f].cards[c]));
      fc.key = fc.view.uid.empty() ? "file:" + in_.files[f].name + "#" + std::to_string(c) : fc.view.uid;
      takenUids_.insert(fc.key);
      byKey_[fc.key].push_back(folderCards_.size());
      folderCards_.push_back(std::move(fc));
    }
  }
  for (std::string bad : in_.unreadable) {
    if (bad.ends_with("; it is left as it is")) bad.resize(bad.size() - 21);
    plan_.report.push_back(in_.folder + "/" + bad + "; the card is left as it is, and skipped");
    ++plan_.counts.skipped;
  }
  for (const auto& [key, cards] : byKey_) {
    if (cards.size() < 2) continue;
    std::string where;
    for (const size_t c : cards) where += (where.empty() ? "" : ", ") + in_.files[folderCards_[c].file].name;
    plan_.report.push_back(in_.folder + ": " + std::to_string(cards.size()) + " cards have the UID " + key + " (" + where +
                           "); they are left as they are until one is changed or removed");
    plan_.counts.skipped += static_cast<int>(cards.size());
  }
}

void Merger::ReadPhonebook() {
  const DirectoryTable& t = *in_.table;
  for (int i = 1; i <= t.Count(); ++i) {
    WorkEntry w;
    w.bytes = t.At(i);
    if (static_cast<size_t>(i) < in_.links.size()) w.base = in_.links[static_cast<size_t>(i)];
    if (w.base.linked() && (static_cast<size_t>(w.base.card) >= base_.cards.size() ||
                            static_cast<size_t>(w.base.entry) >= base_.cards[static_cast<size_t>(w.base.card)].entries.size()))
      w.base = {};
    work_.push_back(std::move(w));
  }
  live_ = t.Count();
}

bool Merger::Refuse() {
  if (in_.force) return false;
  bool folderEmpty = true;
  for (size_t f = 0; f < files_.size(); ++f)
    if (badFile_[f] || !files_[f].cards.empty()) folderEmpty = false;
  if (!in_.unreadable.empty()) folderEmpty = false;
  if (folderEmpty && !base_.cards.empty() && in_.mode != SyncMode::kExport) {
    plan_.refusal = in_.folder + " holds no card, but the last sync left " + std::to_string(base_.cards.size()) +
                    " there (a folder not mounted?); nothing was changed. If they were deleted on purpose, "
                    "run the sync again with --force to delete their entries too";
    return true;
  }
  bool phonebookEmpty = true;
  for (const WorkEntry& w : work_)
    if (!Blank(w.bytes)) phonebookEmpty = false;
  if (phonebookEmpty && base_.LinkCount() > 0 && in_.mode != SyncMode::kImport) {
    plan_.refusal = "the phonebook holds no entry, but the last sync linked " + std::to_string(base_.LinkCount()) +
                    " (phonelis replaced by an empty one?); nothing was changed. If they were deleted on purpose, "
                    "run the sync again with --force to delete their cards too";
    return true;
  }
  return false;
}

void Merger::PrepareBaseCard(size_t b) {
  BaseWork& w = baseWork_[b];
  const SyncCard& card = base_.cards[b];
  w.card = &card;
  w.entryOf.assign(card.entries.size(), -1);
  for (size_t k = 0; k < work_.size(); ++k)
    if (work_[k].base.card == static_cast<int>(b)) w.entryOf[static_cast<size_t>(work_[k].base.entry)] = static_cast<int>(k);
  for (size_t f = 0; f < in_.files.size(); ++f)
    if (badFile_[f] && in_.files[f].name == card.file) w.skip = true;
  for (const std::string& bad : in_.unreadable)
    if (bad.rfind(card.file + ":", 0) == 0) w.skip = true;
  const auto it = byKey_.find(card.key);
  if (it != byKey_.end()) {
    if (it->second.size() > 1) w.skip = true;
    else w.now = &folderCards_[it->second[0]];
  }
  if (w.skip || w.now == nullptr) return;
  w.folderChanged = w.now->etag != card.etag;
  const std::vector<SyncTel>& now = w.now->view.tels;
  if (!w.folderChanged && now.size() == card.tels.size()) {
    w.align.resize(card.tels.size());
    for (size_t i = 0; i < card.tels.size(); ++i) w.align[i] = static_cast<int>(i);
  } else {
    w.align = AlignTels(card.tels, now);
  }
  w.newTelEntry.assign(now.size(), -1);
  for (const int j : w.align)
    if (j >= 0) w.newTelEntry[static_cast<size_t>(j)] = -2;  // taken by a base number
}

void Merger::MatchUnlinked() {
  // Unlinked entries by name and number digits, for finding them again among the cards.
  std::map<std::string, std::vector<int>> open;
  for (size_t k = 0; k < work_.size(); ++k)
    if (!work_[k].base.linked() && !Blank(work_[k].bytes)) open[NameDigits(work_[k].bytes)].push_back(static_cast<int>(k));
  const auto take = [&](const PhoneEntry& projected) -> int {
    const auto it = open.find(NameDigits(projected));
    if (it == open.end() || it->second.empty()) return -1;
    const int k = it->second.front();
    it->second.erase(it->second.begin());
    work_[static_cast<size_t>(k)].claimed = true;
    return k;
  };
  std::vector<std::string> ignored;
  // An entry whose link was lost (phonelis written by another program, a run cut short after
  // phonelis was saved) is its card's number again when it shows what the card shows now.
  for (BaseWork& w : baseWork_) {
    if (w.skip || w.now == nullptr) continue;
    const std::vector<PhoneEntry> projected = EntriesOfView(w.now->view, ignored);
    for (size_t e = 0; e < w.card->entries.size(); ++e) {
      if (w.entryOf[e] >= 0) continue;
      const int tel = w.card->entries[e].tel;
      const int j = tel < 0 ? 0 : w.align[static_cast<size_t>(tel)];
      if (j < 0 || static_cast<size_t>(j) >= projected.size()) continue;
      const int k = take(projected[static_cast<size_t>(j)]);
      if (k < 0) continue;
      w.entryOf[e] = k;
      work_[static_cast<size_t>(k)].base = {static_cast<int>(&w - baseWork_.data()), static_cast<int>(e)};
      work_[static_cast<size_t>(k)].claimed = false;
    }
    // A number the card gained, already in the phonebook (a run cut short before the state).
    for (size_t j = 0; j < w.newTelEntry.size() && j < projected.size(); ++j)
      if (w.newTelEntry[j] == -1) w.newTelEntry[j] = take(projected[j]);
  }
  // Cards the state never saw: an entry with the same name and number digits is linked to it
  // rather than added a second time.
  std::vector<size_t> order;
  for (size_t c = 0; c < folderCards_.size(); ++c) {
    const FolderCard& fc = folderCards_[c];
    if (badFile_[fc.file] || baseKeys_.count(fc.key) > 0 || byKey_[fc.key].size() > 1) continue;
    order.push_back(c);
  }
  for (const size_t c : order) {
    const std::vector<PhoneEntry> projected = EntriesOfView(folderCards_[c].view, ignored);
    std::vector<int> matched(projected.size(), -1);
    for (size_t j = 0; j < projected.size(); ++j) matched[j] = take(projected[j]);
    newCardMatches_[c] = std::move(matched);
  }
}

void Merger::AttachNewEntries() {
  if (in_.mode == SyncMode::kImport) return;
  // Names of the cards the phonebook has entries of, for a new number of the same contact.
  std::map<std::string, std::vector<size_t>> cardsByName;
  for (size_t b = 0; b < baseWork_.size(); ++b) {
    const BaseWork& w = baseWork_[b];
    if (w.skip || w.now == nullptr) continue;
    std::set<std::string> names;
    for (const int k : w.entryOf)
      if (k >= 0) names.insert(NameOf(work_[static_cast<size_t>(k)].bytes));
    for (const std::string& n : names) cardsByName[n].push_back(b);
  }
  // New entries of one name are one contact, unless their notes say otherwise: entries with
  // another note of their own stay apart, so that no note is lost.
  std::map<std::string, std::vector<std::vector<int>>> groups;
  std::vector<std::string> order;
  for (size_t k = 0; k < work_.size(); ++k) {
    const WorkEntry& e = work_[k];
    if (e.base.linked() || e.claimed || Blank(e.bytes)) continue;
    const std::string name = NameOf(e.bytes);
    const std::string note = SplitEntryNotes(U(NotesOf(e.bytes)), "").note;
    const auto it = cardsByName.find(name);
    if (!name.empty() && it != cardsByName.end() && it->second.size() == 1) {
      BaseWork& w = baseWork_[it->second[0]];
      if (note.empty() || Utf8ToCp437(note).bytes == Utf8ToCp437(w.now->view.note).bytes) {
        w.attached.push_back(static_cast<int>(k));
        work_[k].claimed = true;
        continue;
      }
    }
    std::vector<std::vector<int>>& same = groups[name];
    if (same.empty()) order.push_back(name);
    bool placed = false;
    for (std::vector<int>& g : same) {
      std::string groupNote;
      for (const int x : g) {
        groupNote = SplitEntryNotes(U(NotesOf(work_[static_cast<size_t>(x)].bytes)), "").note;
        if (!groupNote.empty()) break;
      }
      if (name.empty() || !(note.empty() || groupNote.empty() || note == groupNote)) continue;
      g.push_back(static_cast<int>(k));
      placed = true;
      break;
    }
    if (!placed) same.push_back({static_cast<int>(k)});
  }
  for (const std::string& name : order)
    for (const std::vector<int>& g : groups[name]) newGroups_.push_back(g);
}

int Merger::NewEntry(const PhoneEntry& bytes) {
  if (!Room()) return -1;
  WorkEntry e;
  e.bytes = bytes;
  e.added = true;
  work_.push_back(std::move(e));
  ++live_;
  ++plan_.counts.entriesAdded;
  plan_.phonebookChanged = true;
  return static_cast<int>(work_.size()) - 1;
}

std::string Merger::FreshUid(const PhoneEntry& entry) {
  std::string uid = NewCardUid(entry, takenUids_);
  takenUids_.insert(uid);
  return uid;
}

std::string Merger::FreshFileName(const std::string& uid) {
  std::string stem;
  for (const char c : uid) stem += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') ? c : '_';
  if (stem.empty() || stem[0] == '.') stem = "card" + stem;
  std::string name = stem + ".vcf";
  for (int n = 2; takenFiles_.count(name) > 0; ++n) name = stem + "-" + std::to_string(n) + ".vcf";
  takenFiles_.insert(name);
  return name;
}

void Merger::KeepConflict(const std::string& key, const std::string& what, const std::string& bytes) {
  std::string stem;
  for (const char c : key) stem += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  plan_.conflicts.push_back({stem.substr(0, 80) + "-" + in_.timestamp + "-" + what + ".vcf", bytes});
}

std::string Merger::CardOfEntries(const std::string& key, const std::vector<int>& entries) {
  // The phonebook's version of a contact, as a card the user can import again.
  const PhoneEntry& first = work_[static_cast<size_t>(entries.front())].bytes;
  StoredCard card = NewStoredCard(key + "-phonebook", U(NameOf(first)), "");
  for (const int k : entries) {
    const PhoneEntry& e = work_[static_cast<size_t>(k)].bytes;
    const NotesParts parts = SplitEntryNotes(U(NotesOf(e)), "");
    if (!NumberOf(e).empty()) AddTel(card, U(NumberOf(e)), parts.kind, in_.region);
    if (!parts.note.empty()) SetCardNote(card, parts.note);
  }
  return WriteStoredCard(card);
}

void Merger::Keep(const BaseWork& w) {
  SyncCard kept = *w.card;
  int waiting = 0;
  for (size_t i = 0; i < kept.tels.size(); ++i)
    if (std::none_of(kept.entries.begin(), kept.entries.end(), [&](const SyncEntryLink& l) { return l.tel == static_cast<int>(i); }))
      ++waiting;
  if (kept.tels.empty() && kept.entries.empty() && (!kept.name.empty() || !kept.note.empty())) waiting = 1;
  if (waiting > 0 && !w.skip) ReportWaiting(kept.name, kept.file, waiting, kept.tels.size());
  const int index = static_cast<int>(plan_.state.cards.size());
  for (size_t e = 0; e < kept.entries.size(); ++e) {
    const int k = w.entryOf[e];
    if (k >= 0) {
      work_[static_cast<size_t>(k)].card = index;
      work_[static_cast<size_t>(k)].entry = static_cast<int>(e);
    }
  }
  if (w.now != nullptr) kept.file = in_.files[w.now->file].name;
  plan_.state.cards.push_back(std::move(kept));
}

void Merger::Finish(const StoredCard& card, const std::string& key, const std::string& file,
                    const std::vector<int>& noNumberEntries) {
  SyncCard out;
  out.key = key;
  out.file = file;
  out.etag = ContentStamp(WriteStoredCard(card));
  const CardView view = ViewOfCard(card, in_.region);
  out.name = view.name;
  out.note = view.note;
  out.tels = view.tels;
  out.mails = view.mails;
  std::vector<std::string> warnings;
  const std::vector<PhoneEntry> projected = EntriesOfView(view, warnings);
  const int index = static_cast<int>(plan_.state.cards.size());
  int waiting = 0;
  const auto link = [&](int k, int tel, const PhoneEntry& bytes) {
    WorkEntry& e = work_[static_cast<size_t>(k)];
    if (!e.added && e.bytes != bytes) {
      ++plan_.counts.entriesChanged;
      plan_.phonebookChanged = true;
    }
    e.bytes = bytes;
    e.removed = false;
    e.card = index;
    e.entry = static_cast<int>(out.entries.size());
    out.entries.push_back({tel, bytes, bytes, 0, 0});
  };
  bool newEntries = false;
  std::vector<int> spare = noNumberEntries;
  if (view.tels.empty()) {
    if (!projected.empty()) {
      if (!spare.empty()) {
        link(spare.front(), -1, projected.front());
        spare.erase(spare.begin());
      } else if (const int k = NewEntry(projected.front()); k >= 0) {
        link(k, -1, projected.front());
        newEntries = true;
      } else {
        ++waiting;
      }
    }
  } else {
    for (size_t j = 0; j < view.tels.size(); ++j) {
      int tag = card.properties[view.telProperty[j]].tag;
      if (tag < 0 && !spare.empty()) {
        // The entry without a number takes the card's first number that has no entry.
        tag = spare.front();
        spare.erase(spare.begin());
      }
      if (tag >= 0) {
        link(tag, static_cast<int>(j), projected[j]);
      } else if (const int k = NewEntry(projected[j]); k >= 0) {
        link(k, static_cast<int>(j), projected[j]);
        newEntries = true;
      } else {
        ++waiting;
      }
    }
  }
  // An entry without a number that no number took: the card's numbers stand for it now.
  for (const int k : spare) {
    work_[static_cast<size_t>(k)].removed = true;
    ++plan_.counts.entriesDeleted;
    plan_.phonebookChanged = true;
  }
  if (newEntries)
    for (const std::string& w : warnings) plan_.report.push_back(w);
  if (waiting > 0) ReportWaiting(view.name, file, waiting, view.tels.size());
  plan_.state.cards.push_back(std::move(out));
}

void Merger::ProcessBaseCard(BaseWork& w) {
  const SyncCard& B = *w.card;
  if (w.skip) {
    Keep(w);
    return;
  }
  // What the phonebook did to each entry of the card.
  struct EntryChange {
    bool present = false, name = false, number = false, kind = false, note = false;
    NotesParts now;
  };
  std::vector<EntryChange> pb(B.entries.size());
  bool pbAny = !w.attached.empty(), pbDeleted = false, pbAll = !B.entries.empty();
  int firstName = -1, firstNote = -1;
  std::vector<size_t> byPlace(B.entries.size());
  for (size_t e = 0; e < byPlace.size(); ++e) byPlace[e] = e;
  std::sort(byPlace.begin(), byPlace.end(), [&](size_t a, size_t b) { return w.entryOf[a] < w.entryOf[b]; });
  for (const size_t e : byPlace) {
    const int k = w.entryOf[e];
    EntryChange& c = pb[e];
    if (k < 0) {
      pbDeleted = true;
      pbAny = true;
      continue;
    }
    pbAll = false;
    c.present = true;
    const PhoneEntry& now = work_[static_cast<size_t>(k)].bytes;
    const PhoneEntry& was = B.entries[e].base;
    const std::string baseKind = B.entries[e].tel >= 0 ? B.tels[static_cast<size_t>(B.entries[e].tel)].kind : "";
    c.now = SplitEntryNotes(U(NotesOf(now)), baseKind);
    if (now == was) continue;
    const NotesParts before = SplitEntryNotes(U(NotesOf(was)), baseKind);
    c.name = NameOf(now) != NameOf(was);
    c.number = NumberOf(now) != NumberOf(was);
    c.kind = c.now.kind != before.kind;
    c.note = c.now.note != before.note;
    // A note cut to fit beside its kind is cut elsewhere once the kind changes: not a change.
    if (c.note && c.kind && (before.note.rfind(c.now.note, 0) == 0 || c.now.note.rfind(before.note, 0) == 0)) c.note = false;
    if (c.name && firstName < 0) firstName = static_cast<int>(e);
    if (c.note && firstNote < 0) firstNote = static_cast<int>(e);
    pbAny = pbAny || c.name || c.number || c.kind || c.note;
  }
  const bool folderGone = w.now == nullptr;
  const bool folderAny = folderGone || w.folderChanged;
  bool waiting = false;
  for (size_t i = 0; i < B.tels.size(); ++i)
    waiting = waiting || std::none_of(B.entries.begin(), B.entries.end(), [&](const SyncEntryLink& l) { return l.tel == static_cast<int>(i); });
  if (B.tels.empty() && B.entries.empty() && (!B.name.empty() || !B.note.empty())) waiting = true;
  // Numbers waiting for room are tried again whenever there is some.
  const bool place = waiting && Room() && in_.mode != SyncMode::kExport;
  if ((!pbAny && !folderAny && !place) || !Gate(folderAny, pbAny) || (in_.mode == SyncMode::kExport && pbDeleted)) {
    // Nothing to do, or not this run's to do (an export never deletes a card or a number of one).
    Keep(w);
    return;
  }
  const auto entryBytes = [&](int k) -> const PhoneEntry& { return work_[static_cast<size_t>(k)].bytes; };
  const std::string pbName = firstName >= 0 ? NameOf(entryBytes(w.entryOf[static_cast<size_t>(firstName)])) : "";
  const std::string pbNote = firstNote >= 0 ? pb[static_cast<size_t>(firstNote)].now.note : "";

  if (folderGone) {
    bool changed = !w.attached.empty();
    for (const EntryChange& c : pb) changed = changed || c.name || c.number || c.kind || c.note;
    if (!changed) {
      for (const int k : w.entryOf)
        if (k >= 0) {
          work_[static_cast<size_t>(k)].removed = true;
          ++plan_.counts.entriesDeleted;
          plan_.phonebookChanged = true;
        }
      return;
    }
    // Deleted in the folder but changed in the phonebook: the changed version comes back.
    const std::string name = firstName >= 0 ? U(pbName) : B.name;
    StoredCard card = NewStoredCard(B.key, name, firstNote >= 0 ? pbNote : B.note, in_.newCardVersion);
    std::vector<int> noNumber;
    for (size_t e = 0; e < B.entries.size(); ++e) {
      const int k = w.entryOf[e];
      if (k < 0) continue;
      const PhoneEntry& now = entryBytes(k);
      const int tel = B.entries[e].tel;
      const EntryChange& c = pb[e];
      if (NumberOf(now).empty()) {
        noNumber.push_back(k);
        continue;
      }
      const std::string text = tel >= 0 && !c.number ? B.tels[static_cast<size_t>(tel)].text : U(NumberOf(now));
      const std::string kind = c.kind || tel < 0 ? c.now.kind : B.tels[static_cast<size_t>(tel)].kind;
      AddTel(card, text, kind, in_.region, k);
    }
    for (const int k : w.attached) AddTel(card, U(NumberOf(entryBytes(k))), SplitEntryNotes(U(NotesOf(entryBytes(k))), "").kind, in_.region, k);
    std::string file = B.file;
    if (takenFiles_.count(file) > 0) file = FreshFileName(B.key);
    takenFiles_.insert(file);
    TouchRevision(card, in_.timestamp);
    plan_.write.push_back({file, WriteStoredCard(card)});
    ++plan_.counts.cardsAdded;
    plan_.report.push_back(Quoted(name) + ": deleted in " + in_.folder + " but changed in the phonebook; written back as " + file);
    Finish(card, B.key, file, noNumber);
    return;
  }

  const FolderCard& fc = *w.now;
  StoredCard& card = CardAt(fc);
  const StoredCard original = card;
  const CardView& V = fc.view;
  const std::string file = in_.files[fc.file].name;
  std::vector<std::string> ignored;
  const std::vector<PhoneEntry> projectedNow = EntriesOfView(V, ignored);

  // Every entry of the card gone from the phonebook.
  if (pbAll && w.attached.empty()) {
    if (w.folderChanged) {
      plan_.report.push_back(Quoted(V.name) + ": deleted in the phonebook but changed in " + in_.folder +
                             "; it stays, and its entries are back");
      for (CardProperty& p : card.properties) p.tag = -1;
      Finish(card, fc.key, file, {});
      return;
    }
    if (!waiting) {
      removedCards_.insert({fc.file, fc.index});
      MarkWritten(fc.file);
      ++plan_.counts.cardsDeleted;
      return;
    }
  }

  // Which entry each number of the card belongs to, set before any line moves.
  for (CardProperty& p : card.properties) p.tag = -1;
  for (size_t j = 0; j < w.newTelEntry.size(); ++j)
    if (w.newTelEntry[j] >= 0) card.properties[V.telProperty[j]].tag = w.newTelEntry[j];

  std::vector<std::string> conflicts;
  bool pbLost = false, folderLost = false, edited = false;
  const bool phonebookWins = in_.winner == ConflictWinner::kPhonebook;
  // Whether the phonebook's change goes into the card: yes when the folder left the field alone
  // or made the same change, and in a conflict when the phonebook wins.
  const auto decide = [&](bool folderChanged, bool same, const std::string& what) {
    if (!folderChanged || same) return !same;
    conflicts.push_back(what);
    (phonebookWins ? folderLost : pbLost) = true;
    return phonebookWins;
  };
  struct NumberEdit {
    size_t property;
    bool number, kind;
    std::string text, kindText;
  };
  std::vector<NumberEdit> numberEdits;
  std::vector<size_t> removals;
  struct NewNumber {
    std::string text, kind;
    int tag;
  };
  std::vector<NewNumber> additions;
  std::vector<int> noNumber;

  for (size_t e = 0; e < B.entries.size(); ++e)
    if (B.entries[e].tel < 0 && w.entryOf[e] >= 0) {
      const int k = w.entryOf[e];
      if (pb[e].number && !NumberOf(entryBytes(k)).empty())
        additions.push_back({U(NumberOf(entryBytes(k))), pb[e].now.kind, k});
      else
        noNumber.push_back(k);
    }
  for (size_t i = 0; i < B.tels.size(); ++i) {
    int e = -1;
    for (size_t x = 0; x < B.entries.size(); ++x)
      if (B.entries[x].tel == static_cast<int>(i)) e = static_cast<int>(x);
    const int j = w.align[i];
    if (e < 0) {
      // A number waiting for room: it stays waiting while the card has it.
      if (j >= 0) card.properties[V.telProperty[static_cast<size_t>(j)]].tag = -2;
      continue;
    }
    const int k = w.entryOf[static_cast<size_t>(e)];
    const EntryChange& c = pb[static_cast<size_t>(e)];
    const SyncTel& was = B.tels[i];
    if (j < 0) {
      // Gone from the card.
      if (k < 0) continue;
      if (!c.number && !c.kind) {
        work_[static_cast<size_t>(k)].removed = true;
        ++plan_.counts.entriesDeleted;
        plan_.phonebookChanged = true;
        continue;
      }
      additions.push_back({U(NumberOf(entryBytes(k))), c.now.kind, k});
      plan_.report.push_back(Quoted(V.name) + ": the number " + U(NumberOf(entryBytes(k))) + " was deleted in " +
                             in_.folder + " but changed in the phonebook; it is written back");
      continue;
    }
    const size_t property = V.telProperty[static_cast<size_t>(j)];
    const SyncTel& now = V.tels[static_cast<size_t>(j)];
    const bool folderNumber = now.text != was.text, folderKind = now.kind != was.kind;
    if (k < 0) {
      if (folderNumber || folderKind) {
        plan_.report.push_back(Quoted(V.name) + ": the number " + now.text + " was deleted in the phonebook but changed in " +
                               in_.folder + "; its entry is back");
      } else {
        removals.push_back(property);
      }
      continue;
    }
    card.properties[property].tag = k;
    const PhoneEntry& entry = entryBytes(k);
    const PhoneEntry& projected = projectedNow[static_cast<size_t>(j)];
    NumberEdit edit{property, false, false, U(NumberOf(entry)), c.now.kind};
    if (c.number) edit.number = decide(folderNumber, NumberOf(projected) == NumberOf(entry), "number " + was.text);
    if (c.kind) edit.kind = decide(folderKind, now.kind == c.now.kind, "kind of " + was.text);
    if (edit.number || edit.kind) numberEdits.push_back(std::move(edit));
  }
  for (const int k : w.attached) {
    const PhoneEntry& now = entryBytes(k);
    if (NumberOf(now).empty()) {
      noNumber.push_back(k);  // a second entry of the name without a number adds nothing to the card
      continue;
    }
    additions.push_back({U(NumberOf(now)), SplitEntryNotes(U(NotesOf(now)), "").kind, k});
  }
  bool nameToCard = false, noteToCard = false;
  if (firstName >= 0) nameToCard = decide(V.name != B.name, EntryNameOf(V.name) == pbName, "name");
  std::string noteForCard = pbNote;
  if (firstNote >= 0) {
    const std::string folderNoteCp = Utf8ToCp437(V.note).bytes, pbNoteCp = Utf8ToCp437(pbNote).bytes;
    // A note the entry holds cut is the same note.
    const bool same = folderNoteCp == pbNoteCp || (!pbNoteCp.empty() && folderNoteCp.rfind(pbNoteCp, 0) == 0 &&
                                                   pbNoteCp.size() + 12 >= static_cast<size_t>(kNotesWidth));
    noteToCard = decide(V.note != B.note, same, "note");
  }
  // A new number's own note joins the card's.
  for (const int k : w.attached) {
    const std::string note = SplitEntryNotes(U(NotesOf(entryBytes(k))), "").note;
    const std::string current = noteToCard ? noteForCard : V.note;
    if (note.empty() || current.find(note) != std::string::npos) continue;
    noteForCard = current.empty() ? note : current + "; " + note;
    noteToCard = true;
  }

  // The changes, in an order that keeps the numbers' indexes right until they are used: the
  // lines of numbers first, then new lines.
  for (const NumberEdit& edit : numberEdits) {
    if (edit.number) SetTelNumber(card, edit.property, edit.text, in_.region);
    if (edit.kind) SetTelKind(card, edit.property, edit.kindText);
    edited = true;
  }
  for (const size_t property : removals) {
    RemoveProperty(card, property);
    edited = true;
  }
  for (const NewNumber& n : additions) {
    AddTel(card, n.text, n.kind, in_.region, n.tag);
    edited = true;
  }
  if (noteToCard) {
    SetCardNote(card, noteForCard);
    edited = true;
  }
  if (nameToCard) {
    SetCardName(card, U(pbName));
    edited = true;
  }

  if (!conflicts.empty()) {
    ++plan_.counts.conflicts;
    std::string fields;
    for (const std::string& f : conflicts) fields += (fields.empty() ? "" : ", ") + f;
    std::vector<int> entries;
    for (const int k : w.entryOf)
      if (k >= 0) entries.push_back(k);
    const size_t before = plan_.conflicts.size();
    if (folderLost) KeepConflict(fc.key, "card", WriteStoredCard(original));
    if (pbLost && !entries.empty()) KeepConflict(fc.key, "phonebook", CardOfEntries(fc.key, entries));
    plan_.report.push_back(Quoted(V.name) + ": changed in the phonebook and in " + in_.folder + " (" + fields + "); " +
                           (phonebookWins ? "the phonebook's" : "the card's") + " version is kept (sync-conflict = " +
                           (phonebookWins ? "phonebook" : "folder") + ")" +
                           (plan_.conflicts.size() > before ? ", the other is in sync-conflicts/" + plan_.conflicts.back().name : ""));
  }
  // The last numbers gone, some deleted here and some there: the card goes too, unless the folder
  // changed something else in it (then the changed version stays).
  if (!B.tels.empty() && noNumber.empty() && additions.empty() && !waiting && ViewOfCard(card, in_.region).tels.empty()) {
    bool onlyDeletions = V.name == B.name && V.note == B.note && V.mails.size() == B.mails.size();
    for (size_t i = 0; i < B.tels.size() && onlyDeletions; ++i) {
      const int j = w.align[i];
      onlyDeletions = j < 0 || (V.tels[static_cast<size_t>(j)].text == B.tels[i].text && V.tels[static_cast<size_t>(j)].kind == B.tels[i].kind);
    }
    onlyDeletions = onlyDeletions && std::count(w.align.begin(), w.align.end(), -1) + static_cast<long>(V.tels.size()) ==
                                         static_cast<long>(B.tels.size());
    if (onlyDeletions) {
      removedCards_.insert({fc.file, fc.index});
      MarkWritten(fc.file);
      ++plan_.counts.cardsDeleted;
      return;
    }
  }
  if (edited) {
    TouchRevision(card, in_.timestamp);
    MarkWritten(fc.file);
    ++plan_.counts.cardsChanged;
  }
  Finish(card, fc.key, file, noNumber);
}

void Merger::ProcessNewCard(const FolderCard& fc, const std::vector<int>& matched) {
  StoredCard& card = CardAt(fc);
  for (CardProperty& p : card.properties) p.tag = -1;
  bool all = true;
  for (size_t j = 0; j < fc.view.tels.size(); ++j) {
    const int k = j < matched.size() ? matched[j] : -1;
    card.properties[fc.view.telProperty[j]].tag = k;
    all = all && k >= 0;
  }
  std::vector<int> noNumber;
  if (fc.view.tels.empty() && !matched.empty() && matched[0] >= 0) noNumber.push_back(matched[0]);
  if (fc.view.tels.empty()) all = !noNumber.empty();
  // An export only links a card that is in the phonebook whole; an import takes any card.
  if (in_.mode == SyncMode::kExport && !all) {
    for (const int k : matched)
      if (k >= 0) work_[static_cast<size_t>(k)].claimed = false;
    return;
  }
  Finish(card, fc.key, in_.files[fc.file].name, noNumber);
}

void Merger::ProcessNewGroup(const std::vector<int>& group) {
  const PhoneEntry& first = work_[static_cast<size_t>(group.front())].bytes;
  const std::string uid = FreshUid(first);
  // One note for the card: the first entry's, without its kind.
  std::string note;
  for (const int k : group) {
    const NotesParts parts = SplitEntryNotes(U(NotesOf(work_[static_cast<size_t>(k)].bytes)), "");
    if (!parts.note.empty()) {
      note = parts.note;
      break;
    }
  }
  StoredCard card = NewStoredCard(uid, U(NameOf(first)), note, in_.newCardVersion);
  std::vector<int> noNumber;
  for (const int k : group) {
    const PhoneEntry& e = work_[static_cast<size_t>(k)].bytes;
    if (NumberOf(e).empty()) {
      noNumber.push_back(k);
      continue;
    }
    AddTel(card, U(NumberOf(e)), SplitEntryNotes(U(NotesOf(e)), "").kind, in_.region, k);
  }
  const std::string file = FreshFileName(uid);
  plan_.write.push_back({file, WriteStoredCard(card)});
  ++plan_.counts.cardsAdded;
  Finish(card, uid, file, noNumber);
}

void Merger::Assemble() {
  // Files whose cards changed or went, whole.
  for (const size_t f : dirty_) {
    StoredCardFile out;
    const StoredCardFile& file = files_[f];
    for (size_t c = 0; c < file.cards.size(); ++c) {
      if (removedCards_.count({f, c}) > 0) continue;
      out.cards.push_back(file.cards[c]);
      out.gaps.push_back(c < file.gaps.size() ? file.gaps[c] : "");
    }
    if (out.cards.empty()) {
      plan_.remove.push_back(in_.files[f].name);
      continue;
    }
    out.gaps.push_back(file.gaps.size() > file.cards.size() ? file.gaps.back() : "");
    const std::string bytes = WriteStoredCards(out);
    if (bytes != in_.files[f].bytes) plan_.write.push_back({in_.files[f].name, bytes});
  }
  // The phonebook: entries in their places, the removed ones out, the new ones after them.
  int slot = 0;
  plan_.links.assign(1, LinkRef{});
  for (WorkEntry& e : work_) {
    if (e.removed) {
      if (!e.added) plan_.phonebookChanged = true;
      continue;
    }
    plan_.table.At(++slot) = e.bytes;
    plan_.links.push_back(e.card >= 0 ? LinkRef{e.card, e.entry} : LinkRef{});
  }
  plan_.table.SetCount(slot);
  // The state's slots describe the phonebook as it is saved, and the one it replaces.
  plan_.state.folder = in_.folder;
  for (SyncCard& c : plan_.state.cards)
    for (SyncEntryLink& l : c.entries) l.slot = l.previousSlot = 0;
  const int before = in_.table->Count();
  int place = 0;
  for (size_t k = 0; k < work_.size(); ++k) {
    const WorkEntry& e = work_[k];
    if (e.removed) continue;
    ++place;
    if (e.card < 0) continue;
    SyncEntryLink& l = plan_.state.cards[static_cast<size_t>(e.card)].entries[static_cast<size_t>(e.entry)];
    l.slot = place;
    l.previousSlot = static_cast<int>(k) < before ? static_cast<int>(k) + 1 : 0;
    l.saved = e.bytes;
  }
  const std::string stamp = plan_.phonebookChanged ? ContentStamp(FormatDirectory(plan_.table)) : in_.phonelisStamp;
  plan_.state.phonelisStamp = stamp;
  plan_.state.previousPhonelisStamp = in_.phonelisStamp;
}

SyncPlan Merger::Run() {
  for (const SyncCard& c : base_.cards) baseKeys_.insert(c.key);
  for (const SyncCard& c : base_.cards) takenUids_.insert(c.key);
  ReadFolder();
  ReadPhonebook();
  if (Refuse()) {
    plan_.refused = true;
    return std::move(plan_);
  }
  baseWork_.resize(base_.cards.size());
  for (size_t b = 0; b < base_.cards.size(); ++b) PrepareBaseCard(b);
  MatchUnlinked();
  AttachNewEntries();
  for (BaseWork& w : baseWork_) ProcessBaseCard(w);
  // New cards in the order of their names, so that the ones without room are the last names.
  std::vector<size_t> order;
  for (const auto& [c, matched] : newCardMatches_) order.push_back(c);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return FoldCp437(Utf8ToCp437(folderCards_[a].view.name).bytes) < FoldCp437(Utf8ToCp437(folderCards_[b].view.name).bytes);
  });
  for (const size_t c : order)
    if (in_.mode != SyncMode::kExport || std::all_of(newCardMatches_[c].begin(), newCardMatches_[c].end(), [](int k) { return k >= 0; }))
      ProcessNewCard(folderCards_[c], newCardMatches_[c]);
  if (in_.mode != SyncMode::kImport)
    for (const std::vector<int>& g : newGroups_) ProcessNewGroup(g);
  Assemble();
  return std::move(plan_);
}

}  // namespace

std::string NewCardUid(const PhoneEntry& entry, const std::set<std::string>& taken) {
  const std::string key = NameOf(entry) + '\x1f' + NumberDigitsKey(NumberOf(entry));
  for (std::uint64_t round = 0;; ++round) {
    std::uint64_t hi = 0xCBF29CE484222325ull, lo = 0x84222325CBF29CE4ull ^ round;
    for (const char c : key) {
      hi = (hi ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
      lo = (lo ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    }
    hi ^= round * 0x9E3779B97F4A7C15ull;
    std::string uid = UuidText(hi, lo);
    if (taken.count(uid) == 0) return uid;
  }
}

SyncPlan PlanSync(const SyncInput& input) {
  static const SyncState kEmpty;
  SyncInput in = input;
  if (in.state == nullptr) in.state = &kEmpty;
  static const DirectoryTable kNone;
  if (in.table == nullptr) in.table = &kNone;
  Merger merger(in);
  return merger.Run();
}
