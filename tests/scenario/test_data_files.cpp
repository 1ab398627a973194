// The directory and configuration files as the running program loads and saves them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include <gtest/gtest.h>

#include "app/feature_handles.h"
#include "config/config_file.h"
#include "directory/directory_file.h"
#include "modem/dial_settings.h"
#include "screen/text.h"
#include "support/scenario.h"

namespace {

const std::string kDiskError = "  There Has Been A Disk Error!   ";

// Records every disk-error notice while its three-second pause runs.
struct NoticeWatch {
  int shown = 0;
  void Attach(Scenario& s) {
    s.clock.onSleep = [this, &s](int ms) {
      if (ms == 3000 && s.term.Text(8, 22, 33) == kDiskError) ++shown;
    };
  }
};

}  // namespace

TEST(DirectoryFile, FirstRunCreatesTheFileWithOneSampleEntry) {
  Scenario s;
  ASSERT_FALSE(FileExists("phonelis"));
  s.PassTitle();
  s.Run("/N");
  const std::string bytes = ReadFileBytes("phonelis");
  ASSERT_EQ(bytes.size(), 94u);
  EXPECT_EQ(bytes.substr(0, 3), "1\r\n");
  EXPECT_EQ(bytes.substr(92), "\r\n");
  EXPECT_EQ(s.app->directory.Count(), 1);
  EXPECT_EQ(s.app->directory.At(1), bytes.substr(3, 89));
  EXPECT_NE(TrimRight(bytes.substr(3, 21)), "");  // a name, a number and a note
  EXPECT_NE(TrimRight(bytes.substr(24, 30)), "");
  EXPECT_NE(TrimRight(bytes.substr(54, 38)), "");
  EXPECT_EQ(s.term.Text(4, 2, 21), bytes.substr(3, 21)) << s.term.Dump();
  EXPECT_EQ(s.app->directory.At(2), BlankEntry());
}

TEST(DirectoryFile, CountAbove1000LoadsAndSavesAThousand) {
  Scenario s;
  const std::vector<std::string> entries = NumberedEntries(1200);
  std::string bytes = "1200\r\n";
  for (const auto& e : entries) bytes += e + "\r\n";
  WriteFileBytes("phonelis", bytes);
  NoticeWatch notices;
  notices.Attach(s);
  s.PassTitle().Then([&] {
    EXPECT_EQ(s.app->directory.Count(), 1000);
    EXPECT_EQ(s.app->directory.At(1000), entries[999]);
    EXPECT_EQ(s.app->directory.At(1001), BlankEntry());
    SaveDirectory(DirectoryFileOf(*s.app));
  });
  s.Run("/N");
  EXPECT_EQ(notices.shown, 0);
  const std::string saved = ReadFileBytes("phonelis");
  EXPECT_EQ(saved.size(), 4 + 2 + 91u * 1000);
  EXPECT_EQ(saved, PhonelisBytes(std::vector<std::string>(entries.begin(), entries.begin() + 1000)));
}

TEST(DirectoryFile, CountLineAgainstTheLinesPresent) {
  struct Case {
    const char* what;
    int announced, present;
    int loaded, notices;
  } cases[] = {
      {"3 announced, 5 present", 3, 5, 3, 0},
      {"5 announced, 3 present", 5, 3, 3, 1},
      {"9 announced, none present", 9, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Scenario s;
    std::string bytes = std::to_string(c.announced) + "\r\n";
    for (const auto& e : NumberedEntries(c.present)) bytes += e + "\r\n";
    WriteFileBytes("phonelis", bytes);
    NoticeWatch notices;
    notices.Attach(s);
    s.PassTitle().Ext(keys::kEnd).Then([&] {
      // The start-up went on to the command loop with what was read.
      EXPECT_EQ(s.app->directory.Count(), c.loaded) << c.what;
      EXPECT_EQ(s.app->directory.selection, c.loaded > 0 ? c.loaded : 1) << c.what;
      EXPECT_FALSE(s.term.Contains(kDiskError)) << c.what;
    });
    s.Run("/N");
    EXPECT_EQ(notices.shown, c.notices) << c.what;
    for (int i = 1; i <= c.loaded; ++i) EXPECT_EQ(s.app->directory.At(i), NumberedEntry(i)) << c.what;
    for (int i = c.loaded + 1; i <= kTableSlots; ++i) ASSERT_EQ(s.app->directory.At(i), BlankEntry()) << c.what;
    if (c.loaded > 0) {
      EXPECT_EQ(s.term.Text(3 + c.loaded, 2, 6), "Name " + std::to_string(c.loaded)) << s.term.Dump();
    }
    EXPECT_EQ(ReadFileBytes("phonelis"), bytes) << "loading never rewrites: " << c.what;
  }
}

TEST(DirectoryFile, UnreadableFileIsADiskErrorNotACrash) {
  Scenario s;
  std::filesystem::create_directory("phonelis");  // exists, but cannot be read or replaced
  NoticeWatch notices;
  notices.Attach(s);
  s.PassTitle().Then([&] {
    EXPECT_EQ(s.app->directory.Count(), 0);
    EXPECT_EQ(notices.shown, 1);
    s.app->directory.At(1) = Entry("New", "1");
    s.app->directory.SetCount(1);
    SaveDirectory(DirectoryFileOf(*s.app));
  }).Then([&] { EXPECT_EQ(notices.shown, 2); });
  s.Run("/N");
  EXPECT_TRUE(std::filesystem::is_directory("phonelis"));
}

TEST(DirectoryFile, SaveShowsItsMessageThenTheListAndSizeFollowsTheCount) {
  Scenario s;
  s.Directory(NumberedEntries(12));
  std::string seen;
  s.files.onWrite = [&](const std::string& name) {
    if (name == "phonelis") seen = s.term.Row(8);
  };
  s.PassTitle().Ext(keys::kDown).Ext(keys::kDown).Then([&] {
    App& a = *s.app;
    // As an edit would leave it: a 30-character number, and the last entry removed.
    a.directory.At(3) = Entry("Changed", "123456789012345678901234567890", "x");
    a.directory.At(12) = BlankEntry();
    a.directory.SetCount(11);
    SaveDirectory(DirectoryFileOf(a));
  }).Then([&] {
    EXPECT_FALSE(s.term.Contains("Please Wait")) << s.term.Dump();
    EXPECT_EQ(s.app->directory.selection, 3);
    EXPECT_EQ(s.term.Text(6, 2, 7), "Changed");
    EXPECT_EQ(s.term.Text(6, 24, 17), "12345678901234567");
    EXPECT_EQ(s.term.Attr(6, 2), MakeAttr(0, 7));  // still highlighted
  });
  s.Run("/N");
  EXPECT_NE(seen.find(" Please Wait While I Update The Entries."), std::string::npos) << seen;
  const std::string saved = ReadFileBytes("phonelis");
  EXPECT_EQ(saved.size(), 2 + 2 + 91u * 11);
  DirectoryTable back;
  ASSERT_TRUE(ParseDirectory(saved, back));
  EXPECT_EQ(back.Count(), 11);
  EXPECT_EQ(back.At(3).substr(21, 30), "123456789012345678901234567890");
}

TEST(DirectoryFile, FailedSaveShowsTheDiskErrorAndKeepsTheOldFile) {
  Scenario s;
  s.Directory(NumberedEntries(4));
  const std::string before = ReadFileBytes("phonelis");
  NoticeWatch notices;
  notices.Attach(s);
  bool continued = false;
  s.PassTitle().Then([&] {
    s.files.failWrites = true;
    s.app->directory.At(1) = Entry("Lost Edit");
    SaveDirectory(DirectoryFileOf(*s.app));
    ADD_FAILURE() << "a failed save does not return to its caller";
  }).Then([&] {
    continued = true;  // back in the command loop
    EXPECT_FALSE(s.term.Contains(kDiskError));
    EXPECT_FALSE(s.term.Contains("Please Wait"));
  });
  s.Run("/N");
  EXPECT_EQ(notices.shown, 1);
  EXPECT_TRUE(continued);
  EXPECT_EQ(ReadFileBytes("phonelis"), before);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"phonelis"}) << "no temporary file left";
}

TEST(ConfigFile, LoadAtStartUp) {
  AppConfig custom;
  custom.screenLinesColor = Color{20};  // only the setup menu keeps colours in range
  custom.comPort = ComPort::Com3;
  custom.dialPrefix = "ATDT9,,";
  custom.modemSetup = "NONE";
  custom.modemSpeed = 2400;
  std::string cutAfter5 = FormatConfig(custom).substr(0, 5 * 14);
  AppConfig badSpeed = custom;
  badSpeed.modemSpeed = 4800;

  struct Case {
    const char* what;
    std::optional<std::string> lower, upper;
    const char* commandLine;
    int linesColor, comPort;
    const char *prefix, *setup;
    long speed;
  } cases[] = {
      {"no file", std::nullopt, std::nullopt, "/N", 14, 2, "", "", 300},
      {"no file, speed toggle", std::nullopt, std::nullopt, "/N /9600", 14, 2, "", "", 9600},
      {"saved settings", FormatConfig(custom), std::nullopt, "/N", 20, 3, "ATDT9,,", "NONE", 2400},
      {"toggle wins over the file", FormatConfig(custom), std::nullopt, "/N /1200", 20, 3, "ATDT9,,", "NONE", 1200},
      {"empty texts", FormatConfig(AppConfig{}), std::nullopt, "/N", 14, 2, "", "", 300},
      {"cut after field 5", cutAfter5, std::nullopt, "/N /2400", 14, 2, "", "", 2400},
      {"speed not allowed", FormatConfig(badSpeed), std::nullopt, "/N", 20, 3, "ATDT9,,", "NONE", 300},
      {"garbage", std::string("\x00\xff garbage\r\n", 12), std::nullopt, "/N", 14, 2, "", "", 300},
      {"upper-case name only", std::nullopt, FormatConfig(custom), "/N", 20, 3, "ATDT9,,", "NONE", 2400},
      {"lower-case name first", FormatConfig(AppConfig{}), FormatConfig(custom), "/N", 14, 2, "", "", 300},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Directory(NumberedEntries(2));
    if (c.lower) WriteFileBytes("confdat.dat", *c.lower);
    if (c.upper) WriteFileBytes("CONFDAT.DAT", *c.upper);
    s.PassTitle().Press(keys::Esc);
    EXPECT_EQ(s.Run(c.commandLine), 0) << c.what;
    const AppConfig& got = s.app->config;
    EXPECT_EQ(got.screenLinesColor, c.linesColor) << c.what;
    EXPECT_EQ(PortNumber(got.comPort), c.comPort) << c.what;
    EXPECT_EQ(got.dialPrefix, c.prefix) << c.what;
    EXPECT_EQ(got.modemSetup, c.setup) << c.what;
    EXPECT_EQ(got.modemSpeed, c.speed) << c.what;
    AppConfig rest = got;  // every other field at its default
    rest.screenLinesColor = kYellow;
    rest.comPort = ComPort::Com2;
    rest.dialPrefix = rest.modemSetup = "";
    rest.modemSpeed = 300;
    EXPECT_EQ(rest, AppConfig{}) << c.what;
    EXPECT_EQ(FileExists("confdat.dat"), c.lower.has_value()) << "the exit never saves: " << c.what;
  }
}

TEST(ConfigFile, LoadedColourReachesTheScreenUnchanged) {
  Scenario s;
  s.Directory(NumberedEntries(2));
  AppConfig c;
  c.screenLinesColor = Color{20};
  WriteFileBytes("confdat.dat", FormatConfig(c));
  s.PassTitle();
  s.Run("/N");
  EXPECT_EQ(s.term.Attr(1, 1), MakeAttr(20, 0));
}

TEST(ConfigFile, SaveWritesTheCurrentSettingsAndLeavesThemAlone) {
  Scenario s;
  s.Directory(NumberedEntries(2));
  AppConfig stored;
  stored.modemSpeed = 2400;
  WriteFileBytes("confdat.dat", FormatConfig(stored));
  AppConfig before;
  s.PassTitle().Then([&] {
    App& a = *s.app;
    a.config.dialPrefix = "";
    a.config.modemSetup = "ATZ,,";
    before = a.config;
    SaveConfig(ConfigFileOf(a));
    EXPECT_EQ(a.config, before);  // "none" exists only in the file
  });
  s.Run("/N /1200");
  EXPECT_EQ(before.modemSpeed, 1200);
  const std::string saved = ReadFileBytes("confdat.dat");
  EXPECT_EQ(saved, FormatConfig(before));
  EXPECT_NE(saved.find("none\r"), std::string::npos);
  EXPECT_EQ(saved.substr(saved.size() - 8), " 1200 \r\n");

  // And the next start reads back what was saved.
  Scenario next;
  WriteFileBytes("confdat.dat", saved);
  next.Directory(NumberedEntries(2));
  next.PassTitle();
  next.Run("/N");
  EXPECT_EQ(next.app->config, before);
}

TEST(ConfigFile, FailedSaveShowsTheDiskErrorAndKeepsTheOldFile) {
  Scenario s;
  s.Directory(NumberedEntries(2));
  WriteFileBytes("confdat.dat", FormatConfig(AppConfig{}));
  const std::string old = ReadFileBytes("confdat.dat");
  NoticeWatch notices;
  notices.Attach(s);
  AppConfig before;
  s.PassTitle().Then([&] {
    s.files.failWrites = true;
    s.app->config.comPort = ComPort::Com4;
    before = s.app->config;
    SaveConfig(ConfigFileOf(*s.app));
    ADD_FAILURE() << "a failed save does not return to its caller";
  }).Then([&] { EXPECT_EQ(s.app->config, before); });
  s.Run("/N");
  EXPECT_EQ(notices.shown, 1);
  EXPECT_EQ(s.files.atomicWrites, 1);
  EXPECT_EQ(ReadFileBytes("confdat.dat"), old);
}

// The count line decides how much is read, whatever follows: a big file is neither refused nor
// held in memory, and the entries it announces survive the next save.
TEST(DirectoryFileScenario, FileOfAnySizeLoadsTheEntriesItAnnounces) {
  struct Case {
    const char* what;
    std::string countLine;
    int present;        // entry lines written after it
    long long sizeTo;   // then a sparse tail of zeros up to this size
    bool insert;        // Ins (else Del, Y) on the first entry
    int saved;          // entries in the file after that
  } cases[] = {
      {"999 entries and 70 MB of junk", "999", 999, 70'000'000 + 999 * 91, true, 1000},
      {"a million-line count", "1000000", 1000, 91'000'000, false, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    const std::vector<std::string> entries = NumberedEntries(c.present);
    std::string bytes = c.countLine + "\r\n";
    for (const auto& e : entries) bytes += e + "\r\n";
    WriteFileBytes("phonelis", bytes);
    ASSERT_EQ(truncate("phonelis", c.sizeTo), 0);
    NoticeWatch notices;
    notices.Attach(s);
    s.PassTitle().Then([&] { EXPECT_EQ(s.app->directory.Count(), std::min(c.present, 1000)); });
    if (c.insert)
      s.term.Press(keys::Ins).Press(keys::Esc).Press(keys::Esc).Press(keys::Esc);
    else
      s.term.Press(keys::Del).Type("Y");
    s.term.Press(keys::Esc);
    EXPECT_EQ(s.Run("/N"), 0);
    EXPECT_EQ(notices.shown, 0);
    std::vector<std::string> expected(entries.begin(), entries.begin() + std::min(c.present, 1000));
    if (c.insert)
      expected.insert(expected.begin(), BlankEntry());
    else
      expected.erase(expected.begin());
    ASSERT_EQ(static_cast<int>(expected.size()), c.saved);
    EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes(expected));
    EXPECT_TRUE(s.app->exitMessages.Lines().empty());
    EXPECT_EQ(std::filesystem::file_size("phonelis~"), static_cast<uintmax_t>(c.sizeTo));  // kept whole
  }
}

// A directory file that is there but could not be read stays as it was for the whole run: every
// save is refused with the disk-error notice, and the reason is said at exit.
TEST(DirectoryFileScenario, AFileThatCouldNotBeReadIsNeverOverwritten) {
  struct Case {
    const char* what;
    std::string bytes;
    bool failReads;
    const char* reason;
  } cases[] = {
      {"a read that fails (a write-only file)", PhonelisBytes(NumberedEntries(3)), true, "injected failure"},
      {"a first line longer than the load reads",
       "5" + std::string(200000, ' ') + "\r\n" + PhonelisBytes(NumberedEntries(5)).substr(3), false,
       "its first line is too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    WriteFileBytes("phonelis", c.bytes);
    s.files.failReads = c.failReads;
    NoticeWatch notices;
    notices.Attach(s);
    s.PassTitle().Then([&] {
      EXPECT_EQ(notices.shown, 1);
      EXPECT_EQ(s.app->directory.Count(), 0);
      s.files.failReads = false;  // the file has become readable: still not overwritten
    });
    s.term.Press(keys::Ins).Type("Typed Name").Press(keys::Enter).Press(keys::Enter).Press(keys::Enter);
    s.term.Then([&] {
      EXPECT_EQ(notices.shown, 2);
      EXPECT_EQ(s.app->directory.Count(), 1);  // the entry stays in the list
    });
    s.term.Type("S").Press(keys::Esc);
    EXPECT_EQ(s.Run("/N"), 0);
    EXPECT_EQ(ReadFileBytes("phonelis"), c.bytes);
    const std::vector<std::string> messages = s.app->exitMessages.Lines();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string("cannot read phonelis: ") + c.reason +
                               "; it was left as it was, and no change made in this run was saved");
  }
}

TEST(DirectoryFileScenario, ReasonsForDiskErrorsAreSaidAtExit) {
  Scenario s;
  WriteFileBytes("phonelis", "5\r\n" + PhonelisBytes(NumberedEntries(3)).substr(3));
  s.PassTitle().Then([&] {
    s.files.failWrites = true;
    s.app->directory.SetCount(2);
    SaveDirectory(DirectoryFileOf(*s.app));
  }).Then([&] {
    EXPECT_EQ(s.app->exitMessages.Lines(),
              (std::vector<std::string>{
                  "phonelis: its first line announces 5 entries, but the file holds only 3; those were loaded",
                  "cannot save phonelis: injected failure"}));
    s.files.failWrites = false;
    SaveDirectory(DirectoryFileOf(*s.app));
  }).Then([&] {
    // A save that works takes back the failed one; what the load found stays said.
    EXPECT_EQ(s.app->exitMessages.Lines().size(), 1u);
  });
  s.Run("/N");
}

TEST(DataFiles, StaleTemporaryFilesAreRemovedAtStart) {
  Scenario s;
  s.Directory(NumberedEntries(2));
  WriteFileBytes("confdat.dat", FormatConfig(AppConfig{}));
  for (const char* name : {".phonelis.a1B2c3", ".phonelis.ZZZZZZ", ".confdat.dat.Q9w8E7", ".notours.abcdef"})
    WriteFileBytes(name, std::string(91000, 'x'));
  s.PassTitle().Press(keys::Esc);
  EXPECT_EQ(s.Run("/N"), 0);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".notours.abcdef", "confdat.dat", "phonelis"}));
  EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes(NumberedEntries(2)));
}

// In a sticky directory open to all (as /tmp), another user's links named phonelis, confdat.dat
// and diallog.log are never followed: the files they point at stay untouched and the user is
// told why at exit.
TEST(DataFiles, PlantedLinksInASharedDirectoryAreRefused) {
  TempDir victimHome;
  const std::string victim = victimHome.path() + "/.profile";
  const std::string victimBytes = "export PATH=/usr/bin\n";
  struct Case {
    const char* planted;
  } cases[] = {{"phonelis"}, {"confdat.dat"}, {"diallog.log"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planted);
    Scenario s;
    ASSERT_EQ(chmod(s.dir.path().c_str(), 01777), 0);
    WriteFileBytes(victim, victimBytes);
    if (std::string(c.planted) != "phonelis") s.Directory(NumberedEntries(2));
    std::filesystem::create_symlink(victim, c.planted);
    ASSERT_EQ(lchown(c.planted, 65534, 65534), 0);
    NoticeWatch notices;
    notices.Attach(s);
    s.PassTitle();
    // A change of the directory, a saved configuration, a logged call.
    s.term.Press(keys::Ins).Press(keys::Esc).Press(keys::Esc).Press(keys::Esc);
    s.term.Type("X").Press(keys::F2).Type("S");
    s.term.Then([&] { s.app->config.logCalls = true; });
    s.term.Press(keys::Enter).Press(keys::Enter).Type("~").Press(keys::F10);  // "~" ends the dial, and is no command
    s.term.Press(keys::Esc);
    EXPECT_EQ(s.Run(""), 0);
    EXPECT_EQ(ReadFileBytes(victim), victimBytes);
    EXPECT_TRUE(std::filesystem::is_symlink(c.planted));
    const std::vector<std::string> messages = s.app->exitMessages.Lines();
    ASSERT_FALSE(messages.empty());
    const std::string said = "\"" + std::string(c.planted) + "\" is a symbolic link owned by nobody (uid 65534) in the shared directory \".\"; it is not followed";
    for (const std::string& m : messages) EXPECT_NE(m.find(said), std::string::npos) << m;
    EXPECT_GE(notices.shown, 1);
  }
}

// A sticky directory open to all (as /tmp, and the data directory is the current one by default):
// files another user planted there under the data files' names are not used. A planted
// confdat.dat would have its modem set-up sent at start, a planted phonelis be shown and saved
// over, a planted dolvane.conf run its dial command on Enter.
TEST(DataFiles, AnotherUsersFilesInASharedDirectoryAreRefused) {
  AppConfig planted;
  planted.modemSetup = "AT&F&W0S0=1";
  const std::string plantedList = PhonelisBytes({Entry("Planted", "900-555-0100")});
  struct Case {
    const char* name;
    std::string bytes;
    const char* said;  // the exit's message, after "cannot read "
  } cases[] = {
      {"confdat.dat", FormatConfig(planted), "; the default settings were used"},
      {"phonelis", plantedList, "; it was left as it was, and no change made in this run was saved"},
      {"dolvane.conf", "dial = touch ran\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    ASSERT_EQ(chmod(s.dir.path().c_str(), 01777), 0);
    if (std::string(c.name) != "phonelis") s.Directory({Entry("Ann", "555-0100")});
    WriteFileBytes(c.name, c.bytes);
    ASSERT_EQ(chown(c.name, 65534, 65534), 0);
    bool told = false;
    s.clock.onSleep = [&](int ms) {
      if (ms == 3000 && s.term.Contains("dolvane.conf cannot be read: another user's file in a shared folder")) told = true;
    };
    s.PassTitle().Press(keys::Ins).Press(keys::Esc).Press(keys::Esc).Press(keys::Esc);
    if (c.said == nullptr) s.term.Press(keys::Down).Press(keys::Enter);
    s.term.Wait(100).Press(keys::Esc);  // once a notice is gone
    EXPECT_EQ(s.Run(""), 0);
    EXPECT_EQ(ReadFileBytes(c.name), c.bytes);
    for (const FakeSerial::Sent& w : s.serial.writes) EXPECT_EQ(w.bytes.find("AT&F&W0"), std::string::npos);
    EXPECT_TRUE(s.process.starts.empty());
    EXPECT_FALSE(s.term.Contains("Planted"));
    if (c.said == nullptr) {
      EXPECT_TRUE(told);
      continue;
    }
    const std::string reason = "\"" + std::string(c.name) +
                               "\" is a file owned by nobody (uid 65534) in the shared directory \".\"; it is not used";
    const std::vector<std::string> lines = s.app->exitMessages.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cannot read " + std::string(c.name) + ": " + reason + c.said),
              lines.end())
        << ::testing::PrintToString(lines);
  }
}

// A save where the rename is refused although the folder takes new files (phonelis mounted on its
// own, as a container binds it: EBUSY; an append-only folder: EPERM) keeps the change in place, as
// in a folder that cannot be written, and leaves no temporary file behind.
TEST(DataFiles, ASaveWhoseRenameIsRefusedGoesInPlace) {
  for (const char* how : {"bind mount", "append-only folder"}) {
    SCOPED_TRACE(how);
    TempDir dir;
    const bool bind = std::string(how) == "bind mount";
    std::filesystem::create_directory("book");
    const std::string before = PhonelisBytes({Entry("Ann")}), after = PhonelisBytes({Entry("Ann"), Entry("Bob")});
    WriteFileBytes(bind ? "mounted" : "book/phonelis", before);
    if (bind) WriteFileBytes("book/phonelis", "");
    const bool set = ::system(bind ? "mount --bind mounted book/phonelis 2>/dev/null" : "chattr +a book 2>/dev/null") == 0;
    if (!set) {
      std::cout << "note: " << how << " not possible here; not run\n";
      continue;
    }
    DiskFiles files;
    FakeClock clock;
    const std::optional<FileStamp> read = files.Stamp("book/phonelis");
    PhonelisSave first = SavePhonelis(files, clock, "book/phonelis", after, read);
    const PhonelisSave second = SavePhonelis(files, clock, "book/phonelis", before, first.known);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("book")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::string saved = ReadFileBytes("book/phonelis");
    EXPECT_EQ(::system(bind ? "umount book/phonelis" : "chattr -a book"), 0);
    EXPECT_TRUE(first.saved) << first.failure;
    EXPECT_TRUE(second.saved) << second.failure;
    EXPECT_EQ(saved, before);
    EXPECT_EQ(first.keptChanged, "");
    if (bind) {
      // phonelis~ is a copy beside the mounted file.
      EXPECT_EQ(names, (std::vector<std::string>{"phonelis", "phonelis~"}));
      EXPECT_EQ(ReadFileBytes("book/phonelis~"), after);
      EXPECT_EQ(second.backupFailure, "");
    } else {
      EXPECT_EQ(names, std::vector<std::string>{"phonelis"});
      EXPECT_EQ(second.backupFailure, "cannot keep the previous phonelis as book/phonelis~: Operation not permitted");
    }
  }
}

// A link to a file not made yet gets the file made where it points, and stays a link; one that
// leads nowhere it could be made, or loops, is kept and the directory is refused.
TEST(DataFiles, DanglingOrLoopingDirectoryLink) {
  struct Case {
    const char* what;
    const char* target;
    const char* said;  // "" when the file is made
  } cases[] = {
      {"to a file not there yet", "store/phonelis", ""},
      {"into a missing folder", "missing/phonelis",
       "cannot create phonelis: the link's target \"./missing/phonelis\" cannot be created there: No such "
       "file or directory; it was left as it was, and no change made in this run was saved"},
      {"whose target holds terminal controls (one '?' a character)", "missing\x1b]2;x\x07\xc2\x9b/phonelis",
       "cannot create phonelis: the link's target \"./missing?]2;x?\?/phonelis\" cannot be created there: "
       "No such file or directory; it was left as it was, and no change made in this run was saved"},
      {"a loop", "phonelis",
       "cannot create phonelis: \"phonelis\" is a symbolic link that loops; it was left as it was, and no "
       "change made in this run was saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    std::filesystem::create_directory("store");
    std::filesystem::create_symlink(c.target, "phonelis");
    NoticeWatch notices;
    notices.Attach(s);
    // Leaving the new entry's fields saves; the notice gone, Esc ends the program.
    s.PassTitle().Press(keys::Ins).Press(keys::Esc).Press(keys::Esc).Press(keys::Esc).Wait(100).Press(keys::Esc);
    EXPECT_EQ(s.Run("/N"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink("phonelis"));
    EXPECT_EQ(std::filesystem::read_symlink("phonelis"), c.target);
    if (*c.said == '\0') {
      EXPECT_EQ(notices.shown, 0);
      EXPECT_EQ(ReadFileBytes("store/phonelis").substr(0, 3), "2\r\n");  // the sample and the blank
      EXPECT_TRUE(s.app->exitMessages.Lines().empty());
    } else {
      EXPECT_EQ(notices.shown, 2);  // at the load and at the insert's save
      EXPECT_EQ(std::filesystem::directory_iterator("store"), std::filesystem::directory_iterator());
      EXPECT_EQ(s.app->exitMessages.Lines(), std::vector<std::string>{c.said});
    }
  }
}

// The data directory holds every data file; the current directory and what is looked up there
// stay the user's.
TEST(DataDirectory, EveryDataFileLivesThereAndNothingElseMoves) {
  Scenario s;
  std::filesystem::create_directory("book");
  WriteFileBytes("book/phonelis", PhonelisBytes({Entry("Ann Smith", "555-0100")}));
  AppConfig settings;
  settings.comPort = ComPort::Com3;
  WriteFileBytes("book/confdat.dat", FormatConfig(settings));
  s.MakeApp().options.dataDir = "book";
  s.PassTitle().Then([&] {
    EXPECT_EQ(s.app->config.comPort, ComPort::Com3);
    EXPECT_EQ(s.term.Text(4, 2, 9), "Ann Smith");
  });
  s.term.Press(keys::Enter).Press(keys::Enter).Type("q").Ext(keys::kF10);  // a logged call
  s.term.Type("V").Type("X").Type("S");  // the log viewed; the settings saved
  s.term.Press(keys::Ins).Press(keys::Esc).Press(keys::Esc).Press(keys::Esc).Press(keys::Esc);
  EXPECT_EQ(s.Run(""), 0);
  EXPECT_EQ(ReadFileBytes("book/phonelis"), PhonelisBytes({BlankEntry(), Entry("Ann Smith", "555-0100")}));
  EXPECT_EQ(ReadFileBytes("book/phonelis~"), PhonelisBytes({Entry("Ann Smith", "555-0100")}));
  EXPECT_EQ(ReadFileBytes("book/confdat.dat"), FormatConfig(s.app->config));
  EXPECT_EQ(ReadFileBytes("book/diallog.log").substr(0, 8), "        ");
  ASSERT_FALSE(s.process.runs.empty());
  EXPECT_EQ(s.process.runs.back(), (std::vector<std::string>{"/usr/bin/less", "book/diallog.log"}));
  std::vector<std::string> here;
  for (const auto& e : std::filesystem::directory_iterator(".")) here.push_back(e.path().filename().string());
  EXPECT_EQ(here, std::vector<std::string>{"book"});
  EXPECT_TRUE(s.app->exitMessages.Lines().empty());
  // The dial settings too: the data directory's dolvane.conf, not one in the current directory.
  WriteFileBytes("dolvane.conf", "modem = voice\n");
  EXPECT_EQ(ReadDialSettings(*s.app).hayesMode, HayesMode::Standard);
  WriteFileBytes("book/dolvane.conf", "modem = voice\n");
  EXPECT_EQ(ReadDialSettings(*s.app).hayesMode, HayesMode::Voice);
}

// Every save keeps the file it replaces as phonelis~, with its permissions: one generation, so a
// mistaken delete can be undone from the shell.
TEST(DirectoryFile, EverySaveKeepsThePreviousFileAsPhonelisTilde) {
  Scenario s;
  const std::vector<std::string> three = {Entry("Ann"), Entry("Bob"), Entry("Cy")};
  s.Directory(three);
  ASSERT_EQ(chmod("phonelis", 0600), 0);
  NoticeWatch notices;
  notices.Attach(s);
  s.PassTitle().Press(keys::Del).Type("Y").Then([&] {
    EXPECT_EQ(ReadFileBytes("phonelis~"), PhonelisBytes(three));
    EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes({Entry("Bob"), Entry("Cy")}));
    struct stat st {};
    ASSERT_EQ(stat("phonelis~", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  });
  s.term.Press(keys::Del).Type("Y").Then([&] {
    EXPECT_EQ(ReadFileBytes("phonelis~"), PhonelisBytes({Entry("Bob"), Entry("Cy")}));
    s.files.failWrites = true;
  });
  s.term.Press(keys::Del).Type("Y");  // a save that fails leaves both files as they were
  s.term.Wait(100).Press(keys::Esc);  // once the notice is gone
  EXPECT_EQ(s.Run("/N"), 0);
  EXPECT_EQ(notices.shown, 1);
  EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes({Entry("Cy")}));
  EXPECT_EQ(ReadFileBytes("phonelis~"), PhonelisBytes({Entry("Bob"), Entry("Cy")}));
  EXPECT_EQ(s.app->exitMessages.Lines(), std::vector<std::string>{"cannot save phonelis: injected failure"});
}

// A phonelis another program changed between the load and a save is kept beside it before the
// save writes over it; the user hears where at exit.
TEST(DirectoryFile, AFileChangedByAnotherProgramIsKeptBesideIt) {
  struct Case {
    const char* what;
    std::vector<std::string> theirs;
    bool rename;     // replaced by a rename (another inode), else written over in place
    bool laterTime;  // a modification time after the load's, else the load's own
  } cases[] = {
      {"written over: the same size, a later time", {Entry("Theirs")}, false, true},
      {"written over: longer, the same time", {Entry("Theirs"), Entry("More")}, false, false},
      {"replaced by a rename: the same size and time", {Entry("Ours")}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    s.Directory({Entry("Ours")});
    struct stat loaded {};
    s.PassTitle().Then([&] {
      ASSERT_EQ(stat("phonelis", &loaded), 0);
      WriteFileBytes(c.rename ? "elsewhere" : "phonelis", PhonelisBytes(c.theirs));
      // Only what the case changes tells the versions apart.
      timespec when = loaded.st_mtim;
      if (c.laterTime) when.tv_sec += 1;
      const timespec times[2] = {when, when};
      ASSERT_EQ(utimensat(AT_FDCWD, c.rename ? "elsewhere" : "phonelis", times, 0), 0);
      if (c.rename) {
        ASSERT_EQ(rename("elsewhere", "phonelis"), 0);
      }
      s.clock.Set("14:05:09", "03-04-1995");
    });
    s.term.Press(keys::Ins).Press(keys::Esc).Press(keys::Esc).Press(keys::Esc);
    s.term.Press(keys::Del).Type("Y");  // a second save: nothing more to keep
    s.term.Press(keys::Esc);
    EXPECT_EQ(s.Run("/N"), 0);
    const std::string copy = "phonelis.changed-19950304-140509";
    EXPECT_EQ(ReadFileBytes(copy), PhonelisBytes(c.theirs));
    EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes({Entry("Ours")}));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"phonelis", copy, "phonelis~"}));
    EXPECT_EQ(s.app->exitMessages.Lines(),
              std::vector<std::string>{"phonelis was changed by another program since it was read; that "
                                       "version is kept as " + copy});
  }
}

// Where that version cannot be kept, nothing is written over it.
TEST(DirectoryFile, AChangedFileThatCannotBeKeptIsNotWrittenOver) {
  Scenario s;
  s.Directory({Entry("Ours")});
  NoticeWatch notices;
  notices.Attach(s);
  const std::string theirs = PhonelisBytes({Entry("Theirs"), Entry("Two")});
  s.PassTitle().Then([&] {
    WriteFileBytes("phonelis", theirs);
    s.files.refuseNewFiles = true;
  });
  s.term.Press(keys::Ins).Press(keys::Esc).Press(keys::Esc).Press(keys::Esc);
  s.term.Press(keys::Del).Type("Y");
  s.term.Wait(100).Press(keys::Esc);  // once the notice is gone
  EXPECT_EQ(s.Run("/N"), 0);
  EXPECT_EQ(notices.shown, 2);
  EXPECT_EQ(ReadFileBytes("phonelis"), theirs);
  EXPECT_EQ(s.files.inPlaceWrites, 0);
  EXPECT_EQ(s.app->exitMessages.Lines(),
            std::vector<std::string>{"cannot save phonelis: another program changed it since it was read, and "
                                     "that version could not be kept beside it (Permission denied)"});
}

// A folder that takes no new file while the files in it can be written: the saves go in place,
// phonelis~ too when it is there.
TEST(DataFiles, AFolderThatTakesNoNewFileGetsItsFilesRewrittenInPlace) {
  for (const bool tildeThere : {false, true}) {
    SCOPED_TRACE(tildeThere ? "phonelis~ there" : "no phonelis~");
    Scenario s;
    const std::vector<std::string> two = {Entry("Ann"), Entry("Bob")};
    s.Directory(two);
    WriteFileBytes("confdat.dat", FormatConfig(AppConfig{}));
    if (tildeThere) WriteFileBytes("phonelis~", "an old copy");
    struct stat before {};
    ASSERT_EQ(stat("phonelis", &before), 0);
    s.files.refuseNewFiles = true;
    NoticeWatch notices;
    notices.Attach(s);
    s.PassTitle().Press(keys::Del).Type("Y").Then([&] { s.app->config.comPort = ComPort::Com4; });
    s.term.Type("X").Type("S").Press(keys::Esc);
    EXPECT_EQ(s.Run("/N"), 0);
    EXPECT_EQ(notices.shown, 0);
    EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes({Entry("Bob")}));
    struct stat after {};
    ASSERT_EQ(stat("phonelis", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFileBytes("confdat.dat"), FormatConfig(s.app->config));
    EXPECT_EQ(s.app->config.comPort, ComPort::Com4);
    if (tildeThere) {
      EXPECT_EQ(ReadFileBytes("phonelis~"), PhonelisBytes(two));
      EXPECT_TRUE(s.app->exitMessages.Lines().empty());
    } else {
      EXPECT_FALSE(FileExists("phonelis~"));
      EXPECT_EQ(s.app->exitMessages.Lines(),
                std::vector<std::string>{"cannot keep the previous phonelis as phonelis~: Permission denied"});
    }
  }
}
