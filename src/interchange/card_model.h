#pragma once
// A card kept as another program wrote it, property by property, each with its lines as they
// stand in the file. A change rewrites only the properties it touches: every other one (photo,
// mail, address, groups, categories, X- properties, their parameters) and the card's vCard version
// (2.1, 3.0, 4.0) stay as they were, byte for byte.
#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"
#include "interchange/vcard.h"
#include "records/phone_entry.h"
#include "records/sync_state.h"

struct CardProperty {
  std::string raw;        // its lines with their line ends, as in the file; rewritten when `edited`
  VcardProperty parsed;   // what it says
  bool edited = false;
  bool removed = false;
  int tag = -1;  // the caller's mark (the sync's: which entry a number belongs to)
};

struct StoredCard {
  std::string version;   // "2.1", "3.0", "4.0"
  std::string begin;     // the BEGIN line as written
  std::string end;       // the END line as written
  std::string lineEnd;   // the card's own: "\r\n" or "\n"
  std::vector<CardProperty> properties;
  int line = 0;          // of BEGIN, for messages
};

// The cards of one file, and the text around them (blank lines) kept for a rewrite.
struct StoredCardFile {
  std::vector<StoredCard> cards;
  std::vector<std::string> gaps;  // gaps[i] precedes cards[i]; gaps.back() follows the last
  bool ok = true;
  ReadError error;
};

StoredCardFile ReadStoredCards(std::string_view bytes);
std::string WriteStoredCard(const StoredCard& card);
std::string WriteStoredCards(const StoredCardFile& file);

// What the phonebook sees of a card: its name, note and numbers (each with its kind: TYPE, else a
// custom label, X-ABLabel or a TYPE of "X-..."), its e-mail addresses.
struct CardView {
  std::string uid, name, note;
  std::vector<SyncTel> tels;
  std::vector<size_t> telProperty;  // for each tel, its index in StoredCard::properties
  std::vector<SyncMail> mails;
};
CardView ViewOfCard(const StoredCard& card, const std::string& region);

// Changes, each written in the card's own version.
void SetCardName(StoredCard& card, const std::string& name);
void SetCardNote(StoredCard& card, const std::string& note);
void SetTelNumber(StoredCard& card, size_t property, const std::string& text, const std::string& region);
void SetTelKind(StoredCard& card, size_t property, const std::string& kind);
void RemoveProperty(StoredCard& card, size_t property);  // and the labels of its group
// Returns the new property's index; it goes after the card's last number (properties after it move on).
size_t AddTel(StoredCard& card, const std::string& text, const std::string& kind, const std::string& region, int tag = -1);
// REV, where the card has one (our changes make it newer); `timestamp` as 20250314T101500Z.
void TouchRevision(StoredCard& card, const std::string& timestamp);
// A card of our own (vCard 4.0, or 3.0) with UID, FN and N, and the note when there is one.
StoredCard NewStoredCard(const std::string& uid, const std::string& name, const std::string& note, int version = 4);

// The phonebook entries a card becomes, in the order of its numbers (one entry without a number
// for a card that has none but a name). Each number's kind leads the notes ("cell: met at the
// fair"), so that it can be seen and changed. Every field goes to code page 437 and is cut to its
// width; `warnings` gets a line for each cut, stand-in or '?'.
std::vector<PhoneEntry> EntriesOfView(const CardView& view, std::vector<std::string>& warnings);
// The entry of one field of a card's text, as EntriesOfView makes it: code page 437, cut.
std::string EntryNameOf(const std::string& utf8);
std::string EntryNumberOf(const std::string& utf8);

// An entry's notes read back: the kind (as the card's number had it, `baseKind`, or one the user
// typed: cell, home, work, fax, home fax, work fax, pager) and the note after it.
struct NotesParts {
  std::string kind, note;
};
NotesParts SplitEntryNotes(const std::string& notesUtf8, const std::string& baseKind);
// The notes field EntriesOfView gives for a kind and a note: "kind: note", "kind" or "note".
std::string EntryNotesOf(const std::string& kind, const std::string& note);
