// dlv13 --sync on real files: the state it keeps, and what it does with bad input (a damaged or
// foreign state, a card that cannot be read, a folder that cannot be made).
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "interchange/commands.h"
#include "support/run_command.h"
#include "support/scenario.h"

namespace fs = std::filesystem;

namespace {

// A snapshot of a folder, name to bytes. The map sorts by name, so two snapshots compare equal
// whatever order the directory is listed in. It does not go into subfolders.
std::map<std::string, std::string> Folder(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadFileBytes(e.path().string());
  return files;
}

const std::string kCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:zoe\r\nFN:Zo\u00eb Salda\u00f1a\r\nTEL;TYPE=CELL:+1 310 555 0147\r\n"
                          "EMAIL;TYPE=INTERNET:zoe@example.com\r\nEMAIL;TYPE=WORK:zs@studio.example\r\nEND:VCARD\r\n";

}  // namespace

TEST(SyncCommand, ADamagedOrForeignStateChangesNothingAndSaysHowToStartAgain) {
  TempDir dir;
  WriteFileBytes("phonelis", PhonelisBytes({Entry("Ann Lee", "555-0100", "cell")}));
  fs::create_directory("cards");
  WriteFileBytes("cards/zoe.vcf", kCard);
  // The first sync makes the state and brings both sides level; the snapshots after it are what
  // each failed run must leave unchanged.
  ASSERT_EQ(Dlv({"--sync", "cards"}).status, 0);
  const std::string phonelis = ReadFileBytes("phonelis");
  const std::string state = ReadFileBytes("syncstate");
  const auto cards = Folder("cards");

  // The state is cut in half, replaced by another program's, or given one extra field in its first
  // card line.
  struct Case {
    const char* what;
    std::string state;
    std::string message;
  } cases[] = {
      {"cut", state.substr(0, state.size() / 2), "syncstate:"},
      {"foreign", "[format]\nprogram=abook\n", "syncstate:1: not a sync state of dlv13"},
      {"a line damaged", std::string(state).replace(state.find("card\t"), 5, "card\tx\t"), "syncstate:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("syncstate", c.state);
    // A new card gives the sync something to do. Without it an unchanged phonelis would not show
    // that the run had stopped.
    WriteFileBytes("cards/new.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:new\r\nFN:New\r\nTEL:1\r\nEND:VCARD\r\n");
    const Outcome r = Dlv({"--sync", "cards"});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was written. To start the state again from the folder: dlv13 --sync cards --reset-state"),
              std::string::npos) << r.err;
    // One line feed means that the reason and the way out are one line of output.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(ReadFileBytes("phonelis"), phonelis);
    // The bad state itself is kept as it was found, not replaced by a fresh one.
    EXPECT_EQ(ReadFileBytes("syncstate"), c.state);
    fs::remove("cards/new.vcf");
    EXPECT_EQ(Folder("cards"), cards);
  }
  // Started again: entries and cards of one name and number are linked, nothing is deleted or
  // doubled.
  const Outcome reset = Dlv({"--sync", "cards", "--reset-state"});
  EXPECT_EQ(reset.status, 0) << reset.err;
  // All counts are zero because each entry found its card again; unlinked ones would have been
  // added a second time on the other side.
  EXPECT_EQ(reset.err, "dlv13: cards: cards: 0 added, 0 changed, 0 removed; phonelis: 0 added, 0 changed, 0 deleted\n");
  EXPECT_EQ(ReadFileBytes("phonelis"), phonelis);
  EXPECT_EQ(Folder("cards"), cards);

  // The state belongs to its folder: a sync with another is refused, an export there is a one-off.
  fs::create_directory("elsewhere");
  const Outcome other = Dlv({"--sync", "elsewhere"});
  EXPECT_EQ(other.status, kExitFailed);
  EXPECT_NE(other.err.find("the sync state links the phonebook with "), std::string::npos) << other.err;
  EXPECT_NE(other.err.find("To sync with this folder instead: dlv13 --sync elsewhere --reset-state"), std::string::npos);
  EXPECT_TRUE(Folder("elsewhere").empty());
  const std::string kept = ReadFileBytes("syncstate");
  EXPECT_EQ(Dlv({"--export", "vdir", "elsewhere"}).status, 0);
  // Ann from the phonebook and Zoë, who came in with the first sync.
  EXPECT_EQ(Folder("elsewhere").size(), 2u);
  EXPECT_EQ(ReadFileBytes("syncstate"), kept);
}

TEST(SyncCommand, TheStateKeepsTheMailOfLinkedCardsForMuttQuery) {
  TempDir dir;
  WriteFileBytes("phonelis", PhonelisBytes({Entry("Ann Lee", "555-0100", "cell")}));
  fs::create_directory("cards");
  WriteFileBytes("cards/zoe.vcf", kCard);
  // The card is already in the folder, but the query answers from the phonebook and the state, so
  // before the sync there is nothing to find.
  EXPECT_EQ(Dlv({"--mutt-query", "zo"}).status, kExitNoMatch);
  ASSERT_EQ(Dlv({"--sync", "cards"}).status, 0);
  // The capital Ë has to match the small ë, so folding case for A to Z alone would not be enough.
  const Outcome q = Dlv({"--mutt-query", "ZO\u00cb"});
  EXPECT_EQ(q.status, 0);
  // The form mutt expects from a query command: a message line first, then address, name and
  // further text separated by tabs. A card with two addresses gives two lines.
  EXPECT_EQ(q.out,
            "dlv13: 2 addresses match \"ZO\u00cb\"\n"
            "zoe@example.com\tZo\u00eb Salda\u00f1a\t+1 310 555 0147\n"
            "zs@studio.example\tZo\u00eb Salda\u00f1a\t+1 310 555 0147\n");
  // The word occurs in one address and not in the name, so only that address is listed, and the
  // message uses the singular.
  EXPECT_EQ(Dlv({"--mutt-query", "studio"}).out,
            "dlv13: 1 address matches \"studio\"\nzs@studio.example\tZo\u00eb Salda\u00f1a\t+1 310 555 0147\n");
  const Outcome none = Dlv({"--mutt-query", "nobody"});
  EXPECT_EQ(none.status, kExitNoMatch);
  EXPECT_EQ(none.out, "dlv13: no address matches \"nobody\"\n");
}

TEST(SyncCommand, CardsThatCannotBeReadAreSaidSkippedAndLeft) {
  TempDir dir;
  WriteFileBytes("phonelis", PhonelisBytes({Entry("Ann Lee", "555-0100", "cell")}));
  fs::create_directory("cards");
  WriteFileBytes("cards/zoe.vcf", kCard);
  WriteFileBytes("cards/broken.vcf", "BEGIN:VCARD\r\nFN:Cut short\r\n");
  fs::create_directory("cards/a-folder.vcf");
  // The link's target is relative to the folder it lies in, so it leads to a readable card and is
  // skipped for being a link, not for being broken.
  fs::create_symlink("zoe.vcf", "cards/link.vcf");
  const Outcome r = Dlv({"--sync", "cards"});
  // Skipped cards are reported but do not make the run fail; the readable card still reaches
  // phonelis.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("dlv13: cards/broken.vcf:1: the card is not ended (no END:VCARD); the card is left as it is, and skipped\n"),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find("dlv13: cards/a-folder.vcf: a folder, not a file; the card is left as it is, and skipped\n"),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find("dlv13: cards/link.vcf: a symbolic link, not a file; the card is left as it is, and skipped\n"),
            std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes("cards/broken.vcf"), "BEGIN:VCARD\r\nFN:Cut short\r\n");
  EXPECT_TRUE(fs::is_symlink("cards/link.vcf"));
  EXPECT_NE(ReadFileBytes("phonelis").find("Zo"), std::string::npos);
  // A folder that cannot be made: status 3, phonelis untouched.
  WriteFileBytes("plain-file", "x");
  const std::string before = ReadFileBytes("phonelis");
  // A plain file stands where the parent folder would be. The state is linked with "cards", so
  // without --reset-state the run would be refused for the other folder before this error.
  const Outcome bad = Dlv({"--sync", "plain-file/cards", "--reset-state"});
  EXPECT_EQ(bad.status, kExitFailed);
  // The 46 characters are the message up to the end of the path; what follows is not compared.
  EXPECT_EQ(bad.err.substr(0, 46), "dlv13: cannot make the folder plain-file/cards") << bad.err;
  EXPECT_EQ(ReadFileBytes("phonelis"), before);
}
