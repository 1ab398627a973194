// The platform's clock, file access and process runner, against the real system.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

double ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

std::vector<std::string> DirNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
  return st.st_mode & 07777;
}

void OnAlarm(int) {}

// Whether `text` has the shape of `pattern`, where 9 stands for any digit (no <regex>: GCC 12
// warns inside it under the sanitizers).
bool Shaped(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i]) return false;
  return true;
}

// Runs `attempt` as an ordinary user (root may write anything): in a child process when we are
// root. Its result, 0-99; 100 when the child could not become another user.
int AsOrdinaryUser(const std::function<int()>& attempt) {
  if (geteuid() != 0) return attempt();
  const pid_t pid = fork();
  if (pid < 0) return 100;
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    _exit(attempt());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 100;
  return WEXITSTATUS(status);
}

// Runs `write` with the file-size limit at `bytes` and SIGXFSZ ignored, so a write past it fails
// part-way as on a full quota (permissions do not stop root); both are put back after. False when
// the limit cannot be set.
bool UnderFileSizeLimit(rlim_t bytes, const std::function<void()>& write) {
  struct sigaction ignore {}, oldXfsz {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &oldXfsz);
  rlimit oldLimit{};
  getrlimit(RLIMIT_FSIZE, &oldLimit);
  rlimit small = oldLimit;
  small.rlim_cur = bytes;
  const bool limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
  if (limited) write();
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  sigaction(SIGXFSZ, &oldXfsz, nullptr);
  return limited;
}

struct stat StatOf(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
  return st;
}

}  // namespace

TEST(SystemClock, TextsAgreeWithTheTimer) {
  SystemClock clock;
  // Retry across a second boundary so the three readings come from the same second.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::string before = clock.TimeText();
    const double seconds = clock.SecondsSinceMidnight();
    const std::string after = clock.TimeText();
    if (before != after) continue;
    ASSERT_TRUE(Shaped(before, "99:99:99")) << before;
    const int whole = std::stoi(before.substr(0, 2)) * 3600 + std::stoi(before.substr(3, 2)) * 60 +
                      std::stoi(before.substr(6, 2));
    EXPECT_LT(whole, 24 * 3600) << before;
    EXPECT_LT(std::stoi(before.substr(3, 2)), 60);
    EXPECT_LT(std::stoi(before.substr(6, 2)), 60);
    EXPECT_GE(seconds, whole);
    EXPECT_LT(seconds, whole + 1.0);
    break;
  }
  const std::string date = clock.DateText();
  ASSERT_TRUE(Shaped(date, "99-99-9999")) << date;
  EXPECT_GE(std::stoi(date.substr(0, 2)), 1);
  EXPECT_LE(std::stoi(date.substr(0, 2)), 12);
  EXPECT_GE(std::stoi(date.substr(3, 2)), 1);
  EXPECT_LE(std::stoi(date.substr(3, 2)), 31);
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  EXPECT_EQ(std::stoi(date.substr(6)), tm.tm_year + 1900);
}

TEST(SystemClock, SleepsTheWholeTimeThroughSignals) {
  SystemClock clock;
  auto start = std::chrono::steady_clock::now();
  clock.SleepMs(0);
  clock.SleepMs(-5);
  EXPECT_LT(ElapsedMs(start), 5.0);

  // A handler without SA_RESTART interrupts nanosleep every 5 ms.
  struct sigaction sa {}, old {};
  sa.sa_handler = OnAlarm;
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &sa, &old), 0);
  itimerval every5ms{{0, 5000}, {0, 5000}}, off{};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every5ms, nullptr), 0);
  start = std::chrono::steady_clock::now();
  clock.SleepMs(60);
  const double slept = ElapsedMs(start);
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_GE(slept, 59.0);
  EXPECT_LT(slept, 1000.0);
}

TEST(DiskFiles, WriteAtomicReplacesAndReadsBackEveryByte) {
  TempDir dir;
  DiskFiles files;
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += std::string(200000, 'x');  // more than one read buffer

  EXPECT_FALSE(files.Exists("data"));
  EXPECT_EQ(files.ReadAll("data"), std::nullopt);
  ASSERT_TRUE(files.WriteAtomic("data", "old"));
  ASSERT_TRUE(files.WriteAtomic("data", bytes));
  EXPECT_TRUE(files.Exists("data"));
  EXPECT_EQ(files.ReadAll("data"), bytes);
  ASSERT_TRUE(files.WriteAtomic("data", ""));
  EXPECT_EQ(files.ReadAll("data"), "");
  EXPECT_EQ(DirNames(dir.path()), std::vector<std::string>{"data"});  // no temporary left behind

  // Through a relative path with a folder, and through a symbolic link that stays a link.
  fs::create_directory("sub");
  ASSERT_TRUE(files.WriteAtomic("sub/inner", "in"));
  EXPECT_EQ(files.ReadAll("sub/inner"), "in");
  fs::create_symlink("sub/inner", "link");
  ASSERT_TRUE(files.WriteAtomic("link", "via link"));
  EXPECT_TRUE(fs::is_symlink("link"));
  EXPECT_EQ(files.ReadAll("sub/inner"), "via link");
}

// Content in pieces goes into the file as the one run of its bytes, whatever the pieces' sizes,
// atomically and in place; pieces that stop short of the size promised, or a write the disk
// refuses half-way, leave the old file whole and no temporary behind.
TEST(DiskFiles, ContentInPiecesIsWrittenWhole) {
  TempDir dir;
  DiskFiles files;
  const auto inPieces = [](const std::vector<std::string>& pieces, size_t size) {
    return FileContent(size, [&pieces](const FileContent::Sink& sink) {
      return std::all_of(pieces.begin(), pieces.end(), [&sink](const std::string& piece) { return sink(piece); });
    });
  };
  std::vector<std::string> lines;
  size_t linesSize = 0;
  for (int i = 0; i < 1000; ++i) linesSize += lines.emplace_back("line " + std::to_string(i) + "\r\n").size();
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      lines,
      {"head", std::string(20000, 'b'), "tail"},                  // one larger than what is gathered
      {std::string(8191, 'a'), "b", std::string(8192, 'c'), "d"},  // at the gathering's edge
  };
  for (size_t n = 0; n < cases.size(); ++n) {
    std::string whole;
    for (const std::string& piece : cases[n]) whole += piece;
    ASSERT_TRUE(files.WriteAtomic("data", inPieces(cases[n], whole.size()))) << n;
    EXPECT_EQ(ReadFileBytes("data"), whole) << n;
    WriteFileBytes("data", std::string(30000, 'o'));
    ASSERT_TRUE(files.WriteInPlace("data", inPieces(cases[n], whole.size()))) << n;
    EXPECT_EQ(ReadFileBytes("data"), whole) << n;
    EXPECT_EQ(inPieces(cases[n], whole.size()).Whole(), whole) << n;
  }

  ASSERT_TRUE(files.WriteAtomic("data", "the old contents"));
  const std::vector<std::string> abc = {"a", "bc"};
  EXPECT_FALSE(files.WriteAtomic("data", inPieces(abc, 4)));
  EXPECT_EQ(files.LastFailure().reason, "cannot write: Input/output error");
  bool written = true;
  ASSERT_TRUE(UnderFileSizeLimit(4096, [&] { written = files.WriteAtomic("data", inPieces(lines, linesSize)); }));
  EXPECT_FALSE(written);
  EXPECT_EQ(files.LastFailure().reason, "cannot write: File too large");
  EXPECT_EQ(ReadFileBytes("data"), "the old contents");
  EXPECT_EQ(DirNames(dir.path()), std::vector<std::string>{"data"});
}

TEST(DiskFiles, WriteAtomicKeepsPermissionsAndAppliesTheUmask) {
  TempDir dir;
  DiskFiles files;
  const mode_t oldMask = umask(027);
  ASSERT_TRUE(files.WriteAtomic("fresh", "1"));
  umask(oldMask);
  EXPECT_EQ(ModeOf("fresh"), 0640u);

  WriteFileBytes("kept", "x");
  ASSERT_EQ(chmod("kept", 0600), 0);
  ASSERT_TRUE(files.WriteAtomic("kept", "y"));
  EXPECT_EQ(ModeOf("kept"), 0600u);
  ASSERT_EQ(chmod("kept", 0664), 0);
  ASSERT_TRUE(files.WriteAtomic("kept", "z"));
  EXPECT_EQ(ModeOf("kept"), 0664u);
}

TEST(DiskFiles, FailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  DiskFiles files;
  ASSERT_TRUE(files.WriteAtomic("data", "the old contents"));

  // A file-size limit makes the write itself fail part-way.
  bool written = true;
  ASSERT_TRUE(UnderFileSizeLimit(4096, [&] { written = files.WriteAtomic("data", std::string(100000, 'n')); }));
  EXPECT_FALSE(written);
  EXPECT_EQ(files.LastFailure().reason, "cannot write: File too large");
  EXPECT_EQ(files.ReadAll("data"), "the old contents");
  EXPECT_EQ(DirNames(dir.path()), std::vector<std::string>{"data"});

  // Targets that cannot be written: a missing folder, a folder itself, no name.
  EXPECT_FALSE(files.WriteAtomic("missing/data", "x"));
  EXPECT_EQ(files.LastFailure().reason, "cannot create a temporary file in \"missing\": No such file or directory");
  fs::create_directory("folder");
  EXPECT_FALSE(files.WriteAtomic("folder", "x"));
  EXPECT_EQ(files.LastFailure().reason, "it is not a plain file");
  EXPECT_TRUE(fs::is_directory("folder"));
  EXPECT_FALSE(files.WriteAtomic("", "x"));
  EXPECT_EQ(DirNames(dir.path()), (std::vector<std::string>{"data", "folder"}));
}

TEST(DiskFiles, WriteAtomicLeavesAWriteProtectedFileAlone) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  WriteFileBytes("protected", "keep me");
  ASSERT_EQ(chmod("protected", 0444), 0);
  WriteFileBytes("open", "old");
  ASSERT_EQ(chmod("open", 0666), 0);
  // Root may write anything; the rule is seen from an ordinary user, in a child process.
  auto attempt = [] {
    DiskFiles files;
    const bool refused = !files.WriteAtomic("protected", "lost");
    const bool written = files.WriteAtomic("open", "new");
    return (refused ? 1 : 0) | (written ? 2 : 0);
  };
  const int result = AsOrdinaryUser(attempt);
  ASSERT_NE(result, 100) << "could not become an ordinary user";
  EXPECT_TRUE(result & 1) << "the write-protected file was replaced";
  EXPECT_TRUE(result & 2) << "the writable file was not";
  EXPECT_EQ(ReadFileBytes("protected"), "keep me");
  EXPECT_EQ(ReadFileBytes("open"), "new");
  EXPECT_EQ(DirNames(dir.path()), (std::vector<std::string>{"open", "protected"}));
}

// In a folder that takes no new file, a rewrite goes in place where the file itself may be
// written, and nowhere else.
TEST(DiskFiles, RewriteGoesInPlaceOnlyWhereTheFolderTakesNoNewFile) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), geteuid() == 0 ? 0755 : 0555), 0);  // root's, or read-only
  WriteFileBytes("writable", "the old contents, longer than the new");
  WriteFileBytes("protected", "keep me");
  ASSERT_EQ(chmod("writable", 0666), 0);
  ASSERT_EQ(chmod("protected", 0444), 0);
  const ino_t inode = StatOf("writable").st_ino;
  const int result = AsOrdinaryUser([] {
    DiskFiles files;
    int bits = 0;
    // The atomic way is refused first, and says the file could still be written in place.
    if (!files.WriteAtomic("writable", "x") && files.LastFailure().directoryRefused &&
        files.LastFailure().Brief() == "Permission denied")
      bits |= 1;
    if (files.Rewrite("writable", "new")) bits |= 2;
    if (!files.Rewrite("protected", "lost") && files.LastFailure().Brief() == "Permission denied") bits |= 4;
    if (!files.Rewrite("missing", "x") && !files.LastFailure().directoryRefused) bits |= 8;
    if (!files.Rewrite("writable", "y", {.newFileOnly = true})) bits |= 16;
    return bits;
  });
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_NE(result, 100) << "could not become an ordinary user";
  EXPECT_TRUE(result & 1) << "the atomic rewrite did not fail as a refused folder";
  EXPECT_TRUE(result & 2) << "no rewrite in place";
  EXPECT_TRUE(result & 4) << "a write-protected file was written, or the reason is not the system's";
  EXPECT_TRUE(result & 8) << "a missing file was not refused";
  EXPECT_TRUE(result & 16) << "a new-file-only write went in place";
  EXPECT_EQ(ReadFileBytes("writable"), "new");
  EXPECT_EQ(StatOf("writable").st_ino, inode);
  EXPECT_EQ(ModeOf("writable"), 0666u);
  EXPECT_EQ(ReadFileBytes("protected"), "keep me");
  EXPECT_EQ(DirNames(dir.path()), (std::vector<std::string>{"protected", "writable"}));
}

TEST(DiskFiles, WriteInPlaceCutsToTheNewLengthAndRefusesWhatWouldNotFit) {
  TempDir dir;
  DiskFiles files;
  WriteFileBytes("data", std::string(5000, 'o'));
  ASSERT_EQ(chmod("data", 0640), 0);
  const ino_t inode = StatOf("data").st_ino;
  ASSERT_TRUE(files.WriteInPlace("data", "short"));
  EXPECT_EQ(ReadFileBytes("data"), "short");
  const std::string longer(20000, 'n');
  ASSERT_TRUE(files.WriteInPlace("data", longer));
  EXPECT_EQ(ReadFileBytes("data"), longer);
  EXPECT_EQ(StatOf("data").st_ino, inode);
  EXPECT_EQ(ModeOf("data"), 0640u);
  ASSERT_TRUE(files.LastWritten().has_value());
  EXPECT_TRUE(files.LastWritten()->SameVersionAs(*files.Stamp("data")));

  // Bytes that would cross a file-size limit are refused before the old ones are touched.
  bool written = true;
  ASSERT_TRUE(UnderFileSizeLimit(30000, [&] { written = files.WriteInPlace("data", std::string(40000, 'x')); }));
  EXPECT_FALSE(written);
  EXPECT_EQ(files.LastFailure().Brief(), "File too large");
  EXPECT_EQ(ReadFileBytes("data"), longer);

  EXPECT_FALSE(files.WriteInPlace("missing", "x"));
  EXPECT_EQ(files.LastFailure().Brief(), "No such file or directory");
  EXPECT_FALSE(FileExists("missing"));
  fs::create_directory("folder");
  EXPECT_FALSE(files.WriteInPlace("folder", "x"));
}

// A version is its inode, size and modification time: each kind of rewrite gives another.
TEST(DiskFiles, StampTellsOneVersionFromTheNext) {
  TempDir dir;
  DiskFiles files;
  EXPECT_EQ(files.Stamp("data"), std::nullopt);
  EXPECT_EQ(files.LastFailure().error, ENOENT);
  ASSERT_TRUE(files.WriteAtomic("data", "version one"));
  const FileStamp first = *files.Stamp("data");
  EXPECT_TRUE(files.LastWritten()->SameVersionAs(first));
  const auto setTime = [](long seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "data", times, 0), 0);
  };
  setTime(1000);
  const FileStamp dated = *files.Stamp("data");
  EXPECT_FALSE(dated.SameVersionAs(first));
  ASSERT_EQ(chmod("data", 0600), 0);
  EXPECT_TRUE(files.Stamp("data")->SameVersionAs(dated)) << "a chmod changes no bytes";
  EXPECT_EQ(files.Stamp("data")->permissions, 0600u);

  WriteFileBytes("data", "version two");  // in place, the same size
  setTime(1000);
  const FileStamp sameSizeAndTime = *files.Stamp("data");
  EXPECT_TRUE(sameSizeAndTime.SameVersionAs(dated)) << "nothing else tells these apart";
  WriteFileBytes("data", "version three, longer");
  setTime(1000);
  EXPECT_FALSE(files.Stamp("data")->SameVersionAs(dated));
  WriteFileBytes("other", "version two");
  ASSERT_EQ(rename("other", "data"), 0);
  setTime(1000);
  EXPECT_FALSE(files.Stamp("data")->SameVersionAs(dated)) << "a rename brings another inode";

  // Through a link, the file it names.
  fs::create_symlink("data", "link");
  EXPECT_TRUE(files.Stamp("link")->SameVersionAs(*files.Stamp("data")));
}

// A second name shares the file's bytes without a copy; it replaces an old file of that name in
// one step, or is refused where one is there.
TEST(DiskFiles, LinkAsGivesTheFileASecondName) {
  TempDir dir;
  DiskFiles files;
  fs::create_directory("store");
  WriteFileBytes("store/phonelis", "the previous version");
  fs::create_symlink("store/phonelis", "phonelis");
  WriteFileBytes("phonelis~", "an older version");
  ASSERT_TRUE(files.LinkAs("phonelis", "phonelis~", true));
  EXPECT_FALSE(fs::is_symlink("phonelis~"));
  EXPECT_EQ(StatOf("phonelis~").st_ino, StatOf("store/phonelis").st_ino);
  ASSERT_TRUE(files.LinkAs("phonelis", "phonelis~", true));  // already so: nothing is left behind
  ASSERT_TRUE(files.WriteAtomic("phonelis", "the new version"));
  EXPECT_EQ(ReadFileBytes("phonelis~"), "the previous version");
  EXPECT_EQ(ReadFileBytes("store/phonelis"), "the new version");

  WriteFileBytes("taken", "theirs");
  EXPECT_FALSE(files.LinkAs("phonelis", "taken", false));
  EXPECT_EQ(files.LastFailure().error, EEXIST);
  EXPECT_EQ(ReadFileBytes("taken"), "theirs");
  ASSERT_TRUE(files.LinkAs("phonelis", "fresh", false));
  EXPECT_EQ(ReadFileBytes("fresh"), "the new version");
  EXPECT_FALSE(files.LinkAs("missing", "other", true));
  EXPECT_EQ(DirNames(dir.path()), (std::vector<std::string>{"fresh", "phonelis", "phonelis~", "store", "taken"}));
}

TEST(DiskFiles, ANewFileOnlyWriteNeverReplacesOne) {
  TempDir dir;
  DiskFiles files;
  WriteFileBytes("there", "theirs");
  EXPECT_FALSE(files.WriteAtomic("there", "ours", {.newFileOnly = true}));
  EXPECT_EQ(files.LastFailure().error, EEXIST);
  EXPECT_EQ(ReadFileBytes("there"), "theirs");
  ASSERT_TRUE(files.WriteAtomic("fresh", "ours", {.permissions = 0600, .newFileOnly = true}));
  EXPECT_EQ(ReadFileBytes("fresh"), "ours");
  EXPECT_EQ(ModeOf("fresh"), 0600u);
  EXPECT_EQ(DirNames(dir.path()), (std::vector<std::string>{"fresh", "there"}));
}

// A file that is new gets its name only whole: nothing else ever shows in the folder, and what
// was written is told as the file stands under its name, its mode and link included.
TEST(DiskFiles, ANewFileComesWholeUnderItsNameAlone) {
  TempDir dir;
  const int dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dirFd, 0);
  for (const bool newFileOnly : {false, true}) {
    const std::string name = newFileOnly ? "only-new.vcf" : "card.vcf";
    ReplaceRequest request;
    request.dirFd = dirFd;
    request.base = name;
    const std::string card = "BEGIN:VCARD\r\nEND:VCARD\r\n";
    request.data = card;
    request.mode = 0640;
    request.newFileOnly = newFileOnly;
    request.syncFolder = newFileOnly;
    const ReplaceOutcome made = ReplaceInFolder(request);
    ASSERT_TRUE(made.ok) << made.why;
    EXPECT_EQ(ReadFileBytes(name), card);
    EXPECT_EQ(ModeOf(name), 0640u);
    const struct stat st = StatOf(name);
    EXPECT_EQ(made.written.st_ino, st.st_ino);
    EXPECT_EQ(made.written.st_nlink, 1u);
    EXPECT_EQ(made.written.st_ctim.tv_nsec, st.st_ctim.tv_nsec);
    // Once there, it is replaced through a renamed file, or refused where only a new one may go.
    request.data = "again";
    const ReplaceOutcome again = ReplaceInFolder(request);
    EXPECT_EQ(again.ok, !newFileOnly);
    EXPECT_EQ(ReadFileBytes(name), newFileOnly ? "BEGIN:VCARD\r\nEND:VCARD\r\n" : "again");
  }
  ::close(dirFd);
  EXPECT_EQ(DirNames(dir.path()), (std::vector<std::string>{"card.vcf", "only-new.vcf"}));
}

// Another user's link in a sticky, world-writable directory (as /tmp is) is not followed by any
// operation; ours, the directory owner's, and links elsewhere are.
TEST(DiskFiles, LinksInASharedDirectoryAreFollowedOnlyWhenTrusted) {
  constexpr uid_t kOther = 65534;
  TempDir victimDir;  // the file a planted link points at, somewhere else
  const std::string victim = victimDir.path() + "/profile";
  struct Case {
    const char* what;
    mode_t dirMode;
    bool dirOwnedByOther, linkOwnedByOther, followed;
  } cases[] = {
      {"another user's link, shared directory", 01777, false, true, false},
      {"our own link, shared directory", 01777, false, false, true},
      {"the directory owner's link", 01777, true, true, true},
      {"another user's link, not sticky", 0777, false, true, true},
      {"another user's link, sticky but not writable by all", 01755, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFileBytes(victim, "the victim's file\n");
    ASSERT_EQ(chmod(dir.path().c_str(), c.dirMode), 0);
    if (c.dirOwnedByOther) {
      ASSERT_EQ(chown(dir.path().c_str(), kOther, kOther), 0);
    }
    for (const char* name : {"phonelis", "confdat.dat", "diallog.log"}) {
      fs::create_symlink(victim, name);
      if (c.linkOwnedByOther) {
        ASSERT_EQ(lchown(name, kOther, kOther), 0);
      }
    }
    DiskFiles files;
    const bool read = files.ReadAll("confdat.dat").has_value();
    const bool headRead = files.ReadHead("phonelis", 10).has_value();
    const bool replaced = files.WriteAtomic("phonelis", "replaced\n");
    const bool appended = files.Append("diallog.log", "appended\n");
    EXPECT_EQ(read, c.followed);
    EXPECT_EQ(headRead, c.followed);
    EXPECT_EQ(replaced, c.followed);
    EXPECT_EQ(appended, c.followed);
    if (c.followed) {
      EXPECT_EQ(ReadFileBytes(victim), "replaced\nappended\n");
    } else {
      EXPECT_EQ(ReadFileBytes(victim), "the victim's file\n");
      EXPECT_TRUE(files.LastFailure().refused);
      EXPECT_NE(files.LastFailure().reason.find("\"diallog.log\" is a symbolic link owned by"), std::string::npos)
          << files.LastFailure().reason;
      EXPECT_NE(files.LastFailure().reason.find("uid 65534"), std::string::npos);
    }
    for (const char* name : {"phonelis", "confdat.dat", "diallog.log"}) EXPECT_TRUE(fs::is_symlink(name)) << name;
    EXPECT_EQ(DirNames(dir.path()), (std::vector<std::string>{"confdat.dat", "diallog.log", "phonelis"}));
  }
}

// In a shared directory the rule holds for the files themselves: one that belongs neither to us
// nor to the directory's owner (planted there by someone else) is never read or written.
TEST(DiskFiles, AnotherUsersFileInASharedDirectoryIsNotUsed) {
  constexpr uid_t kOther = 65534;
  struct Case {
    const char* what;
    mode_t dirMode;
    bool dirOwnedByOther, fileOwnedByOther, used;
  } cases[] = {
      {"another user's file, shared directory", 01777, false, true, false},
      {"our own file, shared directory", 01777, false, false, true},
      {"the directory owner's file", 01777, true, true, true},
      {"another user's file, not sticky", 0777, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), c.dirMode), 0);
    if (c.dirOwnedByOther) {
      ASSERT_EQ(chown(dir.path().c_str(), kOther, kOther), 0);
    }
    for (const char* name : {"phonelis", "confdat.dat", "diallog.log", "dolvane.conf"}) {
      WriteFileBytes(name, "planted\n");
      if (c.fileOwnedByOther) {
        ASSERT_EQ(chown(name, kOther, kOther), 0);
      }
    }
    DiskFiles files;
    EXPECT_EQ(files.ReadAll("dolvane.conf").has_value(), c.used);
    EXPECT_EQ(files.ReadHead("confdat.dat", 10).has_value(), c.used);
    EXPECT_EQ(files.Stamp("phonelis").has_value(), c.used);
    EXPECT_EQ(files.Rewrite("phonelis", "replaced\n"), c.used);
    EXPECT_EQ(files.Append("diallog.log", "appended\n"), c.used);
    EXPECT_EQ(ReadFileBytes("phonelis"), c.used ? "replaced\n" : "planted\n");
    EXPECT_EQ(ReadFileBytes("diallog.log"), c.used ? "planted\nappended\n" : "planted\n");
    if (!c.used) {
      EXPECT_TRUE(files.LastFailure().refused);
      EXPECT_TRUE(files.LastFailure().foreign);
      EXPECT_FALSE(files.LastFailure().foreignLink);
      EXPECT_EQ(files.LastFailure().Brief(),
                "\"diallog.log\" is a file owned by nobody (uid 65534) in the shared directory \".\"; it is not used");
    }
    // A file of our own there is made and used as ever.
    EXPECT_TRUE(files.WriteAtomic("fresh", "ours"));
    EXPECT_EQ(files.ReadAll("fresh"), "ours");
  }
}

// A file that may name a command must be the user's (or root's) and writable by no one else; the
// read tells it from the descriptor it read.
TEST(DiskFiles, TheReadTellsWhetherTheFileIsGuarded) {
  TempDir dir;
  DiskFiles files;
  struct Case {
    mode_t mode;
    uid_t owner;
    bool guarded;
  } cases[] = {{0644, geteuid(), true}, {0600, geteuid(), true}, {0664, geteuid(), false},
               {0646, geteuid(), false}, {0644, 65534, geteuid() == 65534}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.owner));
    WriteFileBytes("dolvane.conf", "dial = x\n");
    ASSERT_EQ(chmod("dolvane.conf", c.mode), 0);
    ASSERT_EQ(chown("dolvane.conf", c.owner, static_cast<gid_t>(-1)), 0);
    ASSERT_TRUE(files.ReadAll("dolvane.conf").has_value());
    ASSERT_TRUE(files.LastRead().has_value());
    EXPECT_EQ(files.LastRead()->guarded, c.guarded);
    ASSERT_EQ(unlink("dolvane.conf"), 0);
  }
  EXPECT_FALSE(files.ReadAll("dolvane.conf").has_value());
  EXPECT_FALSE(files.LastRead().has_value());
}

// A name of any legal length can be rewritten: the temporary file beside it is cut to fit, and a
// later start still knows it for one of its own.
TEST(DiskFiles, TemporaryNamesFitWhateverTheFileIsCalled) {
  TempDir dir;
  DiskFiles files;
  const std::string longest(250, 'n');
  const std::string wide = std::string(240, 'w') + "\xc3\xa9\xc3\xa9\xc3\xa9.vcf";  // 250 bytes, ending in é
  for (const std::string& name : {longest, wide}) {
    SCOPED_TRACE(name.size());
    ASSERT_TRUE(files.WriteAtomic(name, "one")) << files.LastFailure().reason;
    ASSERT_TRUE(files.WriteAtomic(name, "two")) << files.LastFailure().reason;
    EXPECT_EQ(ReadFileBytes(name), "two");
    ASSERT_TRUE(files.LinkAs(name, name.substr(0, 254) + "~", true)) << files.LastFailure().reason;
    EXPECT_EQ(DirNames(dir.path()), (std::vector<std::string>{name, name.substr(0, 254) + "~"}));
    // What a killed rewrite leaves under the cut name goes at the next start.
    const std::string stale = TemporaryStem(name, 255) + "Zz09Qq";
    EXPECT_LE(stale.size(), 255u);
    EXPECT_EQ(stale.find("\xc3\xa9\xc3."), std::string::npos) << "a character cut in half";
    WriteFileBytes(stale, "x");
    files.RemoveStaleTemporaries(name);
    EXPECT_FALSE(FileExists(stale));
    ASSERT_EQ(unlink(name.c_str()), 0);
    ASSERT_EQ(unlink((name.substr(0, 254) + "~").c_str()), 0);
  }
}

// Where the rename is refused although new files can be made (the file mounted on its own, as a
// container binds it; an append-only folder), the rewrite goes in place and leaves no temporary
// file behind.
TEST(DiskFiles, ARefusedRenameFallsBackToTheRewriteInPlace) {
  for (const char* how : {"bind mount", "append-only folder"}) {
    SCOPED_TRACE(how);
    TempDir dir;
    fs::create_directory("folder");
    WriteFileBytes("folder/phonelis", "the old contents, longer than the new");
    WriteFileBytes("folder/phonelis~", "older");
    const std::string bind = dir.path() + "/outside";
    bool set = false;
    if (std::string(how) == "bind mount") {
      WriteFileBytes(bind, "the old contents, longer than the new");
      set = ::system(("mount --bind '" + bind + "' folder/phonelis 2>/dev/null").c_str()) == 0;
    } else {
      set = ::system("chattr +a folder 2>/dev/null") == 0;
    }
    if (!set) {
      std::cout << "note: " << how << " not possible here; not run\n";
      continue;
    }
    DiskFiles files;
    const bool atomic = files.WriteAtomic("folder/phonelis", "x");
    const FileFailure refused = files.LastFailure();
    const bool rewritten = files.Rewrite("folder/phonelis", "new");
    const bool linked = files.LinkAs("folder/phonelis", "folder/phonelis~", true);
    const std::vector<std::string> names = DirNames("folder");
    const std::string bytes = ReadFileBytes("folder/phonelis");
    if (std::string(how) == "bind mount") {
      EXPECT_EQ(::system("umount folder/phonelis"), 0);
      EXPECT_EQ(ReadFileBytes(bind), "new");
    } else {
      EXPECT_EQ(::system("chattr -a folder"), 0);
    }
    EXPECT_FALSE(atomic);
    EXPECT_TRUE(refused.directoryRefused) << refused.reason;
    EXPECT_TRUE(rewritten) << files.LastFailure().reason;
    EXPECT_EQ(bytes, "new");
    EXPECT_FALSE(linked);
    EXPECT_EQ(names, (std::vector<std::string>{"phonelis", "phonelis~"}));
    EXPECT_EQ(ReadFileBytes("folder/phonelis~"), "older");
  }
}

// Writing to what is no plain file: a device or a pipe as it is, a folder refused with its reason.
TEST(DiskFiles, WriteToDeviceWritesThroughAndRefusesAFolder) {
  TempDir dir;
  std::string error;
  EXPECT_TRUE(IsSpecialFile("/dev/null"));
  EXPECT_TRUE(WriteToDevice("/dev/null", "gone", error)) << error;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string viaProc = "/proc/self/fd/" + std::to_string(fds[1]);
  EXPECT_TRUE(IsSpecialFile(viaProc));
  EXPECT_TRUE(WriteToDevice(viaProc, "through", error)) << error;
  char got[16] = {};
  EXPECT_EQ(read(fds[0], got, sizeof got), 7);
  EXPECT_STREQ(got, "through");
  close(fds[0]);
  close(fds[1]);
  fs::create_directory("folder");
  EXPECT_FALSE(WriteToDevice("folder", "x", error));
  EXPECT_EQ(error, "it is a folder");
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WriteToDevice("fifo", "x", error));  // nobody reads: no wait
  EXPECT_LT(ElapsedMs(start), 1000.0);
  WriteFileBytes("plain", "x");
  EXPECT_FALSE(IsSpecialFile("plain"));
  EXPECT_FALSE(IsSpecialFile("missing"));
  fs::create_symlink("plain", "link");
  EXPECT_TRUE(SameFile("link", "./plain"));
  ASSERT_EQ(link("plain", "hard"), 0);
  EXPECT_TRUE(SameFile("hard", "plain"));
  EXPECT_FALSE(SameFile("plain", "folder"));
  EXPECT_FALSE(SameFile("missing", "missing"));
}

// A link to a file not there yet gets its target created, and stays a link; one that cannot lead
// anywhere is refused and kept.
TEST(DiskFiles, DanglingAndLoopingLinksAreKept) {
  TempDir dir;
  DiskFiles files;
  fs::create_directory("store");
  fs::create_symlink("store/phonelis", "phonelis");
  fs::create_symlink("store/diallog.log", "diallog.log");
  ASSERT_TRUE(files.WriteAtomic("phonelis", "1\r\n"));
  ASSERT_TRUE(files.Append("diallog.log", "line\r\n"));
  EXPECT_TRUE(fs::is_symlink("phonelis"));
  EXPECT_TRUE(fs::is_symlink("diallog.log"));
  EXPECT_EQ(ReadFileBytes("store/phonelis"), "1\r\n");
  EXPECT_EQ(ReadFileBytes("store/diallog.log"), "line\r\n");
  EXPECT_EQ(DirNames("store"), (std::vector<std::string>{"diallog.log", "phonelis"}));

  fs::create_symlink("no-such-folder/file", "nowhere");
  fs::create_symlink("loop-b", "loop-a");
  fs::create_symlink("loop-a", "loop-b");
  for (const char* name : {"nowhere", "loop-a"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(files.WriteAtomic(name, "x"));
    EXPECT_TRUE(files.LastFailure().refused);
    EXPECT_FALSE(files.LastFailure().reason.empty());
    EXPECT_FALSE(files.Append(name, "x"));
    EXPECT_EQ(files.ReadAll(name), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(name));
  }
  EXPECT_NE(files.LastFailure().reason.find("loops"), std::string::npos) << files.LastFailure().reason;
  EXPECT_EQ(DirNames(dir.path()),
            (std::vector<std::string>{"diallog.log", "loop-a", "loop-b", "nowhere", "phonelis", "store"}));
}

TEST(DiskFiles, ReadHeadReadsOnlyTheStartOfAFileOfAnySize) {
  TempDir dir;
  DiskFiles files;
  WriteFileBytes("big", "the start");
  // 70 MB without writing them: a sparse tail of zeros.
  ASSERT_EQ(truncate("big", 70L * 1000 * 1000), 0);
  EXPECT_EQ(files.ReadHead("big", 9), "the start");
  const auto head = files.ReadHead("big", 100000);
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(head->size(), 100000u);
  EXPECT_EQ(files.ReadHead("big", 0), "");
  WriteFileBytes("small", "abc");
  EXPECT_EQ(files.ReadHead("small", 100), "abc");
  // The whole-file read keeps its limit, and says so.
  EXPECT_EQ(files.ReadAll("big"), std::nullopt);
  EXPECT_NE(files.LastFailure().reason.find("larger than 64 MiB"), std::string::npos);
  EXPECT_EQ(files.ReadHead("missing", 10), std::nullopt);
  EXPECT_NE(files.LastFailure().reason.find("No such file"), std::string::npos);
}

// What a killed rewrite leaves behind is removed; whatever might belong to someone else is not.
TEST(DiskFiles, RemovesOnlyItsOwnStaleTemporaries) {
  TempDir dir;
  DiskFiles files;
  for (const char* name : {".phonelis.AbC123", ".phonelis.zzzzzz", ".phonelis.held01", ".phonelis.x",
                           ".phonelis.ABCDEFG", ".phonelis.Other1", ".confdat.dat.QwErTy", "phonelis"})
    WriteFileBytes(name, "x");
  ASSERT_EQ(chown(".phonelis.Other1", 65534, 65534), 0);
  fs::create_symlink("phonelis", ".phonelis.Link01");
  fs::create_directory(".phonelis.Dir001");
  // A rewrite still going on holds its file.
  const int held = open(".phonelis.held01", O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  files.RemoveStaleTemporaries("phonelis");
  close(held);
  EXPECT_EQ(DirNames(dir.path()),
            (std::vector<std::string>{".confdat.dat.QwErTy", ".phonelis.ABCDEFG", ".phonelis.Dir001",
                                      ".phonelis.Link01", ".phonelis.Other1", ".phonelis.held01", ".phonelis.x",
                                      "phonelis"}));
  files.RemoveStaleTemporaries("confdat.dat");
  EXPECT_FALSE(FileExists(".confdat.dat.QwErTy"));

  // Through a link, beside the file it names, where the rewrites put them.
  fs::create_directory("store");
  WriteFileBytes("store/.real.A1b2C3", "x");
  WriteFileBytes("store/real", "x");
  fs::create_symlink("store/real", "linked");
  files.RemoveStaleTemporaries("linked");
  EXPECT_EQ(DirNames("store"), std::vector<std::string>{"real"});
}

TEST(DiskFiles, ReadAllRefusesWhatIsNotAPlainFile) {
  TempDir dir;
  DiskFiles files;
  fs::create_directory("folder");
  EXPECT_TRUE(files.Exists("folder"));
  EXPECT_EQ(files.ReadAll("folder"), std::nullopt);
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(files.ReadAll("fifo"), std::nullopt);  // and does not wait for a writer
  EXPECT_LT(ElapsedMs(start), 1000.0);
  EXPECT_FALSE(files.Exists(""));
}

TEST(DiskFiles, AppendCreatesThenAdds) {
  TempDir dir;
  DiskFiles files;
  const mode_t oldMask = umask(022);
  ASSERT_TRUE(files.Append("log", "first\r\n"));
  umask(oldMask);
  ASSERT_TRUE(files.Append("log", "second"));
  ASSERT_TRUE(files.Append("log", ""));
  EXPECT_EQ(files.ReadAll("log"), "first\r\nsecond");
  EXPECT_EQ(ModeOf("log"), 0644u);
  EXPECT_FALSE(files.Append("missing/log", "x"));
  fs::create_directory("folder");
  EXPECT_FALSE(files.Append("folder", "x"));
  // A FIFO nobody reads is a failure, not a wait for a reader.
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(files.Append("fifo", "x"));
  EXPECT_LT(ElapsedMs(start), 1000.0);
}

TEST(DiskFiles, CurrentDirAndChangeDir) {
  TempDir dir;
  DiskFiles files;
  EXPECT_EQ(fs::path(files.CurrentDir()), fs::canonical(dir.path()));
  fs::create_directory("sub");
  ASSERT_TRUE(files.ChangeDir("sub"));
  EXPECT_EQ(fs::path(files.CurrentDir()), fs::canonical(dir.path()) / "sub");
  EXPECT_FALSE(files.ChangeDir("no-such-folder"));
  EXPECT_FALSE(files.ChangeDir(""));
  EXPECT_EQ(fs::path(files.CurrentDir()), fs::canonical(dir.path()) / "sub");
  ASSERT_TRUE(files.ChangeDir(dir.path()));
}

TEST(PosixProcessRunner, ExitStatusAndStartFailures) {
  PosixProcessRunner runner;
  EXPECT_EQ(runner.Run({"true"}), 0);
  EXPECT_EQ(runner.Run({"sh", "-c", "exit 7"}), 7);
  EXPECT_EQ(runner.Run({"sh", "-c", "exit 127"}), 127);  // a real 127 is not a start failure
  EXPECT_EQ(runner.Run({"sh", "-c", "kill -TERM $$"}), 128 + SIGTERM);
  EXPECT_EQ(runner.Run({"no-such-program-here"}), -1);
  EXPECT_EQ(runner.Run({"/no/such/path"}), -1);
  EXPECT_EQ(runner.Run({}), -1);
  EXPECT_EQ(runner.Run({""}), -1);
  // Arguments reach the program as they are: no shell interprets them.
  EXPECT_EQ(runner.Run({"sh", "-c", "[ \"$1\" = 'a b;$HOME*' ]", "sh", "a b;$HOME*"}), 0);
}

TEST(PosixProcessRunner, SignalsWhileAProgramRuns) {
  PosixProcessRunner runner;
  struct sigaction handler {}, oldInt {}, oldPipe {}, now {};
  handler.sa_handler = OnAlarm;
  sigemptyset(&handler.sa_mask);
  sigaction(SIGINT, &handler, &oldInt);
  struct sigaction ignore = handler;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &oldPipe);

  // Ctrl-C at the terminal reaches the parent too: it must not end or disturb the program.
  EXPECT_EQ(runner.Run({"sh", "-c", "kill -INT $PPID; kill -QUIT $PPID; exit 3"}), 3);
  // The child starts with default dispositions although the program ignores SIGPIPE.
  EXPECT_EQ(runner.Run({"sh", "-c", "kill -INT $$; exit 0"}), 128 + SIGINT);
  EXPECT_EQ(runner.Run({"sh", "-c", "kill -PIPE $$; exit 0"}), 128 + SIGPIPE);
  // And the parent's own dispositions are back afterwards.
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, OnAlarm);
  sigaction(SIGQUIT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);

  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGPIPE, &oldPipe, nullptr);
}

TEST(CommandWords, SplitAsAShellQuotesWithoutExpanding) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* line;
    std::optional<Words> words;
  } cases[] = {
      {"lp -d office", Words{"lp", "-d", "office"}},
      {"  less\t-R \n", Words{"less", "-R"}},
      {"", Words{}},
      {"lp -o 'page-ranges=1 3' -t \"My job\"", Words{"lp", "-o", "page-ranges=1 3", "-t", "My job"}},
      {"a'b c'd", Words{"ab cd"}},
      {"'' \"\" x", Words{"", "", "x"}},
      {R"(a\ b \'c\' "d\"e" "\$HOME \x" '\n')", Words{"a b", "'c'", "d\"e", "$HOME \\x", "\\n"}},
      {"$HOME ~/x *.txt a;b", Words{"$HOME", "~/x", "*.txt", "a;b"}},  // nothing expanded or run
      {"a\\\nb c \\\n d", Words{"ab", "c", "d"}},
      {"'open", std::nullopt},
      {"\"open", std::nullopt},
      {"\"\\\"", std::nullopt},
      {"trailing\\", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandWords(c.line), c.words) << c.line;
}

TEST(CommandWords, LeadingTildeSlashIsTheHomeDirectory) {
  const char* old = std::getenv("HOME");
  const std::string saved = old ? old : "";
  setenv("HOME", "/home/someone/", 1);
  EXPECT_EQ(ExpandHome("~/print.txt"), "/home/someone/print.txt");
  EXPECT_EQ(ExpandHome("~"), "~");
  EXPECT_EQ(ExpandHome("~other/x"), "~other/x");
  EXPECT_EQ(ExpandHome("/dev/lp0"), "/dev/lp0");
  EXPECT_EQ(ExpandHome("a/~/b"), "a/~/b");
  unsetenv("HOME");
  EXPECT_EQ(ExpandHome("~/x").front(), '/');  // from the password entry
  if (old) setenv("HOME", saved.c_str(), 1);
}

TEST(PosixProcessRunner, FindLooksForExecutableFiles) {
  TempDir dir;
  PosixProcessRunner runner;
  fs::create_directory("bin");
  fs::create_directory("bin/folderprog");
  WriteFileBytes("bin/tool", "#!/bin/sh\nexit 4\n");
  ASSERT_EQ(chmod("bin/tool", 0755), 0);
  WriteFileBytes("bin/plain", "not a program");
  ASSERT_EQ(chmod("bin/plain", 0644), 0);

  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", ("/nonexistent::" + dir.path() + "/bin").c_str(), 1);
  const std::string tool = runner.Find("tool");
  const std::string missing = runner.Find("plain");
  const std::string folder = runner.Find("folderprog");
  const int toolStatus = runner.Run({"tool"});
  setenv("PATH", savedPath.c_str(), 1);

  EXPECT_EQ(tool, dir.path() + "/bin/tool");
  EXPECT_EQ(toolStatus, 4);
  EXPECT_EQ(missing, "");
  EXPECT_EQ(folder, "");
  EXPECT_EQ(runner.Find("bin/tool"), "bin/tool");
  EXPECT_EQ(runner.Find("bin/plain"), "");
  EXPECT_EQ(runner.Find("bin/folderprog"), "");
  EXPECT_EQ(runner.Find(""), "");
  EXPECT_EQ(runner.Find("no-such-program-here"), "");
  const std::string sh = runner.Find("sh");
  ASSERT_FALSE(sh.empty());
  EXPECT_EQ(sh.front(), '/');
}
