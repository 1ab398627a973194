#pragma once
// The two-way sync of the phonebook with a vdir, three-way against the sync state: a pure
// function from (the state, the phonebook, the folder's files) to what to write on each side, the
// new state and what to report. Nothing here touches a file.
//
// The rules, per card (identified by its UID) and per number of it:
// - a card the state never saw: its numbers become entries (an entry already there with the same
//   name and number digits is linked instead of added twice); an entry the state never saw: a new
//   card, or a new number of the one card whose entries have its name; entries of one new name
//   leave as one card;
// - changed on one side only: the other side takes the change. Into a card only the fields that
//   changed are written (name, note, a number, its kind); the rest of the card stays as it was;
// - deleted on one side, unchanged on the other: deleted there too (an entry takes only its number
//   out of its card; the card goes with its last entry). Deleted on one side and changed on the
//   other: the changed version stays and is written back;
// - changed on both sides, differently: `winner` decides, and the losing version is kept in
//   `conflicts` (a card file) and reported;
// - a card with a UID that two cards of the folder share, or in a file that cannot be read, is
//   left alone and reported; so are its entries;
// - numbers that find no room in the phonebook wait in the state and are reported at every sync;
// - a folder without a card, or a phonebook without an entry, against a state that links some, is
//   refused unless `force`.
#include <set>
#include <string>
#include <vector>

#include "interchange/card_model.h"
#include "records/phone_entry.h"
#include "records/sync_state.h"

enum class SyncMode {
  kSync,    // both ways
  kExport,  // the phonebook's new and changed entries to the folder; nothing there is deleted
  kImport,  // the folder's new, changed and deleted cards to the phonebook; no card is written
};

enum class ConflictWinner { kPhonebook, kFolder };

struct SyncFile {
  std::string name;  // inside the folder
  std::string bytes;
};

struct SyncInput {
  const SyncState* state = nullptr;  // the base; an empty state for a first sync
  const DirectoryTable* table = nullptr;
  std::vector<LinkRef> links;         // per slot of `table` (index 0 unused), from ResolveLinks
  std::string phonelisStamp;          // ContentStamp of the phonelis `table` was read from
  std::vector<SyncFile> files;        // the folder's .vcf files
  std::vector<std::string> unreadable;  // files of the folder that could not be read, with why ("NAME: REASON")
  std::string folder;                 // for the state and the messages
  std::string region;
  SyncMode mode = SyncMode::kSync;
  ConflictWinner winner = ConflictWinner::kPhonebook;
  bool force = false;
  std::string timestamp;  // now, as 20250314T101500Z: REV of changed cards, names of conflict files
  int newCardVersion = 4;  // the vCard version of the cards made anew (3 or 4)
};

struct SyncCounts {
  int entriesAdded = 0, entriesChanged = 0, entriesDeleted = 0;
  int cardsAdded = 0, cardsChanged = 0, cardsDeleted = 0;
  int conflicts = 0, waiting = 0, skipped = 0;
};

struct SyncPlan {
  bool refused = false;
  std::string refusal;  // why nothing may be done
  std::vector<SyncFile> write;        // whole files, new or changed
  std::vector<std::string> remove;    // files to delete
  bool phonebookChanged = false;
  DirectoryTable table;               // the phonebook after the sync
  std::vector<LinkRef> links;         // per slot of `table`, into `state.cards`
  SyncState state;                    // the new state; its slots describe `table`
  std::vector<SyncFile> conflicts;    // losing versions, as card files to keep
  std::vector<std::string> report;    // one line a problem, a conflict or a decision worth saying
  SyncCounts counts;
};

SyncPlan PlanSync(const SyncInput& input);

// The UID of a new card: UUID text made from the entry's name and number digits (version 8,
// from a hash), changed until it is none of `taken`.
std::string NewCardUid(const PhoneEntry& entry, const std::set<std::string>& taken);
