// The three-way sync of the phonebook with a vdir, as pure cases: a first sync makes the base,
// then each side changes, and the second sync's outcome on both sides is checked.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "records/phonelis_file.h"
#include "interchange/card_model.h"
#include "interchange/sync_merge.h"
#include "platform/cp437.h"
#include "platform/text_codec.h"

namespace {

// Text is turned into CP437 before it is padded, because the field widths count one byte for each
// character; padding UTF-8 would shift the later fields after any accented letter.
PhoneEntry Entry(const std::string& name, const std::string& number, const std::string& notes) {
  return PadField(Utf8ToCp437(name).bytes, kNameWidth) + PadField(Utf8ToCp437(number).bytes, kNumberWidth) +
         PadField(Utf8ToCp437(notes).bytes, kNotesWidth);
}

// The reverse of Entry, for comparing: gives "name|number|notes" in UTF-8 without the padding. An
// empty field still leaves its bar, as in "Bob|555-0104|".
std::string Text(const PhoneEntry& e) {
  // The field is cut out while still in CP437, where start and width are byte positions, and only
  // then converted.
  const auto f = [&](int start, int width) { return Cp437ToUtf8(TrimRight(std::string_view(e).substr(start, width))); };
  return f(kNameStart, kNameWidth) + "|" + f(kNumberStart, kNumberWidth) + "|" + f(kNotesStart, kNotesWidth);
}

// The UID comes first and body must end its own lines with CRLF, since END:VCARD is put straight
// after it.
std::string Card3(const std::string& uid, const std::string& body) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\n" + body + "END:VCARD\r\n";
}

// Both sides of a sync, and the state between them. The phonebook is changed as the program
// changes it: each entry's place before the change is known, and the save records the links.
struct World {
  SyncState state;
  DirectoryTable table;
  // Slot 0 is a filler, so that origin[i] belongs to table slot i, which counts from 1. Add and
  // Remove must keep this list in step with the table, or links would follow the wrong entries.
  std::vector<int> origin{0};  // per slot: where its entry was at the last sync, 0 for a new one
  std::map<std::string, std::string> files;
  ConflictWinner winner = ConflictWinner::kPhonebook;
  // When set, Sync leaves out the step that records the links, so the state keeps the slots and
  // stamp of the last sync and ResolveLinks has to work from the entries as they now stand.
  bool otherProgram = false;   // phonelis rewritten by a program that keeps no links
  // Sync returns a reference to this member, so a plan taken from one call shows the next call's
  // results after that. Check a plan before syncing the same World again.
  SyncPlan last;

  // The new entry goes behind the last one with origin 0, which marks it as having no place in the
  // last sync and therefore no link to carry over.
  void Add(const PhoneEntry& e) {
    table.At(table.Count() + 1) = e;
    table.SetCount(table.Count() + 1);
    origin.push_back(0);
  }
  // Gives the first slot whose Text begins with prefix, or 0 if there is none, which is free to
  // mean that because slots start at 1. A longer prefix such as "Ann Lee|555-0101" picks one
  // number of a contact with several.
  int Find(const std::string& prefix) const {
    for (int i = 1; i <= table.Count(); ++i)
      if (Text(table.At(i)).rfind(prefix, 0) == 0) return i;
    return 0;
  }
  // Later entries move up one slot, and erasing the same place in origin moves their old positions
  // with them. After removing slot 1 of three, origin goes from 0,1,2,3 to 0,2,3.
  void Remove(int slot) {
    for (int i = slot; i < table.Count(); ++i) table.At(i) = table.At(i + 1);
    table.SetCount(table.Count() - 1);
    origin.erase(origin.begin() + slot);
  }
  // Plays one whole run: record the links as a save would, plan, then apply the plan to the files,
  // the table and the state. The pointers in the input are set afresh on each call, so a copied
  // World works on its own state and table.
  const SyncPlan& Sync(SyncMode mode = SyncMode::kSync, bool force = false) {
    SyncInput in;
    in.state = &state;
    in.table = &table;
    in.phonelisStamp = ContentStamp(FormatDirectory(table));
    // A differing stamp means the phonebook was changed since the state was last recorded. The old
    // links are resolved against the table they were made for, then moved to the new slots by
    // origin; resolving them against the changed table would lose track of moved entries.
    if (!otherProgram && in.phonelisStamp != state.phonelisStamp) {
      // The program's save: the links follow the entries.
      const std::vector<LinkRef> before = ResolveLinks(state, syncedTable, state.phonelisStamp);
      RecordSlots(state, FollowOrigins(before, origin), table, in.phonelisStamp);
    }
    in.links = ResolveLinks(state, table, in.phonelisStamp);
    for (const auto& [name, bytes] : files) in.files.push_back({name, bytes});
    // This name appears in the report texts the cases look for, such as "/v/ann.vcf:3".
    in.folder = "/v";
    // Cards reads its numbers for the same region, so both have to change together.
    in.region = "US";
    in.mode = mode;
    in.winner = winner;
    in.force = force;
    // A fixed time keeps the plans the same from run to run.
    in.timestamp = "20250314T101500Z";
    last = PlanSync(in);
    // A refused plan is not applied: files and table stay as they were, and so do origin and
    // syncedTable. Links recorded above are already in the state, though.
    if (last.refused) return last;
    for (const SyncFile& f : last.write) files[f.name] = f.bytes;
    for (const std::string& f : last.remove) files.erase(f);
    if (last.phonebookChanged) table = last.table;
    state = last.state;
    // The next call resolves the links against this copy, so it must be taken after the plan's
    // table has been put in place.
    syncedTable = table;
    // From here on every entry's origin is its own slot. Entries the plan itself brought in count
    // as synced too, so they no longer have origin 0.
    origin.assign(static_cast<size_t>(table.Count()) + 1, 0);
    for (int i = 1; i <= table.Count(); ++i) origin[static_cast<size_t>(i)] = i;
    return last;
  }
  DirectoryTable syncedTable;
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (int i = 1; i <= table.Count(); ++i) out.push_back(Text(table.At(i)));
    return out;
  }
  // Each card as "name|number kind, number kind|note", in file order.
  std::vector<std::string> Cards() const {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : files) {
      // One file can hold several cards, so the number of lines given back can be larger than the
      // number of files. Cards that cannot be read are not in the list.
      const StoredCardFile f = ReadStoredCards(bytes);
      for (const StoredCard& c : f.cards) {
        const CardView v = ViewOfCard(c, "US");
        std::string tels;
        // A number without a kind gets no trailing blank: "555-0104", but "555-0100 cell". Numbers
        // keep the order they have in the card.
        for (const SyncTel& t : v.tels) tels += (tels.empty() ? "" : ", ") + t.text + (t.kind.empty() ? "" : " " + t.kind);
        out.push_back(v.name + "|" + tels + "|" + v.note);
      }
    }
    return out;
  }
  // Gives the first file, in name order, that holds text, or "" if none does. The search is over
  // raw bytes, so a text may span lines if it contains their CRLF.
  std::string FileWith(const std::string& text) const {
    for (const auto& [name, bytes] : files)
      if (bytes.find(text) != std::string::npos) return name;
    return "";
  }
};

using Lines = std::vector<std::string>;

}  // namespace

// Two entries go out as two cards, and one card with two numbers comes in as two entries of the
// same name. The kind stands before the colon in the notes: "cell: call after 8pm" becomes kind
// cell and note "call after 8pm", while "cell" alone leaves the note empty.
TEST(SyncMerge, FirstSyncBringsBothSidesTogether) {
  World w;
  w.Add(Entry("Ann Lee", "(212) 555-0100", "cell"));
  w.Add(Entry("Bob Kranz", "555-0104", "cell: call after 8pm"));
  w.files["phone.vcf"] = Card3("phone-1", "FN:Zoë Saldaña\r\nTEL;TYPE=CELL:+1 310 555 0147\r\nTEL;TYPE=WORK:310-555-0101\r\n"
                                          "EMAIL:zoe@example.com\r\n");
  const SyncPlan& p = w.Sync();
  // New entries are put behind those already there, so the order is part of what is checked.
  EXPECT_EQ(w.Entries(), (Lines{"Ann Lee|(212) 555-0100|cell", "Bob Kranz|555-0104|cell: call after 8pm",
                                "Zoë Saldaña|+1 310 555 0147|cell", "Zoë Saldaña|310-555-0101|work"}));
  // Cards come in file name order, and the names of new files are chosen by the sync, so the list
  // is sorted before it is compared.
  std::vector<std::string> cards = w.Cards();
  std::sort(cards.begin(), cards.end());
  EXPECT_EQ(cards, (Lines{"Ann Lee|(212) 555-0100 cell|", "Bob Kranz|555-0104 cell|call after 8pm",
                          "Zoë Saldaña|+1 310 555 0147 cell, 310-555-0101 work|"}));
  // These counts must be read before the next Sync, which overwrites the plan p refers to.
  EXPECT_EQ(p.counts.cardsAdded, 2);
  EXPECT_EQ(p.counts.entriesAdded, 2);
  // A second sync has nothing to do.
  const std::map<std::string, std::string> before = w.files;
  const SyncPlan& again = w.Sync();
  EXPECT_TRUE(again.write.empty());
  EXPECT_TRUE(again.remove.empty());
  EXPECT_FALSE(again.phonebookChanged);
  // The files are compared byte for byte, so even a rewrite that means the same would fail here.
  EXPECT_EQ(w.files, before);
}

namespace {

// A phone's contact: six numbers, labels, a photo, mail, address, groups, a long Unicode name.
const std::string kRich = Card3("rich-1",
    "FN:Christopher Alexander Nakamura-Fitzgerald\r\nN:Nakamura-Fitzgerald;Christopher;Alexander;;\r\n"
    "TEL;TYPE=CELL:+1 212 555 0101\r\nTEL;TYPE=HOME:212-555-0102\r\nTEL;TYPE=WORK,VOICE;TYPE=PREF:212-555-0103\r\n"
    "item1.TEL:212-555-0104\r\nitem1.X-ABLabel:Boat\r\nTEL;TYPE=X-Cabin:212-555-0105\r\nTEL;TYPE=FAX:212-555-0106\r\n"
    "EMAIL;TYPE=INTERNET:chris@example.com\r\nADR;TYPE=HOME:;;1 Main St;Springfield;;12345;USA\r\n"
    "CATEGORIES:friends,sailing\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n"
    " /2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQ\r\n"
    "NOTE:met at the regatta\r\nX-PHONETIC-LAST-NAME:Nakamura\r\n");
// The phonebook can hold this name only without its marks, as "Thi Minh Nguyen". That difference
// must not be taken for a change made in the phonebook, or the card would lose its proper
// spelling.
const std::string kUnicode = Card3("nguyen-1", "FN:Thị Minh Nguyễn\r\nN:Nguyễn;Thị Minh;;;\r\nTEL;TYPE=CELL:+84 24 3826 4444\r\n");
// Here the name is in ISO-8859-1 bytes, there is no FN line, and kinds are bare words (TEL;CELL).
// A sync has to change the number inside this form without turning the card into version 3.0.
const std::string kV21 =
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1:M\xFCller;J\xF6rg\r\nTEL;CELL;VOICE:+49 170 1234567\r\n"
    "EMAIL;INTERNET:joerg@example.de\r\nADR;HOME:;;Hauptstr. 1;Berlin;;10115;Germany\r\nUID:v21-1\r\nEND:VCARD\r\n";

// One row of the table that the Rules test runs: a start, a first sync, changes on either side,
// and what the second sync must leave.
struct Case {
  // Shown when a row fails, and also searched by the test: a row whose text contains "one UID" is
  // excused from the check that no UID occurs twice. Keep those words if the text is reworded.
  const char* what;
  std::vector<std::pair<std::string, std::string>> folder;  // the folder before the first sync
  std::vector<PhoneEntry> phonebook;                        // the phonebook before it
  // Runs after the first sync, so the base already exists and what it does counts as a change. An
  // empty function makes the row test the first sync's outcome staying put.
  std::function<void(World&)> change;                       // both sides' changes after it
  // Applies to the second sync only; the first is always a plain kSync, which links both sides.
  SyncMode mode = SyncMode::kSync;
  ConflictWinner winner = ConflictWinner::kPhonebook;
  // In slot order and not sorted, so a row also fixes where new or returning entries are put.
  Lines entries;                      // the phonebook after the second sync
  Lines cards;                        // the folder's cards after it, sorted
  // Each text is looked for with FileWith, so one file holding it is enough.
  std::vector<std::string> kept = {};     // texts each file of the folder must still hold
  std::vector<std::string> reported = {};  // texts the report must hold
  // A row with conflicts is also left out of the check by a third sync.
  int conflicts = 0;
};

// Changes only the first occurrence, and an empty "to" deletes the text. A missing text fails the
// test but returns only from this helper, so the row goes on; a missing file makes at() throw.
void Replace(World& w, const std::string& file, const std::string& from, const std::string& to) {
  std::string& bytes = w.files.at(file);
  const size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  bytes.replace(at, from.size(), to);
}

// Overwrites the entry in its slot and leaves origin alone, so it stays linked to its card.
// Deleting and adding it again would make it a new entry.
void SetEntry(World& w, const std::string& prefix, const PhoneEntry& e) {
  const int slot = w.Find(prefix);
  ASSERT_GT(slot, 0) << prefix;
  w.table.At(slot) = e;
}

void Delete(World& w, const std::string& prefix) {
  const int slot = w.Find(prefix);
  ASSERT_GT(slot, 0) << prefix;
  w.Remove(slot);
}

// What kRich becomes: one entry for each of its six numbers, all with the shortened name and the
// same note. The kind comes from TYPE, from the X-ABLabel of the same item group ("Boat"), or from
// an X- type without its prefix ("Cabin").
const Lines kRichEntries = {
    "Christopher Alexander|+1 212 555 0101|cell: met at the regatta",
    "Christopher Alexander|212-555-0102|home: met at the regatta",
    "Christopher Alexander|212-555-0103|work: met at the regatta",
    "Christopher Alexander|212-555-0104|Boat: met at the regatta",
    "Christopher Alexander|212-555-0105|Cabin: met at the regatta",
    "Christopher Alexander|212-555-0106|fax: met at the regatta"};

std::vector<Case> Cases() {
  return {
      {"a card changed in the folder changes its entry",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL;TYPE=CELL:555-0100\r\n")}}, {},
       [](World& w) { Replace(w, "ann.vcf", "555-0100", "555-0111"); }, SyncMode::kSync, ConflictWinner::kPhonebook,
       {"Ann Lee|555-0111|cell"}, {"Ann Lee|555-0111 cell|"}},
      {"only the number the entry changed is written; every other line of the card stays",
       {{"rich.vcf", kRich}}, {},
       [](World& w) { SetEntry(w, "Christopher Alexander|212-555-0103", Entry("Christopher Alexander", "212-555-0199", "work: met at the regatta")); },
       SyncMode::kSync, ConflictWinner::kPhonebook,
       {kRichEntries[0], kRichEntries[1], "Christopher Alexander|212-555-0199|work: met at the regatta", kRichEntries[3],
        kRichEntries[4], kRichEntries[5]},
       {"Christopher Alexander Nakamura-Fitzgerald|+1 212 555 0101 cell, 212-555-0102 home, 212-555-0199 work, "
        "212-555-0104 Boat, 212-555-0105 Cabin, 212-555-0106 fax|met at the regatta"},
       {"FN:Christopher Alexander Nakamura-Fitzgerald\r\n", "TEL;TYPE=WORK,VOICE;TYPE=PREF:212-555-0199\r\n",
        "item1.X-ABLabel:Boat\r\n", "TEL;TYPE=X-Cabin:212-555-0105\r\n", "EMAIL;TYPE=INTERNET:chris@example.com\r\n",
        "ADR;TYPE=HOME:;;1 Main St;Springfield;;12345;USA\r\n", "CATEGORIES:friends,sailing\r\n",
        "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n /2wBD", "X-PHONETIC-LAST-NAME:Nakamura\r\n"}},
      {"a note edited in the phonebook leaves the card's whole name alone",
       {{"nguyen.vcf", kUnicode}}, {},
       [](World& w) { SetEntry(w, "Thi Minh", Entry("Thi Minh Nguyen", "+84 24 3826 4444", "cell: hanoi office")); },
       SyncMode::kSync, ConflictWinner::kPhonebook, {"Thi Minh Nguyen|+84 24 3826 4444|cell: hanoi office"},
       {"Thị Minh Nguyễn|+84 24 3826 4444 cell|hanoi office"}, {"FN:Thị Minh Nguyễn\r\nN:Nguyễn;Thị Minh;;;\r\n"}},
      {"a kind changed in the notes changes the number's TYPE and drops its label",
       {{"rich.vcf", kRich}}, {},
       [](World& w) { SetEntry(w, "Christopher Alexander|212-555-0104", Entry("Christopher Alexander", "212-555-0104", "cell: met at the regatta")); },
       SyncMode::kSync, ConflictWinner::kPhonebook,
       {kRichEntries[0], kRichEntries[1], kRichEntries[2], "Christopher Alexander|212-555-0104|cell: met at the regatta",
        kRichEntries[4], kRichEntries[5]},
       {"Christopher Alexander Nakamura-Fitzgerald|+1 212 555 0101 cell, 212-555-0102 home, 212-555-0103 work, "
        "212-555-0104 cell, 212-555-0105 Cabin, 212-555-0106 fax|met at the regatta"},
       {"item1.TEL;TYPE=CELL:212-555-0104\r\nTEL;TYPE=X-Cabin"}},
      {"a card deleted in the folder deletes its unchanged entries",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL:555-0100\r\n")}, {"bob.vcf", Card3("bob", "FN:Bob\r\nTEL:555-0104\r\n")}}, {},
       [](World& w) { w.files.erase("ann.vcf"); }, SyncMode::kSync, ConflictWinner::kPhonebook,
       {"Bob|555-0104|"}, {"Bob|555-0104|"}},
      {"an entry deleted in the phonebook takes only its number out of the card",
       {{"rich.vcf", kRich}}, {},
       [](World& w) { Delete(w, "Christopher Alexander|212-555-0104"); }, SyncMode::kSync, ConflictWinner::kPhonebook,
       {kRichEntries[0], kRichEntries[1], kRichEntries[2], kRichEntries[4], kRichEntries[5]},
       {"Christopher Alexander Nakamura-Fitzgerald|+1 212 555 0101 cell, 212-555-0102 home, 212-555-0103 work, "
        "212-555-0105 Cabin, 212-555-0106 fax|met at the regatta"},
       {"PHOTO;ENCODING=b", "TYPE=PREF:212-555-0103\r\nTEL;TYPE=X-Cabin"}},
      {"the card goes with its last entry",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL:555-0100\r\nTEL;TYPE=CELL:555-0101\r\n")}, {"bob.vcf", Card3("bob", "FN:Bob\r\nTEL:555-0104\r\n")}}, {},
       [](World& w) {
         // Each call deletes the first entry that still matches, so two calls take both numbers.
         // Bob's entry keeps the phonebook from being empty, which the sync would refuse.
         Delete(w, "Ann Lee");
         Delete(w, "Ann Lee");
       },
       SyncMode::kSync, ConflictWinner::kPhonebook, {"Bob|555-0104|"}, {"Bob|555-0104|"}},
      {"one number deleted in the phonebook, the other in the folder: the card goes with them",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL;TYPE=CELL:555-0100\r\nTEL:555-0101\r\n")}, {"bob.vcf", Card3("bob", "FN:Bob\r\nTEL:555-0104\r\n")}}, {},
       [](World& w) {
         // Neither side alone empties the card: the phonebook drops 0100 and the folder drops
         // 0101. Only the two deletions together leave it without a number, and then the file has
         // to go.
         Delete(w, "Ann Lee|555-0100");
         Replace(w, "ann.vcf", "TEL:555-0101\r\n", "");
       },
       SyncMode::kSync, ConflictWinner::kPhonebook, {"Bob|555-0104|"}, {"Bob|555-0104|"}},
      {"deleted in the folder but changed in the phonebook: written back, and said",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL;TYPE=CELL:555-0100\r\n")}, {"bob.vcf", Card3("bob", "FN:Bob\r\nTEL:555-0104\r\n")}}, {},
       [](World& w) {
         // An edit outweighs a deletion, so the card is written back under its old file name and
         // UID with the new number. This is reported but does not count as a conflict.
         w.files.erase("ann.vcf");
         SetEntry(w, "Ann Lee", Entry("Ann Lee", "555-0111", "cell"));
       },
       SyncMode::kSync, ConflictWinner::kPhonebook, {"Ann Lee|555-0111|cell", "Bob|555-0104|"},
       {"Ann Lee|555-0111 cell|", "Bob|555-0104|"}, {"UID:ann\r\n"},
       {"deleted in /v but changed in the phonebook; written back as ann.vcf"}},
      {"deleted in the phonebook but changed in the folder: the entry is back, and said",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL;TYPE=CELL:555-0100\r\nTEL:555-0101\r\n")}}, {},
       [](World& w) {
         // The opposite direction: the edit in the folder outweighs the deletion in the phonebook.
         // The entry returns with 555-0122 at the end of the phonebook, while the card keeps its
         // own number order.
         Delete(w, "Ann Lee|555-0100");
         Replace(w, "ann.vcf", "555-0100", "555-0122");
       },
       SyncMode::kSync, ConflictWinner::kPhonebook, {"Ann Lee|555-0101|", "Ann Lee|555-0122|cell"},
       {"Ann Lee|555-0122 cell, 555-0101|"}, {}, {"the number 555-0122 was deleted in the phonebook but changed in /v"}},
      {"changed on both sides: the phonebook wins by default, the card's version is kept",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL;TYPE=CELL:555-0100\r\nEMAIL:ann@example.com\r\n")}}, {},
       [](World& w) {
         // Both sides change the same number, 555-0100, to different values, which is a true
         // conflict. The report names it by the old number, the one value both sides had in
         // common.
         SetEntry(w, "Ann Lee", Entry("Ann Lee", "555-0111", "cell"));
         Replace(w, "ann.vcf", "555-0100", "555-0122");
       },
       SyncMode::kSync, ConflictWinner::kPhonebook, {"Ann Lee|555-0111|cell"}, {"Ann Lee|555-0111 cell|"},
       {"EMAIL:ann@example.com"}, {"changed in the phonebook and in /v (number 555-0100); the phonebook's version is kept"}, 1},
      {"changed on both sides with sync-conflict = folder: the card wins, the phonebook's version is kept",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL;TYPE=CELL:555-0100\r\n")}}, {},
       [](World& w) {
         // The same two edits as in the row before, so only the winner setting accounts for
         // 555-0122 now standing on both sides.
         SetEntry(w, "Ann Lee", Entry("Ann Lee", "555-0111", "cell"));
         Replace(w, "ann.vcf", "555-0100", "555-0122");
       },
       SyncMode::kSync, ConflictWinner::kFolder, {"Ann Lee|555-0122|cell"}, {"Ann Lee|555-0122 cell|"}, {},
       {"the card's version is kept (sync-conflict = folder)"}, 1},
      {"the same change on both sides is no conflict",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL;TYPE=CELL:555-0100\r\n")}}, {},
       [](World& w) {
         // Both sides arrive at the same name, so there is nothing to choose between and the
         // conflict count must stay 0.
         SetEntry(w, "Ann Lee", Entry("Ann Leigh", "555-0100", "cell"));
         Replace(w, "ann.vcf", "FN:Ann Lee", "FN:Ann Leigh");
       },
       SyncMode::kSync, ConflictWinner::kPhonebook, {"Ann Leigh|555-0100|cell"}, {"Ann Leigh|555-0100 cell|"}},
      {"edits on both sides to different fields both go through",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL;TYPE=CELL:555-0100\r\nTEL;TYPE=HOME:555-0101\r\n")}}, {},
       [](World& w) {
         // Each side edits a different number of the same card. The merge works number by number,
         // so neither edit may undo the other although both touch one contact.
         SetEntry(w, "Ann Lee|555-0101", Entry("Ann Lee", "555-0199", "home"));
         Replace(w, "ann.vcf", "555-0100", "555-0122");
       },
       SyncMode::kSync, ConflictWinner::kPhonebook, {"Ann Lee|555-0122|cell", "Ann Lee|555-0199|home"},
       {"Ann Lee|555-0122 cell, 555-0199 home|"}},
      {"a new entry with a card's name becomes a new number of that card",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL;TYPE=CELL:555-0100\r\nEMAIL:ann@example.com\r\n")}}, {},
       [](World& w) { w.Add(Entry("Ann Lee", "555-0177", "work")); }, SyncMode::kSync, ConflictWinner::kPhonebook,
       {"Ann Lee|555-0100|cell", "Ann Lee|555-0177|work"}, {"Ann Lee|555-0100 cell, 555-0177 work|"}, {"EMAIL:ann@example.com"}},
      {"new entries of one name leave as one card, each number with its kind",
       {}, {Entry("Dee Ray", "555-0100", "cell: night shift"), Entry("Dee Ray", "555-0101", "home")},
       [](World&) {}, SyncMode::kSync, ConflictWinner::kPhonebook,
       {"Dee Ray|555-0100|cell: night shift", "Dee Ray|555-0101|home: night shift"},
       {"Dee Ray|555-0100 cell, 555-0101 home|night shift"}},
      {"a new card's number already in the phonebook under its name is linked, not added twice",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL;TYPE=CELL:(212) 555-0100\r\n")},
        {"other.vcf", Card3("other", "FN:Somebody Else\r\nTEL:212.555.0104\r\n")}},
       {Entry("Ann Lee", "212-555-0100", "cell"), Entry("Bob Kranz", "212-555-0104", "")},
       [](World&) {}, SyncMode::kSync, ConflictWinner::kPhonebook,
       {"Ann Lee|(212) 555-0100|cell", "Bob Kranz|212-555-0104|", "Somebody Else|212.555.0104|"},
       {"Ann Lee|(212) 555-0100 cell|", "Bob Kranz|212-555-0104|", "Somebody Else|212.555.0104|"}},
      {"a file of several cards: each is a contact, and a change rewrites only its own card",
       {{"all.vcf", Card3("a", "FN:Ann Lee\r\nTEL:555-0100\r\n") + Card3("b", "FN:Bob Kranz\r\nTEL:555-0104\r\n") +
                        Card3("c", "FN:Cy Young\r\nTEL:555-0105\r\n")}},
       {},
       [](World& w) { SetEntry(w, "Bob Kranz", Entry("Bob Kranz", "555-0144", "")); }, SyncMode::kSync,
       ConflictWinner::kPhonebook, {"Ann Lee|555-0100|", "Bob Kranz|555-0144|", "Cy Young|555-0105|"},
       {"Ann Lee|555-0100|", "Bob Kranz|555-0144|", "Cy Young|555-0105|"},
       {"UID:a\r\nFN:Ann Lee\r\nTEL:555-0100\r\n", "UID:c\r\nFN:Cy Young\r\nTEL:555-0105\r\n"}},
      {"a vCard 2.1 card stays 2.1 with its mail and address",
       {{"joerg.vcf", kV21}}, {},
       [](World& w) { SetEntry(w, "J\u00f6rg", Entry("J\u00f6rg M\u00fcller", "+49 170 7654321", "cell")); },
       SyncMode::kSync, ConflictWinner::kPhonebook, {"Jörg Müller|+49 170 7654321|cell"}, {"Jörg Müller|+49 170 7654321 cell|"},
       {"VERSION:2.1\r\n", "TEL;CELL;VOICE:+49 170 7654321\r\n", "EMAIL;INTERNET:joerg@example.de\r\n", "ADR;HOME:;;Hauptstr. 1"}},
      {"an export writes the phonebook's changes but deletes nothing and takes nothing in",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL:555-0100\r\n")}, {"bob.vcf", Card3("bob", "FN:Bob\r\nTEL:555-0104\r\n")}},
       {},
       [](World& w) {
         // Bob's deletion must not reach the folder, and Dan's new card must not reach the
         // phonebook. Only the changed number and the new entry go out, which leaves four cards
         // but two entries.
         Delete(w, "Bob");
         SetEntry(w, "Ann Lee", Entry("Ann Lee", "555-0111", ""));
         w.Add(Entry("Cy Young", "555-0105", ""));
         w.files["dan.vcf"] = Card3("dan", "FN:Dan\r\nTEL:555-0106\r\n");
       },
       SyncMode::kExport, ConflictWinner::kPhonebook, {"Ann Lee|555-0111|", "Cy Young|555-0105|"},
       {"Ann Lee|555-0111|", "Bob|555-0104|", "Cy Young|555-0105|", "Dan|555-0106|"}},
      {"an import takes the folder's new, changed and deleted cards and writes no card",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL:555-0100\r\n")}, {"bob.vcf", Card3("bob", "FN:Bob\r\nTEL:555-0104\r\n")}},
       {},
       [](World& w) {
         // The mirror of the export: the folder's deletion, change and new card all come in, while
         // the entry added here stays in the phonebook without getting a card. Dan is put behind
         // it.
         w.files.erase("bob.vcf");
         Replace(w, "ann.vcf", "555-0100", "555-0111");
         w.files["dan.vcf"] = Card3("dan", "FN:Dan\r\nTEL:555-0106\r\n");
         w.Add(Entry("Cy Young", "555-0105", ""));
       },
       SyncMode::kImport, ConflictWinner::kPhonebook, {"Ann Lee|555-0111|", "Cy Young|555-0105|", "Dan|555-0106|"},
       {"Ann Lee|555-0111|", "Dan|555-0106|"}},
      {"two cards with one UID are left as they are and said",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL:555-0100\r\n")}}, {},
       [](World& w) {
         // The copy carries the UID of a card that is already linked, so it is unclear which one
         // the entry belongs to. The edit below therefore stays in the phonebook, the card keeps
         // 555-0100, and the copy's number is not taken in.
         w.files["copy.vcf"] = Card3("ann", "FN:Ann Copy\r\nTEL:555-0199\r\n");
         SetEntry(w, "Ann Lee", Entry("Ann Lee", "555-0111", ""));
       },
       SyncMode::kSync, ConflictWinner::kPhonebook, {"Ann Lee|555-0111|"}, {"Ann Copy|555-0199|", "Ann Lee|555-0100|"}, {},
       {"2 cards have the UID ann (ann.vcf, copy.vcf); they are left as they are"}},
      {"a card that cannot be read is said with its file and left, and its entries stay",
       {{"ann.vcf", Card3("ann", "FN:Ann Lee\r\nTEL:555-0100\r\n")}}, {},
       [](World& w) { w.files["ann.vcf"] = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN;BROKEN\r\nEND:VCARD\r\n"; },
       SyncMode::kSync, ConflictWinner::kPhonebook, {"Ann Lee|555-0100|"}, {}, {"FN;BROKEN"},
       {"/v/ann.vcf:3: no ':' in the line; the card is left as it is, and skipped"}},
  };
}

}  // namespace

// Runs every row in a fresh World, so no row depends on another. A refused sync ends the whole
// test, since ASSERT leaves the function and not just the row.
TEST(SyncMerge, Rules) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    World w;
    // Set before the first sync, but it matters only once both sides have changed since a common
    // base.
    w.winner = c.winner;
    for (const auto& [name, bytes] : c.folder) w.files[name] = bytes;
    for (const PhoneEntry& e : c.phonebook) w.Add(e);
    ASSERT_FALSE(w.Sync().refused);
    c.change(w);
    // p refers to the plan inside w, so all checks on it must stand before the third sync below.
    const SyncPlan& p = w.Sync(c.mode);
    ASSERT_FALSE(p.refused) << p.refusal;
    EXPECT_EQ(w.Entries(), c.entries);
    Lines cards = w.Cards();
    std::sort(cards.begin(), cards.end());
    // The row with the unreadable card expects an empty list here; that its bytes are still in the
    // folder is checked through kept.
    EXPECT_EQ(cards, c.cards);
    for (const std::string& text : c.kept) EXPECT_NE(w.FileWith(text), "") << "no file holds: " << text;
    std::string report;
    // The lines are joined so that a wanted text may be in any of them.
    for (const std::string& line : p.report) report += line + "\n";
    for (const std::string& text : c.reported) EXPECT_NE(report.find(text), std::string::npos) << report;
    EXPECT_EQ(p.counts.conflicts, c.conflicts) << report;
    EXPECT_EQ(static_cast<int>(p.conflicts.size()), c.conflicts);
    // No UID twice in the folder; and a third sync has nothing left to do.
    std::map<std::string, int> uids;
    for (const auto& [name, bytes] : w.files)
      for (const StoredCard& card : ReadStoredCards(bytes).cards) ++uids[ViewOfCard(card, "US").uid];
    if (std::string(c.what).find("one UID") == std::string::npos) {
      for (const auto& [uid, n] : uids) EXPECT_EQ(n, 1) << uid;
    }
    // Export and import leave differences standing on purpose, such as a new card not taken in,
    // and a plain sync would go on to settle them. So only plain rows without conflicts must come
    // to rest.
    if (c.mode == SyncMode::kSync && c.conflicts == 0) {
      const SyncPlan& third = w.Sync();
      // The message is built only when the check fails, so front() is not called on an empty list.
      EXPECT_TRUE(third.write.empty()) << third.write.front().name << "\n" << third.write.front().bytes;
      EXPECT_TRUE(third.remove.empty());
      EXPECT_FALSE(third.phonebookChanged);
    }
  }
}

// All but one slot are filled, and a card with two numbers arrives: 555-0100 takes the last slot
// and 555-0101 has to wait.
TEST(SyncMerge, CardsWithoutRoomWaitAndComeInWhenThereIsRoom) {
  World w;
  for (int i = 0; i < kMaxEntries - 1; ++i) w.Add(Entry("Person " + std::to_string(i), "555-" + std::to_string(1000 + i), ""));
  w.files["a.vcf"] = Card3("a", "FN:Ann Lee\r\nTEL:555-0100\r\nTEL:555-0101\r\n");
  const SyncPlan& first = w.Sync();
  EXPECT_EQ(w.table.Count(), kMaxEntries);
  EXPECT_EQ(first.counts.waiting, 1);
  // Must be an ASSERT, because back() on an empty report is undefined.
  ASSERT_FALSE(first.report.empty());
  EXPECT_NE(first.report.back().find("\"Ann Lee\" (a.vcf): no room in the phonebook for 1 of its 2 numbers"), std::string::npos)
      << first.report.back();
  // Said again at the next sync; the card is never deleted for it.
  const SyncPlan& second = w.Sync();
  // The waiting number has no entry, yet it must not be read as one deleted in the phonebook. It
  // is counted again and the card stays.
  EXPECT_EQ(second.counts.waiting, 1);
  EXPECT_TRUE(second.remove.empty());
  EXPECT_EQ(w.files.count("a.vcf"), 1u);
  // Deleting the one entry it has does not delete the card while a number waits.
  w.Remove(w.Find("Ann Lee"));
  // With this second removal two slots are free. The bar ends the name, so "Person 50" cannot be
  // meant.
  w.Remove(w.Find("Person 5|"));
  w.Sync();
  EXPECT_EQ(w.files.count("a.vcf"), 1u);
  // The waiting number now has an entry, and 555-0100 stays deleted instead of coming back from
  // the card.
  EXPECT_NE(w.Find("Ann Lee|555-0101"), 0);
  EXPECT_EQ(w.Find("Ann Lee|555-0100"), 0);
  EXPECT_EQ(w.Cards().size() >= 1, true);
}

TEST(SyncMerge, AFolderOrPhonebookSuddenlyEmptyIsRefusedUnlessForced) {
  World w;
  w.files["a.vcf"] = Card3("a", "FN:Ann Lee\r\nTEL:555-0100\r\n");
  w.Add(Entry("Bob", "555-0104", ""));
  w.Sync();
  // After the first sync w holds two files and two entries. Both halves of the test start from
  // this same state, each with its own copy.
  World gone = w;
  gone.files.clear();
  const SyncPlan& refused = gone.Sync();
  EXPECT_TRUE(refused.refused);
  EXPECT_NE(refused.refusal.find("--force"), std::string::npos);
  // The refused run must leave both entries. They go only with the forced one, which takes the
  // empty folder as a real deletion of all cards.
  EXPECT_EQ(gone.table.Count(), 2);
  gone.Sync(SyncMode::kSync, true);
  EXPECT_EQ(gone.table.Count(), 0);

  World empty = w;
  // The higher slot goes first, because removing slot 1 would move the other entry down into it.
  empty.Remove(2);
  empty.Remove(1);
  EXPECT_TRUE(empty.Sync().refused);
  EXPECT_EQ(empty.files.size(), 2u);
  empty.Sync(SyncMode::kSync, true);
  EXPECT_TRUE(empty.files.empty());
}

// Without recorded links, entries are recognised by name and by the digits of the number: (212)
// 555-0100 and 212.555.0100 both give 2125550100.
TEST(SyncMerge, APhonelisWrittenByAnotherProgramIsMatchedByNameAndDigits) {
  World w;
  w.files["a.vcf"] = Card3("a", "FN:Ann Lee\r\nTEL;TYPE=CELL:(212) 555-0100\r\nEMAIL:ann@example.com\r\n");
  w.files["b.vcf"] = Card3("b", "FN:Bob Kranz\r\nTEL:555-0104\r\n");
  w.Sync();
  // Sorted and edited by hand: Bob first, Ann's notes changed, the number written another way.
  w.otherProgram = true;
  DirectoryTable t;
  t.At(1) = Entry("Bob Kranz", "555-0104", "");
  t.At(2) = Entry("Ann Lee", "212.555.0100", "cell: new note");
  t.SetCount(2);
  // The table is replaced whole and origin is left stale, which does no harm because Sync does not
  // use it while otherProgram is set.
  w.table = t;
  const SyncPlan& p = w.Sync();
  // An entry that was not recognised would show here as one card deleted and another added, and
  // the mail address of the old card would be lost.
  EXPECT_EQ(p.counts.cardsAdded, 0);
  EXPECT_EQ(p.counts.cardsDeleted, 0);
  Lines cards = w.Cards();
  // Not sorted first: a.vcf comes before b.vcf, and both files keep their names.
  EXPECT_EQ(cards, (Lines{"Ann Lee|212.555.0100 cell|new note", "Bob Kranz|555-0104|"}));
  EXPECT_NE(w.files["a.vcf"].find("EMAIL:ann@example.com"), std::string::npos);
}

TEST(SyncMerge, ARunCutShortIsFinishedByTheNextWithoutADuplicate) {
  // Each cut: the folder written, then phonelis, then the state; a kill can stop after either.
  for (const int cut : {1, 2}) {
    SCOPED_TRACE(cut);
    World w;
    w.files["a.vcf"] = Card3("a", "FN:Ann Lee\r\nTEL;TYPE=CELL:555-0100\r\nTEL;TYPE=HOME:555-0101\r\n");
    w.Add(Entry("Bob", "555-0104", ""));
    w.Sync();
    // Changes on both sides.
    Replace(w, "a.vcf", "555-0101", "555-0122");
    // Together with the lines around it this gives each side one changed item and one new one, so
    // every kind of work is pending when the run is cut.
    w.files["c.vcf"] = Card3("c", "FN:Cy Young\r\nTEL:555-0105\r\n");
    w.Add(Entry("Dee Ray", "555-0106", "cell"));
    w.table.At(w.Find("Bob")) = Entry("Bob", "555-0144", "");
    // Copied after the changes but before the sync, so it still has the old state. The full run on
    // w then supplies both the plan to apply in part and the result to compare with.
    World cutShort = w;
    const SyncPlan& p = w.Sync();
    for (const SyncFile& f : p.write) cutShort.files[f.name] = f.bytes;
    for (const std::string& f : p.remove) cutShort.files.erase(f);
    // Cut 1 leaves the old phonebook beside the new folder; cut 2 has both new, with only the
    // state behind.
    if (cut == 2 && p.phonebookChanged) {
      cutShort.table = p.table;
      cutShort.otherProgram = true;  // phonelis saved, the state not: its slots are stale
    }
    // The finishing run meets cards and entries it wrote itself but has no record of. It has to
    // link them to each other instead of adding them again.
    cutShort.Sync();
    cutShort.otherProgram = false;
    Lines a = cutShort.Entries(), b = w.Entries();
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // Compared sorted, because the finishing run may take entries in by another order than the
    // uninterrupted one.
    EXPECT_EQ(a, b);
    Lines ca = cutShort.Cards(), cb = w.Cards();
    std::sort(ca.begin(), ca.end());
    std::sort(cb.begin(), cb.end());
    EXPECT_EQ(ca, cb);
    // Catches a card written a second time under another file name, or a file left behind without
    // a readable card.
    EXPECT_EQ(cutShort.files.size(), w.files.size());
  }
}
