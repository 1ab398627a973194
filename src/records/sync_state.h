#pragma once
// The sync state: which phonebook entries came from or went to which card of the synced folder,
// and what both sides looked like at the last sync. It lives beside phonelis as "syncstate" and is
// written by --sync, --export vdir and --import DIR, and by the interactive program at every save
// (so that a link follows its entry through inserts, edits, deletes and sorts).
//
// The file is UTF-8 text, one record a line, fields split by tabs; a tab, line end, backslash or
// control byte in a field is written \t \n \\ or \xHH (and so is every byte past ASCII of an entry,
// which is code page 437):
//
//   dolvane sync state 1
//   folder      PATH                                 the vdir, absolute
//   phonelis    STAMP  PREVIOUS-STAMP                the phonelis the slots describe, and the one before
//   card        KEY  FILE  ETAG                      a card: its UID, file name, SIZE-HASH of its text
//   name        TEXT                                 what the card said at the last sync, whole
//   note        TEXT
//   tel         TEXT  KIND                           its numbers, in order
//   mail        ADDRESS  TYPE                        its e-mail addresses (for --mutt-query)
//   entry       TEL  SLOT  PREVIOUS-SLOT  BASE [SAVED]
//                a phonebook entry linked to the card: which number (- for none), its place in
//                phonelis (0: not there), the entry at the last sync, and as last saved if other
//   end         CARDS                                the number of cards; a file without it is cut
//
// A number of a card that no entry links is waiting for room in the phonebook.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/phone_entry.h"

inline constexpr const char* kSyncStateFile = "syncstate";

struct SyncTel {
  std::string text, kind;  // UTF-8, the number as written and its kind ("cell", "work fax", a label)
};

struct SyncMail {
  std::string address, type;
};

struct SyncEntryLink {
  int tel = -1;       // index in the card's tels; -1 for the one entry of a card without numbers
  PhoneEntry base;    // the entry at the last sync
  PhoneEntry saved;   // the entry as last saved in phonelis (the base, after a sync)
  int slot = 0;       // 1-based place in that phonelis; 0 when it is not there
  int previousSlot = 0;  // in the phonelis before that save
};

struct SyncCard {
  std::string key;   // the card's UID
  std::string file;  // the file that holds it, inside the folder
  std::string etag;  // ContentStamp of the card's text at the last sync
  std::string name, note;
  std::vector<SyncTel> tels;
  std::vector<SyncMail> mails;
  std::vector<SyncEntryLink> entries;
};

struct SyncState {
  std::string folder;
  std::string phonelisStamp;          // ContentStamp of the phonelis the entries' slots describe
  std::string previousPhonelisStamp;  // of the one their previous slots describe
  std::vector<SyncCard> cards;

  size_t LinkCount() const;
};

// "SIZE-HASH" of some bytes (FNV-1a, 64 bits): a version that does not depend on the file's
// inode or time, so a copy or a restore of the same bytes is the same version.
std::string ContentStamp(std::string_view bytes);

std::string FormatSyncState(const SyncState& state);

struct SyncStateRead {
  bool ok = true;
  int line = 0;         // where it is damaged
  std::string message;  // what is wrong there
  SyncState state;
};
SyncStateRead ParseSyncState(std::string_view text);

// Which link each phonebook entry is. With the phonelis the state's slots describe (or the one
// before it: a save killed between the two files) the slots say it; otherwise (another program
// changed phonelis) the entries are matched again: the same bytes as last saved, then the same
// name and number digits.
struct LinkRef {
  int card = -1;  // index in SyncState::cards, -1: no link
  int entry = -1;
  bool linked() const { return card >= 0; }
  bool operator==(const LinkRef&) const = default;
};
// One LinkRef a slot, index 0 unused. `stamp` is ContentStamp of the phonelis the table was read from.
std::vector<LinkRef> ResolveLinks(const SyncState& state, const DirectoryTable& table, const std::string& stamp);

// After a save of phonelis with the bytes `stamp` stands for: `links[slot]` is each slot's link
// (index 0 unused). The links before become the previous ones; a link no slot holds is 0.
void RecordSlots(SyncState& state, const std::vector<LinkRef>& links, const DirectoryTable& table,
                 const std::string& stamp);

// What the program keeps of the sync state while it runs: the state as last written and each
// slot's link as last loaded or saved. Inactive without a state, or with one it cannot read (the
// sync says so; the program leaves it alone).
struct ProgramSyncLinks {
  bool active = false;
  SyncState state;
  std::vector<LinkRef> links;
};

// The links of the slots after the program moved entries about: `before` are the links of the
// slots as last loaded or saved, `origin[slot]` where each entry was then (0: made since; index 0
// unused).
std::vector<LinkRef> FollowOrigins(const std::vector<LinkRef>& before, const std::vector<int>& origin);
