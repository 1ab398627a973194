// Folders of cards shared with other programs, against the real system: a listing that names and
// skips what it cannot use, and writes that make regular files inside the folder only.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <gtest/gtest.h>

#include "platform/file_replace.h"
#include "platform/folders.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// One link that leads nowhere or loops is named and skipped; the rest of the folder is listed
// (before, the link's failure ended the listing of the whole folder).
TEST(Folders, AListingNamesAndSkipsWhatItCannotUse) {
  TempDir dir;
  fs::create_directory("cards");
  WriteFileBytes("cards/b.vcf", "B");
  WriteFileBytes("cards/d.vcf", "D");
  WriteFileBytes("cards/.hidden.vcf", "H");
  WriteFileBytes("cards/notes.txt", "T");
  WriteFileBytes("elsewhere.vcf", "E");
  fs::create_symlink("../elsewhere.vcf", "cards/c.vcf");
  fs::create_symlink("missing.vcf", "cards/a.vcf");
  fs::create_symlink("e.vcf", "cards/e.vcf");
  fs::create_directory("cards/f.vcf");
  FolderListing listing;
  std::string error;
  ASSERT_TRUE(ListFolder("cards", ".vcf", listing, error)) << error;
  std::vector<std::string> files, skipped;
  for (const FolderEntry& f : listing.files) files.push_back(f.name + (f.link ? " (link)" : ""));
  for (const SkippedEntry& s : listing.skipped) skipped.push_back(s.name + ": " + s.reason);
  EXPECT_EQ(files, (std::vector<std::string>{"b.vcf", "c.vcf (link)", "d.vcf"}));
  EXPECT_EQ(skipped, (std::vector<std::string>{"a.vcf: a symbolic link that leads nowhere",
                                               "e.vcf: a symbolic link that loops", "f.vcf: a folder, not a file"}));
  std::vector<std::string> names;
  ASSERT_TRUE(ListFiles("cards", ".vcf", names, error)) << error;
  EXPECT_EQ(names, (std::vector<std::string>{"b.vcf", "c.vcf", "d.vcf"}));
  EXPECT_FALSE(ListFolder("missing", ".vcf", listing, error));
  EXPECT_EQ(error, "No such file or directory");
}

// Inside the folder only: a link under a card's name is read, written and removed by no one; the
// file outside it stays as it was.
TEST(Folders, WritesMakeRegularFilesInsideTheFolderAndLeaveLinksAlone) {
  TempDir dir;
  fs::create_directory("cards");
  WriteFileBytes("outside", "not a card");
  fs::create_symlink("../outside", "cards/linked.vcf");
  std::string data, error;
  EXPECT_FALSE(WriteFileInFolder("cards", "linked.vcf", "BEGIN:VCARD", error));
  EXPECT_EQ(error, "a symbolic link, not a file; it is left as it is");
  EXPECT_FALSE(RemoveFileInFolder("cards", "linked.vcf", error));
  EXPECT_FALSE(ReadFileInFolder("cards", "linked.vcf", data, error));
  EXPECT_EQ(error, "a symbolic link, not a file; it is left as it is");
  EXPECT_EQ(ReadFileBytes("outside"), "not a card");
  EXPECT_TRUE(fs::is_symlink("cards/linked.vcf"));

  ASSERT_TRUE(WriteFileInFolder("cards", "new.vcf", "one", error)) << error;
  ASSERT_EQ(chmod("cards/new.vcf", 0600), 0);
  ASSERT_TRUE(WriteFileInFolder("cards", "new.vcf", "two", error)) << error;
  ASSERT_TRUE(ReadFileInFolder("cards", "new.vcf", data, error)) << error;
  EXPECT_EQ(data, "two");
  struct stat st {};
  ASSERT_EQ(stat("cards/new.vcf", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // A card name of 250 bytes: its temporary name still fits.
  const std::string longName = std::string(246, 'u') + ".vcf";
  ASSERT_TRUE(WriteFileInFolder("cards", longName, "long", error)) << error;
  fs::create_directory("cards/sub.vcf");
  EXPECT_FALSE(WriteFileInFolder("cards", "sub.vcf", "x", error));
  EXPECT_EQ(error, "a folder, not a file");
  EXPECT_FALSE(WriteFileInFolder("cards", "../escape.vcf", "x", error));
  EXPECT_FALSE(FileExists("escape.vcf"));
  EXPECT_EQ(Names("cards"), (std::vector<std::string>{"linked.vcf", "new.vcf", "sub.vcf", longName}));
  ASSERT_TRUE(RemoveFileInFolder("cards", "new.vcf", error)) << error;
  EXPECT_TRUE(RemoveFileInFolder("cards", "new.vcf", error)) << "gone already is no failure";
  EXPECT_EQ(Names("cards"), (std::vector<std::string>{"linked.vcf", "sub.vcf", longName}));
}

// One writer for many cards of a folder, looked at once, does what a write of each does: new cards
// get the umask's permissions, a card already there keeps its own and is replaced, whatever is no
// regular file or no name inside the folder is refused; an append-only folder takes none (a
// temporary file there could never be removed), and a folder that is not there gives its reason
// for each card.
TEST(Folders, AWriterOfManyCardsWritesEachAsAWriteOfItsOwn) {
  TempDir dir;
  fs::create_directory("cards");
  WriteFileBytes("cards/there.vcf", "old");
  ASSERT_EQ(chmod("cards/there.vcf", 0600), 0);
  fs::create_symlink("../outside", "cards/linked.vcf");
  fs::create_directory("cards/sub.vcf");
  const mode_t oldMask = umask(027);
  FolderWriter writer("cards");
  umask(oldMask);
  WriteFileBytes("cards/appeared.vcf", "made by another program since");
  struct Case {
    std::string name;
    bool written;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a.vcf", true, ""},
      {"b.vcf", true, ""},
      {"there.vcf", true, ""},
      {"appeared.vcf", true, ""},
      {"linked.vcf", false, "a symbolic link, not a file; it is left as it is"},
      {"sub.vcf", false, "a folder, not a file"},
      {"../escape.vcf", false, "not a name inside the folder"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(writer.Write(c.name, "card " + c.name, error, false), c.written) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  EXPECT_EQ(ReadFileBytes("cards/a.vcf"), "card a.vcf");
  EXPECT_EQ(ReadFileBytes("cards/there.vcf"), "card there.vcf");
  EXPECT_EQ(ReadFileBytes("cards/appeared.vcf"), "card appeared.vcf");
  struct stat st {};
  ASSERT_EQ(stat("cards/b.vcf", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(stat("cards/there.vcf", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_FALSE(FileExists("escape.vcf"));
  EXPECT_EQ(Names("cards"),
            (std::vector<std::string>{"a.vcf", "appeared.vcf", "b.vcf", "linked.vcf", "sub.vcf", "there.vcf"}));

  std::string error;
  FolderWriter nowhere("missing");
  EXPECT_FALSE(nowhere.Write("a.vcf", "x", error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(fs::exists("missing"));

  if (::system("chattr +a cards 2>/dev/null") != 0) {
    std::cout << "note: an append-only folder is not possible here; not run\n";
    return;
  }
  FolderWriter appendOnly("cards");
  const bool written = appendOnly.Write("c.vcf", "x", error);
  EXPECT_EQ(::system("chattr -a cards"), 0);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "the folder is append-only: Operation not permitted");
  EXPECT_EQ(Names("cards"),
            (std::vector<std::string>{"a.vcf", "appeared.vcf", "b.vcf", "linked.vcf", "sub.vcf", "there.vcf"}));
}

// What a killed write left in the folder goes: our own temporaries of card names, cut ones too,
// and none that a write still holds, another user's, or another program's.
TEST(Folders, StaleTemporariesOfTheFolderAreRemoved) {
  TempDir dir;
  fs::create_directory("cards");
  const std::string cut = TemporaryStem(std::string(250, 'u') + ".vcf", 255) + "AbC123";
  const std::vector<std::string> stale = {".a.vcf.Zz09Qq", cut};
  const std::vector<std::string> kept = {".held.vcf.Held01", ".other.vcf.Other1", ".a.txt.Zz09Qq",
                                         ".___atomicwrite8x9y", "a.vcf", ".a.vcf.short"};
  for (const std::string& name : stale) WriteFileBytes("cards/" + name, "x");
  for (const std::string& name : kept) WriteFileBytes("cards/" + name, "x");
  ASSERT_EQ(chown("cards/.other.vcf.Other1", 65534, 65534), 0);
  const int held = open("cards/.held.vcf.Held01", O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EQ(RemoveStaleTemporariesInFolder("cards", ".vcf"), 2);
  close(held);
  std::vector<std::string> want = kept;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Names("cards"), want);
}
