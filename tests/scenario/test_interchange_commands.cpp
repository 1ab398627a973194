// The interchange commands run on a data directory, as `dlv13 --export ...` runs them.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "interchange/commands.h"
#include "interchange/formats.h"
#include "platform/data_dir_lock.h"
#include "support/run_command.h"
#include "support/scenario.h"

namespace fs = std::filesystem;

namespace {

// The names, numbers and notes hold what an exchange format could damage: commas, quotes, a
// semicolon, an entry without a number and one without a name. Bytes such as \x82 (é), \x81 (ü)
// and \xA4 (ñ) are code page 437, as phonelis stores them. "Pe\xA4" is split from "a; Ltd" because
// the hex escape would otherwise take the 'a' in. Tests pick entries by index, so the order
// matters.
const std::vector<std::string> kBook = {
    Entry("Ann Lee", "(212) 555-0100", "cell"),
    Entry("Jos\x82 M\x81ller", "+44 20 7946 0958", "cousin, \"Pepe\""),
    Entry("Smith, Bob", "X9,555-1212", "dial without the prefix"),
    Entry("Pe\xA4" "a; Ltd", "1-800-555-0199 x12", "work fax"),
    Entry("No Number"),
    Entry("", "555-0142", "who is this?"),
};

// Keyed by file name, so two snapshots compare equal whatever order the directory is listed in; a
// renamed, added or rewritten file makes them differ.
std::map<std::string, std::string> FolderBytes(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadFileBytes(e.path().string());
  return files;
}

}  // namespace

// A person's numbers side by side leave a vCard file as one card, each with its kind, so that a
// phone shows one contact; what could not come back the same stays a card of its own.
TEST(InterchangeCommands, AVcardFileHasOneCardForNeighboursOfOneNameWithTheirKinds) {
  TempDir dir;
  fs::create_directory("home");
  // Six cards come of these nine entries: the first three numbers share one, 0104 has its own,
  // Bob's two share one, and 0105, the entry without a number and 0106 stand alone.
  const std::vector<std::string> book = {
      Entry("Ann Smith", "212-555-0101", "cell: call after 8pm"),
      Entry("Ann Smith", "212-555-0102", "work: call after 8pm"),
      Entry("Ann Smith", "212-555-0103", "call after 8pm"),
      Entry("Ann Smith", "212-555-0104", "home: another note"),  // another note: a card of its own
      Entry("Bob Jones", "555-0199", "cell"),
      Entry("Bob Jones", "555-0198", "work fax"),
      Entry("Ann Smith", "212-555-0105", "cell: call after 8pm"),  // not a neighbour
      Entry("Ann Smith"),                                          // no number
      Entry("Ann Smith", "212-555-0106", "cell"),
  };
  WriteFileBytes("home/phonelis", PhonelisBytes(book));
  for (const std::string format : {"vcard", "vcard3"}) {
    const std::string file = format + ".vcf";
    ASSERT_EQ(Dlv({"--dir", "home", "--export", format, file}).status, 0);
    const std::string cards = ReadFileBytes(file);
    size_t count = 0;
    // The search goes on from at + 1, as starting at the match itself would find the same card for
    // ever.
    for (size_t at = cards.find("BEGIN:VCARD"); at != std::string::npos; at = cards.find("BEGIN:VCARD", at + 1)) ++count;
    EXPECT_EQ(count, 6u) << format << "\n" << cards;
    // Cut at the first END:VCARD, so that the checks below speak of the first card and cannot be
    // met by a later one.
    const std::string first = cards.substr(0, cards.find("END:VCARD"));
    const bool v3 = format == "vcard3";
    // The two versions write the kind differently: vCard 3.0 in capitals directly before the
    // number, the other in lower case with more of the property after it.
    EXPECT_NE(first.find(v3 ? "TEL;TYPE=CELL:212-555-0101" : ";TYPE=cell;"), std::string::npos) << first;
    EXPECT_NE(first.find("212-555-0103"), std::string::npos) << first;
    // The note stands once for the three numbers, without the "cell:" or "work:" before it, since
    // the kind has moved to each TEL.
    EXPECT_NE(first.find("\r\nNOTE:call after 8pm\r\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("0104"), std::string::npos) << first;
    // Read back, the same entries in the same order.
    const std::string fresh = "fresh-" + format;
    fs::create_directory(fresh);
    const Outcome imported = Dlv({"--dir", fresh, "--import", file});
    EXPECT_EQ(imported.err, "dlv13: 9 entries added\n") << format;
    // Equal bytes mean that the import put each kind back before the shared note ("cell: call
    // after 8pm"), and gave none to 0103, which had none.
    EXPECT_EQ(ReadFileBytes(fresh + "/phonelis"), PhonelisBytes(book)) << format;
  }
}

TEST(InterchangeCommands, EveryFormatRoundTripsThePhonebook) {
  TempDir dir;
  fs::create_directory("home");
  WriteFileBytes("home/phonelis", PhonelisBytes(kBook));
  // kBook by name, the empty name first: "", Ann Lee, José, No Number, Peña, Smith. It must be
  // kept in step with kBook's indices.
  const std::vector<std::string> sorted = {kBook[5], kBook[0], kBook[1], kBook[4], kBook[3], kBook[2]};
  // Every format the table can export, second names too: one added to the table is tried here.
  for (const InterchangeFormat& f : InterchangeFormats()) {
    if (!f.CanExport()) continue;
    const std::string format(f.name);
    const std::string file = f.folder ? "out-" + format : "out." + format;
    const Outcome exported = Dlv({"--dir", "home", "--export", format, file});
    ASSERT_EQ(exported.status, 0) << format << exported.err;
    const std::string fresh = "fresh-" + format;
    fs::create_directory(fresh);
    // No --format is given, so the import has to find out by itself what each export wrote.
    const Outcome imported = Dlv({"--dir", fresh, "--import", file});
    ASSERT_EQ(imported.status, 0) << format << imported.err;
    // Nothing cut, nothing changed.
    EXPECT_EQ(imported.err, f.folder ? "dlv13: " + file + ": phonelis: 6 added, 0 changed, 0 deleted\n"
                                     : "dlv13: 6 entries added\n") << format;
    // A folder has no order: its cards come in by name. abook has one fax field for every kind of fax.
    std::vector<std::string> expected = f.folder ? sorted : kBook;
    // Entry 3 is the "work fax", which comes back from abook as plain "fax"; the other five must
    // still be unchanged.
    if (format == "abook") expected[3] = Entry("Pe\xA4" "a; Ltd", "1-800-555-0199 x12", "fax");
    EXPECT_EQ(ReadFileBytes(fresh + "/phonelis"), PhonelisBytes(expected)) << format;
    // The same file into the same directory, now holding all six entries: a second import must
    // recognise its own work, the entry without a number included.
    const Outcome again = Dlv({"--dir", fresh, "--import", file});
    if (f.folder) {
      EXPECT_EQ(again.err, "dlv13: " + file + ": phonelis: 0 added, 0 changed, 0 deleted\n") << format;
    } else {
      // Again: nothing added, and each number skipped is named.
      EXPECT_TRUE(again.err.ends_with("\ndlv13: 0 entries added, 6 already present\n")) << format << again.err;
      // Seven lines: one for each of the six entries skipped, and the total.
      EXPECT_EQ(std::count(again.err.begin(), again.err.end(), '\n'), 7) << again.err;
      EXPECT_NE(again.err.find(": \"Ann Lee\" (212) 555-0100 already present\n"), std::string::npos) << again.err;
      EXPECT_NE(again.err.find(": \"No Number\" (no number) already present\n"), std::string::npos) << again.err;
    }
  }
  // To standard output, the same bytes as to a file.
  EXPECT_EQ(Dlv({"--dir", "home", "--export", "csv"}).out, ReadFileBytes("out.csv"));
  // 19 bytes are the 17 characters of the header and its CR LF.
  EXPECT_EQ(ReadFileBytes("out.csv").substr(0, 19), "name,number,notes\r\n");
  // The export turns code page 437 into UTF-8. The notes are quoted for their comma, and each
  // quote inside is doubled; the name and number need no quotes.
  EXPECT_NE(ReadFileBytes("out.csv").find("Jos\u00E9 M\u00FCller,+44 20 7946 0958,\"cousin, \"\"Pepe\"\"\"\r\n"),
            std::string::npos);
}

TEST(InterchangeCommands, VdirIsStableAndFollowsChanges) {
  TempDir dir;
  WriteFileBytes("phonelis", PhonelisBytes(kBook));
  ASSERT_EQ(Dlv({"--export", "vdir", "cards"}).status, 0);
  // Six cards for six entries, since no two neighbours share a name. This snapshot is what the
  // later steps are measured against.
  const auto first = FolderBytes("cards");
  EXPECT_EQ(first.size(), 6u);
  Outcome second = Dlv({"--export", "vdir", "cards"});
  EXPECT_EQ(second.err, "dlv13: cards: cards: 0 added, 0 changed, 0 removed\n");
  // Import of the same folder adds nothing, and the next export changes no file.
  EXPECT_EQ(Dlv({"--import", "cards"}).err, "dlv13: cards: phonelis: 0 added, 0 changed, 0 deleted\n");
  ASSERT_EQ(Dlv({"--export", "vdir", "cards"}).status, 0);
  EXPECT_EQ(FolderBytes("cards"), first);

  // phonelis rewritten by another program: Ann's number changed, José deleted.
  std::vector<std::string> changed = kBook;
  // Index 0 is changed before index 1, José, is erased; what follows him moves up by one.
  changed[0] = Entry("Ann Lee", "(212) 555-0111", "cell");
  changed.erase(changed.begin() + 1);
  WriteFileBytes("phonelis", PhonelisBytes(changed));
  second = Dlv({"--export", "vdir", "cards"});
  // An export deletes no card: José's waits for a sync.
  EXPECT_EQ(second.err, "dlv13: cards: cards: 0 added, 1 changed, 0 removed\n");
  const auto after = FolderBytes("cards");
  EXPECT_EQ(after.size(), 6u);
  // With the size still 6, finding each name in the first snapshot proves that the set of files is
  // the same. The ASSERT also has to come before first.at(), which throws on a name it lacks.
  for (const auto& [name, bytes] : after) {
    ASSERT_TRUE(first.count(name)) << name;  // the changed card kept its file
    if (bytes != first.at(name)) {
      // The card holds the number in international form: (212) 555-0111 becomes +12125550111.
      EXPECT_NE(bytes.find("tel:+12125550111"), std::string::npos);
    }
  }
  // The sync carries the deletion over to the folder: José's card goes, and he does not come back
  // into phonelis from it.
  const Outcome synced = Dlv({"--sync", "cards"});
  EXPECT_EQ(synced.err, "dlv13: cards: cards: 0 added, 0 changed, 1 removed; phonelis: 0 added, 0 changed, 0 deleted\n");
  EXPECT_EQ(FolderBytes("cards").size(), 5u);
}

TEST(InterchangeCommands, BadInputChangesNothingAndNamesFileAndLine) {
  TempDir dir;
  const std::string before = PhonelisBytes(kBook);
  WriteFileBytes("phonelis", before);
  WriteFileBytes("bad.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ok\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Cut\r\n");
  WriteFileBytes("bad.csv", "name,phone\nA,1\nB,\"2\n");
  WriteFileBytes("binary.vcf", std::string("BEGIN:VCARD\nFN:\0\x01\x02", 17));
  fs::create_directory("vdir");
  WriteFileBytes("vdir/a.vcf", "BEGIN:VCARD\nFN:A\nTEL:1\nEND:VCARD\n");
  WriteFileBytes("vdir/b.vcf", "BEGIN:VCARD\nFN:B\nno colon\nEND:VCARD\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--import", "bad.vcf"}, "dlv13: bad.vcf:5: the card is not ended (no END:VCARD); nothing imported"},
      {{"--import", "bad.csv"}, "dlv13: bad.csv:3: a quoted field is not closed; nothing imported"},
      {{"--import", "binary.vcf"}, "dlv13: binary.vcf:2: a binary file, not text; nothing imported"},
      {{"--import", "missing.vcf"}, "dlv13: cannot read missing.vcf: No such file or directory"},
      {{"--import", "bad.csv", "--format", "vdir"}, "dlv13: cannot read the folder bad.csv: Not a directory"},
  };
  for (const Case& c : cases) {
    const Outcome r = Dlv(c.args);
    EXPECT_EQ(r.status, kExitFailed) << c.args[1];
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err;
    // One line of error for each failure, so a message must not be followed by a second one or by
    // a summary.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(ReadFileBytes("phonelis"), before);
  }
  // A save leaves the previous phonelis as phonelis~, so its absence shows that none of the failed
  // imports saved anything.
  EXPECT_FALSE(FileExists("phonelis~"));
  // A card of a folder that cannot be read is said with its file and line, and skipped; the
  // others come in, and it is left as it is.
  const Outcome skipped = Dlv({"--import", "vdir"});
  EXPECT_EQ(skipped.status, 0);
  EXPECT_EQ(skipped.err, "dlv13: vdir/b.vcf:3: no ':' in the line; the card is left as it is, and skipped\n"
                         "dlv13: vdir: phonelis: 1 added, 0 changed, 0 deleted; 1 skipped\n");
  EXPECT_EQ(ReadFileBytes("vdir/b.vcf"), "BEGIN:VCARD\nFN:B\nno colon\nEND:VCARD\n");
  // A damaged phonelis is neither exported nor imported into.
  WriteFileBytes("phonelis", "5\r\n" + Entry("Only one") + "\r\n");
  EXPECT_EQ(Dlv({"--import", "vdir/a.vcf"}).status, kExitFailed);
  const Outcome damaged = Dlv({"--export", "vdir", "out"});
  EXPECT_EQ(damaged.status, kExitFailed);
  EXPECT_NE(damaged.err.find("phonelis is damaged"), std::string::npos) << damaged.err;
}

TEST(InterchangeCommands, ImportReportsLossesKeepsTheLimitAndTheOldFile) {
  TempDir dir;
  std::vector<std::string> book;
  // 998 entries leave room for two of the 1000. Person 3 gets the number 5550003, which the second
  // card writes as "555 0003".
  for (int i = 0; i < 998; ++i) book.push_back(Entry("Person " + std::to_string(i), std::to_string(5550000 + i)));
  WriteFileBytes("phonelis", PhonelisBytes(book));
  WriteFileBytes("in.vcf",
                 "BEGIN:VCARD\nVERSION:3.0\nFN:\u0141ukasz Wojciechowski-Nowak\nTEL;TYPE=CELL:555-1\nTEL;TYPE=HOME:555-2\n"
                 "TEL;TYPE=WORK:555-3\nNOTE:\u041f\u0440\u0438\u0432\u0435\u0442\nEND:VCARD\n"
                 "BEGIN:VCARD\nVERSION:3.0\nFN:Person 3\nTEL:555 0003\nEND:VCARD\n");
  const Outcome r = Dlv({"--import", "in.vcf"});
  // The status tells of the entry left out although two others were added and saved.
  EXPECT_EQ(r.status, kExitNoRoom);
  EXPECT_EQ(r.err,
            "dlv13: in.vcf:1: \"\u0141ukasz Wojciechowski-Nowak\": name written as \"Lukasz Wojciechowski-Nowak\"\n"
            "dlv13: in.vcf:1: \"\u0141ukasz Wojciechowski-Nowak\": name cut to 21 characters: \"Lukasz Wojciechowski-\"\n"
            "dlv13: in.vcf:1: \"\u0141ukasz Wojciechowski-Nowak\": notes has characters code page 437 cannot show "
            "(\u041f\u0440\u0438\u0432\u0435\u0442), stored as '?'\n"
            "dlv13: no room for \"Lukasz Wojciechowski-\" 555-3 (the phonebook holds 1000 entries)\n"
            "dlv13: in.vcf:9: \"Person 3\" 555 0003 already present\n"
            "dlv13: 2 entries added, 1 already present, 1 without room\n");
  const std::string saved = ReadFileBytes("phonelis");
  EXPECT_EQ(saved.substr(0, 6), "1000\r\n");
  // Ł becomes L, the name ends after 21 characters, and the six Cyrillic letters of the note
  // become six question marks behind the kind.
  EXPECT_NE(saved.find(Entry("Lukasz Wojciechowski-", "555-2", "home: ??????")), std::string::npos);
  EXPECT_EQ(ReadFileBytes("phonelis~"), PhonelisBytes(book));
}

TEST(InterchangeCommands, QueryLookupAndList) {
  TempDir dir;
  WriteFileBytes("phonelis", PhonelisBytes(kBook));
  // The capital Ü has to find the small ü, which phonelis holds as the byte \x81: case is ignored
  // beyond ASCII too.
  Outcome q = Dlv({"--query", "M\u00dcL"});
  EXPECT_EQ(q.status, 0);
  EXPECT_EQ(q.out, "dlv13: 1 entry matches \"M\u00dcL\"\n+44 20 7946 0958\tJos\u00e9 M\u00fcller\tcousin, \"Pepe\"\n");
  q = Dlv({"--query", "nobody"});
  EXPECT_EQ(q.status, kExitNoMatch);
  EXPECT_EQ(q.out, "dlv13: no entry matches \"nobody\"\n");
  // The country code and the punctuation do not count: +1 212.555.0100 finds (212) 555-0100, which
  // is printed as stored.
  const Outcome l = Dlv({"--lookup", "+1 212.555.0100"});
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.out, "(212) 555-0100\tAnn Lee\tcell\n");
  EXPECT_EQ(Dlv({"--lookup", "212-555-0101"}).status, kExitNoMatch);
  const Outcome list = Dlv({"--list"});
  EXPECT_EQ(list.status, 0);
  // Each column is as wide as its longest value and two spaces. "José Müller" has 11 characters,
  // so the number starts after 13; counted in UTF-8 bytes it would be 15.
  EXPECT_EQ(list.out.substr(0, list.out.find('\n')), "Ann Lee      (212) 555-0100      cell");
}

TEST(InterchangeCommands, OneProgramAtATimeAndClearUsage) {
  TempDir dir;
  WriteFileBytes("phonelis", PhonelisBytes(kBook));
  WriteFileBytes("in.csv", "name,phone\nNew,555\n");
  DataDirLock interactive;
  std::string error;
  // The lock is held by this test's own process, and the commands must still be refused; the
  // message below names this process as the holder.
  ASSERT_TRUE(interactive.Acquire(".", error));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--import", "in.csv"}, std::vector<std::string>{"--export", "csv", "x.csv"}}) {
    const Outcome r = Dlv(args);
    EXPECT_EQ(r.status, kExitDirInUse);
    EXPECT_EQ(r.err, "dlv13: the data directory " + dir.path() + " is in use by dolvane_tests (process " +
                         std::to_string(getpid()) + "); try again when it has ended\n");
  }
  // The refusal comes before the output file is created.
  EXPECT_FALSE(FileExists("x.csv"));
  EXPECT_EQ(Dlv({"--query", "Ann"}).status, 0);  // reading needs no lock: saves replace the file whole
  interactive.Release();
  EXPECT_EQ(Dlv({"--import", "in.csv"}).status, 0);

  // Only the first line of each message is compared, so more help may follow it. The import list
  // has no vcard3: that name is for export alone.
  struct Case {
    std::vector<std::string> args;
    std::string first;
  } usage[] = {
      {{"--export"}, "dlv13: --export needs a format: vcard, vcard3, csv, abook or vdir"},
      {{"--export", "pdf"}, "dlv13: unknown export format 'pdf' (vcard, vcard3, csv, abook, vdir)"},
      {{"--export", "vdir"}, "dlv13: --export vdir needs the folder to write"},
      {{"--import", "a", "--format", "xls"}, "dlv13: unknown import format 'xls' (vcard, csv, abook, vdir)"},
      {{"--list", "--query", "x"}, "dlv13: one command at a time: --list and --query"},
      {{"--list", "--bogus"}, "dlv13: unknown option '--bogus'"},
      {{"--query"}, "dlv13: --query needs a text"},
  };
  for (const Case& c : usage) {
    const Outcome r = Dlv(c.args);
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first);
  }
  // The command is found behind another option and its value; --dir by itself does not make one.
  EXPECT_TRUE(IsInterchangeCommand({"--dir", "x", "--list"}));
  EXPECT_FALSE(IsInterchangeCommand({"/N", "--dir", "x"}));
}

TEST(InterchangeCommands, StandardInputAndFormatsFoundByContent) {
  TempDir dir;
  // The byte order mark must not hide BEGIN:VCARD. The literal is split after \xBF because 'B' and
  // 'E' are hex digits too. There is no phonelis yet: the import creates it.
  const Outcome r = Dlv({"--import", "-"}, "\xEF\xBB\xBF" "BEGIN:VCARD\nFN:A\nTEL:1\nEND:VCARD\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Neither this name nor export.txt tells the format, so the content has to.
  WriteFileBytes("contacts", "# abook addressbook file\n[format]\n[0]\nname=B\nphone=2\n");
  EXPECT_EQ(Dlv({"--import", "contacts"}).status, 0);
  WriteFileBytes("export.txt", "Name,Mobile\nC,3\n");
  EXPECT_EQ(Dlv({"--import", "export.txt"}).status, 0);
  // The three imports add up in order, and the column heading "Mobile" has become the kind "cell".
  EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes({Entry("A", "1"), Entry("B", "2"), Entry("C", "3", "cell")}));
}
