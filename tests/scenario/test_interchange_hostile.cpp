// The commands against what a hostile neighbour or a careless user puts in their way: outside
// text with terminal controls or without end, links in a folder of cards, an export aimed at the
// data files, the temporaries of killed runs, a card name of the longest length.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "interchange/commands.h"
#include "support/run_command.h"
#include "support/scenario.h"

namespace fs = std::filesystem;

namespace {

// What a terminal would act on, or what turns the text around: none may reach it.
std::string FirstHarm(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    const auto third = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
    if ((c < 0x20 && c != '\n') || c == 0x7F || (c == 0xC2 && next >= 0x80 && next <= 0x9F) ||
        (c == 0xE2 && next == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE))) ||
        (c == 0xE2 && next == 0x81 && third >= 0xA6 && third <= 0xA9))
      return "byte " + std::to_string(c) + " at " + std::to_string(i) + " in: " + text.substr(i > 40 ? i - 40 : 0, 80);
  }
  return "";
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// ESC, BEL, C1 CSI, a right-to-left override (a NUL makes a file binary: the arguments get one).
const std::string kControls = "\x1b[2J\x07\xc2\x9b" "31m\xe2\x80\xae" "fdp";

}  // namespace

// Card names, property names, END values, abook sections, file names, options, --dir and --query's
// text reach standard error and output only through the one way outside text is shown: controls
// and bidirectional overrides as '?', each value cut. A name of a megabyte gave a megabyte of
// messages.
TEST(HostileInput, OutsideTextReachesTheTerminalWithoutControlsAndCut) {
  TempDir dir;
  WriteFileBytes("phonelis", PhonelisBytes({Entry("Ann Lee", "555-0100", "")}));
  const std::string huge(1 << 20, 'N');
  WriteFileBytes("names.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zo\xc3\xab" + kControls + huge +
                                  "\r\nTEL:555-0101\r\nEND:VCARD\r\n");
  WriteFileBytes("property.vcf", "BEGIN:VCARD\r\nX" + kControls + ":1\r\nEND:VCARD\r\n");
  WriteFileBytes("end.vcf", "BEGIN:VCARD\r\nFN:A\r\nEND:" + kControls + "\r\n");
  WriteFileBytes("book.abook", "[format]\nprogram=abook\n\n[" + kControls + "]\nname=A\n");
  fs::create_directory("cards");
  fs::create_symlink("nowhere", "cards/" + kControls.substr(0, 3) + "\xe2\x80\xae" ".vcf");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* said;  // a part of standard error
  } cases[] = {
      {{"--import", "names.vcf"}, 0, "name cut to 21 characters"},
      {{"--import", "property.vcf"}, 3, "not a property name: \"X?[2J??31m?fdp\""},
      {{"--import", "end.vcf"}, 3, "END:?[2J"},
      {{"--import", "book.abook"}, 3, "not an entry section: [?[2J"},
      {{"--import", "cards"}, 0, "cards/?[2?.vcf: a symbolic link that leads nowhere; the card is left as it is"},
      {{"--export", "vdir", "cards"}, 0, "cards/?[2?.vcf: a symbolic link that leads nowhere"},
      {{"--no-such" + kControls}, 2, "unknown option '--no-such?[2J??31m?fdp'"},
      {{"--dir", "missing/" + kControls + huge, "--list"}, 3, "/missing/?[2J??31m?fdpNNN"},
      {{"--dir", "missing/" + kControls + huge, "--export", "csv"}, 3, "cannot use the data directory"},
      {{"--import", "missing" + kControls + huge}, 3, "cannot read missing?[2J"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back().substr(0, 30));
    const Outcome o = Dlv(c.args);
    EXPECT_EQ(o.status, c.status) << o.err.substr(0, 2000);
    EXPECT_EQ(FirstHarm(o.err), "");
    EXPECT_LT(o.err.size(), 3000u);
    EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err.substr(0, 2000);
  }
  // --query echoes its text on standard output, shown the same way.
  const Outcome query = Dlv({"--query", kControls + huge});
  EXPECT_EQ(query.status, 1);
  EXPECT_EQ(FirstHarm(query.out), "");
  EXPECT_LT(query.out.size(), 1000u);
  EXPECT_TRUE(query.out.starts_with("dlv13: no entry matches \"?[2J??31m?fdpNNN")) << query.out.substr(0, 100);
}

// One link in a folder of cards that leads nowhere or loops is named and skipped; the rest of the
// folder is read and written as ever (before, the whole folder failed with "No such file or
// directory"). A link to a card elsewhere is left alone: nothing is written through it.
TEST(HostileInput, LinksInAFolderOfCardsAreNamedAndLeftAlone) {
  TempDir dir;
  WriteFileBytes("phonelis", PhonelisBytes({Entry("Ann Lee", "555-0100", ""), Entry("Bob Ray", "555-0200", "")}));
  ASSERT_EQ(Dlv({"--export", "vdir", "cards"}).status, 0);
  std::vector<std::string> cards = Names("cards");
  ASSERT_EQ(cards.size(), 2u);
  // Bob's card becomes a link to a file outside; Bob's entry changes, so the card would be written.
  std::string bobCard, annCard;
  for (const std::string& n : cards) (ReadFileBytes("cards/" + n).find("Bob") != std::string::npos ? bobCard : annCard) = n;
  const std::string outside = ReadFileBytes("cards/" + bobCard);
  WriteFileBytes("outside.vcf", outside);
  fs::remove("cards/" + bobCard);
  fs::create_symlink("../outside.vcf", "cards/" + bobCard);
  fs::create_symlink("nowhere.vcf", "cards/a-dangling.vcf");
  fs::create_symlink("z-loop.vcf", "cards/z-loop.vcf");
  WriteFileBytes("phonelis", PhonelisBytes({Entry("Ann Lee", "555-0111", ""), Entry("Bob Ray", "555-0222", "")}));
  for (const char* how : {"--export", "--sync"}) {
    SCOPED_TRACE(how);
    const Outcome o = std::string(how) == "--export" ? Dlv({"--export", "vdir", "cards"}) : Dlv({"--sync", "cards"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("cards/a-dangling.vcf: a symbolic link that leads nowhere"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("cards/z-loop.vcf: a symbolic link that loops"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("cards/" + bobCard + ": a symbolic link, not a file; the card is left as it is"), std::string::npos)
        << o.err;
    EXPECT_EQ(ReadFileBytes("outside.vcf"), outside);
    EXPECT_TRUE(fs::is_symlink("cards/" + bobCard));
    EXPECT_NE(ReadFileBytes("cards/" + annCard).find("555-0111"), std::string::npos);
  }
  fs::create_directory("fresh");
  const Outcome imported = Dlv({"--dir", "fresh", "--import", "cards"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("a-dangling.vcf: a symbolic link that leads nowhere"), std::string::npos);
  EXPECT_NE(ReadFileBytes("fresh/phonelis").find("Ann Lee"), std::string::npos);
}

// An export aimed at the data directory's own files is refused, whatever they are called there.
TEST(HostileInput, AnExportIsNeverWrittenOverTheDataFiles) {
  TempDir dir;
  const std::string book = PhonelisBytes({Entry("Ann Lee", "555-0100", "")});
  WriteFileBytes("phonelis", book);
  WriteFileBytes("confdat.dat", "settings");
  fs::create_symlink("phonelis", "linked.csv");
  ASSERT_EQ(link("phonelis", "second-name.csv"), 0);
  fs::create_directory("elsewhere");
  for (const std::string& target : {std::string("phonelis"), std::string("./phonelis"), std::string("linked.csv"),
                                    std::string("second-name.csv"), fs::absolute("phonelis").string(),
                                    std::string("elsewhere/../phonelis"), std::string("confdat.dat")}) {
    SCOPED_TRACE(target);
    const Outcome o = Dlv({"--export", "csv", target});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("it is the data directory's "), std::string::npos) << o.err;
    EXPECT_EQ(ReadFileBytes("phonelis"), book);
    EXPECT_EQ(ReadFileBytes("confdat.dat"), "settings");
    EXPECT_FALSE(fs::exists("phonelis~"));
  }
  // Elsewhere as ever.
  EXPECT_EQ(Dlv({"--export", "csv", "elsewhere/book.csv"}).status, 0);
}

// What killed runs left behind is removed by the commands too, under the lock: the data files'
// temporaries, and a folder of cards' own.
TEST(HostileInput, TheCommandsRemoveStaleTemporaries) {
  TempDir dir;
  WriteFileBytes("phonelis", PhonelisBytes({Entry("Ann Lee", "555-0100", "")}));
  WriteFileBytes("card.vcf", "BEGIN:VCARD\r\nFN:Bob\r\nTEL:555-0200\r\nEND:VCARD\r\n");
  fs::create_directory("cards");
  const std::vector<std::string> stale = {".phonelis.AbC123", ".phonelis~.XyZ987", ".confdat.dat.Q1w2E3"};
  for (const char* command : {"--import", "--export"}) {
    SCOPED_TRACE(command);
    for (const std::string& name : stale) WriteFileBytes(name, "x");
    WriteFileBytes(".phonelis.Other1", "x");
    ASSERT_EQ(chown(".phonelis.Other1", 65534, 65534), 0);
    WriteFileBytes("cards/.0000-uid.vcf.Zz09Qq", "x");
    const Outcome o = std::string(command) == "--import" ? Dlv({"--import", "card.vcf"}) : Dlv({"--export", "vdir", "cards"});
    EXPECT_EQ(o.status, 0) << o.err;
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(name)) << name;
    EXPECT_TRUE(fs::exists(".phonelis.Other1")) << "another user's";
    if (std::string(command) == "--export") {
      EXPECT_FALSE(fs::exists("cards/.0000-uid.vcf.Zz09Qq"));
    }
  }
}

// A card's file of the longest legal name can be written again: the temporary name beside it is
// cut to fit (before, every export failed with "File name too long").
TEST(HostileInput, ACardOfTheLongestNameIsWrittenAgain) {
  TempDir dir;
  WriteFileBytes("phonelis", PhonelisBytes({Entry("Ann Lee", "555-0100", "")}));
  ASSERT_EQ(Dlv({"--export", "vdir", "cards"}).status, 0);
  const std::string longName = std::string(246, 'u') + ".vcf";
  const std::string old = Names("cards")[0];
  fs::rename("cards/" + old, "cards/" + longName);
  // The sync state follows the card to its new name, as a rename by another program would leave it.
  std::string state = ReadFileBytes("syncstate");
  state.replace(state.find(old), old.size(), longName);
  WriteFileBytes("syncstate", state);
  WriteFileBytes("phonelis", PhonelisBytes({Entry("Ann Lee", "555-0111", "")}));
  const Outcome o = Dlv({"--export", "vdir", "cards"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Names("cards"), std::vector<std::string>{longName});
  EXPECT_NE(ReadFileBytes("cards/" + longName).find("555-0111"), std::string::npos);
}

// --export to what is no file: a device or a pipe is written as it is, a folder refused with why
// (before, /dev/stdout gave "No such file or directory" and the others just "failed").
TEST(HostileInput, AnExportToADeviceOrAPipeOrAFolder) {
  TempDir dir;
  WriteFileBytes("phonelis", PhonelisBytes({Entry("Ann Lee", "555-0100", "")}));
  EXPECT_EQ(Dlv({"--export", "csv", "/dev/null"}).status, 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const Outcome piped = Dlv({"--export", "csv", "/proc/self/fd/" + std::to_string(fds[1])});
  close(fds[1]);
  EXPECT_EQ(piped.status, 0) << piped.err;
  char buf[256] = {};
  EXPECT_GT(read(fds[0], buf, sizeof buf - 1), 0);
  close(fds[0]);
  EXPECT_EQ(std::string(buf), "name,number,notes\r\nAnn Lee,555-0100,\r\n");
  fs::create_directory("folder");
  const Outcome folder = Dlv({"--export", "csv", "folder"});
  EXPECT_EQ(folder.status, 3);
  EXPECT_EQ(folder.err, "dlv13: cannot write folder: it is a folder\n");
}

// In a shared sticky folder (/tmp), another user's link or file named phonelis is read by no
// command, as the program and the import already refused it.
TEST(HostileInput, TheReadCommandsRefuseAnotherUsersPhonelisInASharedFolder) {
  TempDir victimDir;
  WriteFileBytes(victimDir.path() + "/book", PhonelisBytes({Entry("Victim's Secret", "555-0100", "")}));
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "a link" : "a file");
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    if (link)
      fs::create_symlink(victimDir.path() + "/book", "phonelis");
    else
      WriteFileBytes("phonelis", PhonelisBytes({Entry("Planted", "900-555-0100", "")}));
    ASSERT_EQ(lchown("phonelis", 65534, 65534), 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--list"}, {"--query", "e"},
                                                 {"--export", "csv"}, {"--lookup", "555-0100"}}) {
      SCOPED_TRACE(args[0]);
      const Outcome o = Dlv(args);
      EXPECT_EQ(o.status, 3);
      EXPECT_EQ(o.out, "");
      EXPECT_NE(o.err.find(link ? "is a symbolic link owned by nobody (uid 65534) in the shared directory"
                                : "is a file owned by nobody (uid 65534) in the shared directory"),
                std::string::npos)
          << o.err;
    }
  }
}
