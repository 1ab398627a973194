/*
 * Reads, lists, writes and removes files in folders, taking failure texts from errno or from the
 * kind of entry found. Reading by path follows symbolic links; the functions that take a folder
 * and an entry name first check that the name cannot lead elsewhere, then work relative to an open
 * folder descriptor and refuse a link at that entry. Both ways of reading end in ReadOpenedFile,
 * which takes over the descriptor and closes it. Writing goes through FolderWriter, whose
 * constructor gathers what is common to the folder and whose Write hands each file to
 * ReplaceInFolder.
 */
#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_replace.h"

namespace {
// The limit is inclusive: a file of exactly 67108864 bytes is still read, one byte more is
// refused.
constexpr off_t kMaxBytes = 64L * 1024 * 1024;

// The link case needs a stat taken with AT_SYMLINK_NOFOLLOW; one that followed the link would
// describe its target instead.
std::string NotAFile(const struct stat& st) {
  return S_ISLNK(st.st_mode) ? "a symbolic link, not a file; it is left as it is"
         : S_ISDIR(st.st_mode) ? "a folder, not a file"
                               : "not a regular file";
}

// Reads a file opened for reading whole, then closes it: only a regular file, and no more than
// kMaxBytes, also of a file that grows while it is read.
bool ReadOpenedFile(int fd, std::string& data, std::string& error) {
  // The type and size are taken from the descriptor, not the path, so what is checked is the very
  // file that is read, even if the name is replaced meanwhile.
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok || !S_ISREG(st.st_mode)) {
    error = ok ? NotAFile(st) : std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (st.st_size > kMaxBytes) {
    error = "larger than 64 MB";
    ::close(fd);
    return false;
  }
  // Bytes are appended to `data`, so callers clear it first; after a failure in the loop it may
  // hold part of the file.
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
    // The size seen by fstat may be out of date by now, so the total is checked after each block;
    // it overshoots the limit by at most one buffer, 65536 bytes.
    if (static_cast<off_t>(data.size()) > kMaxBytes) {
      error = "larger than 64 MB";
      ok = false;
      break;
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& data, std::string& error) {
  data.clear();
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that ReadOpenedFile can
  // refuse it by type; O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  return ReadOpenedFile(fd, data, error);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ListFolder(const std::string& dir, const std::string& suffix, FolderListing& listing, std::string& error) {
  listing = {};
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  // The descriptor belongs to `d` and is closed by closedir, so it must not be closed on its own
  // or used after that.
  const int dirFd = ::dirfd(d);
  for (;;) {
    // Only readdir's own failure may count: whatever set errno before it is no end of the folder.
    errno = 0;
    const dirent* e = ::readdir(d);
    if (e == nullptr) break;
    const std::string name = e->d_name;
    // The name must be longer than the suffix, which also keeps the subtraction from wrapping:
    // with ".txt", "a.txt" compares its 4 characters from position 1, while "txt" is dropped
    // before the compare.
    if (name.size() <= suffix.size() || name[0] == '.' || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    struct stat own {}, led {};
    // The entry itself is looked at first, and its target only when it proves to be a link; that
    // is how a link can be marked or given a reason of its own.
    if (::fstatat(dirFd, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
      listing.skipped.push_back({name, std::strerror(errno)});
      continue;
    }
    if (S_ISREG(own.st_mode)) {
      listing.files.push_back({name, false});
      continue;
    }
    if (!S_ISLNK(own.st_mode)) {
      listing.skipped.push_back({name, S_ISDIR(own.st_mode) ? "a folder, not a file" : "not a regular file"});
      continue;
    }
    if (::fstatat(dirFd, name.c_str(), &led, 0) != 0) {
      // Saved at once, since building the strings below may change errno.
      const int why = errno;
      listing.skipped.push_back({name, why == ELOOP    ? "a symbolic link that loops"
                                       : why == ENOENT ? "a symbolic link that leads nowhere"
                                                       : "a symbolic link: " + std::string(std::strerror(why))});
      continue;
    }
    if (S_ISREG(led.st_mode))
      listing.files.push_back({name, true});
    else
      listing.skipped.push_back({name, "a symbolic link to something that is not a regular file"});
  }
  // Zero here means that readdir reached the end, anything else that it failed; it is saved
  // because closedir may overwrite errno.
  const int reason = errno;
  ::closedir(d);
  if (reason != 0) {
    error = std::strerror(reason);
    return false;
  }
  // Generic, as it sorts both FolderEntry and SkippedEntry; names compare byte by byte, so "B"
  // comes before "a".
  const auto byName = [](const auto& a, const auto& b) { return a.name < b.name; };
  std::sort(listing.files.begin(), listing.files.end(), byName);
  std::sort(listing.skipped.begin(), listing.skipped.end(), byName);
  return true;
}

bool ListFiles(const std::string& dir, const std::string& suffix, std::vector<std::string>& names, std::string& error) {
  names.clear();
  FolderListing listing;
  if (!ListFolder(dir, suffix, listing, error)) return false;
  for (const FolderEntry& f : listing.files) names.push_back(f.name);
  return true;
}

bool MakeDirectory(const std::string& dir, std::string& error) {
  // The mode is reduced by the umask. IsDirectory follows links, so a link to a folder counts as
  // an existing folder.
  if (::mkdir(dir.c_str(), 0755) == 0 || (errno == EEXIST && IsDirectory(dir))) return true;
  error = errno == EEXIST ? "exists and is not a folder" : std::strerror(errno);
  return false;
}

bool RemoveFile(const std::string& path, std::string& error) {
  // A file already gone counts as removed; for a symbolic link, unlink removes the link and not
  // its target.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  error = std::strerror(errno);
  return false;
}

namespace {

// A slash or ".." would let the *at calls reach outside the opened folder, so names such as "a/b"
// are refused before use.
bool IsNameInFolder(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The folder for the *at calls, and `name` checked to be one of its entries.
int OpenFolderFor(const std::string& dir, const std::string& name, std::string& error) {
  if (!IsNameInFolder(name)) {
    error = "not a name inside the folder";
    return -1;
  }
  // O_PATH needs no read permission on the folder; such a descriptor serves as a base for the *at
  // calls but cannot list or flush it. The caller closes it.
  const int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) error = std::strerror(errno);
  return fd;
}

}  // namespace

bool ReadFileInFolder(const std::string& dir, const std::string& name, std::string& data, std::string& error) {
  data.clear();
  const int dirFd = OpenFolderFor(dir, name, error);
  if (dirFd < 0) return false;
  // With O_NOFOLLOW a link at `name` makes the open fail with ELOOP, which the branch below turns
  // into a plain description of the entry.
  const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  struct stat st {};
  if (fd < 0) {
    const int why = errno;
    error = why == ELOOP && ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? NotAFile(st)
                                                                                            : std::strerror(why);
    ::close(dirFd);
    return false;
  }
  ::close(dirFd);
  return ReadOpenedFile(fd, data, error);
}

bool WriteFileInFolder(const std::string& dir, const std::string& name, std::string_view data, std::string& error,
                       bool syncFolder) {
  if (!IsNameInFolder(name)) {
    error = "not a name inside the folder";
    return false;
  }
  return FolderWriter(dir).Write(name, data, error, syncFolder);
}

// A constructor has no result to return, so a failed open is kept in openError_ and reported by
// each Write. dirFd_ must stay declared before openError_, as members are initialised in that
// order.
FolderWriter::FolderWriter(const std::string& dir)
    : dirFd_(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)), openError_(dirFd_ < 0 ? errno : 0) {
  if (dirFd_ < 0) return;
  appendOnly_ = AppendOnlyFolder(dirFd_);
  // The umask can be read only by setting it, so it is set to 0 and put back at once. With 077 new
  // files get 0644 & ~077 = 0600; with 022 they keep 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  newFileMode_ = 0644 & ~mask;
}

FolderWriter::~FolderWriter() {
  if (dirFd_ >= 0) ::close(dirFd_);
}

bool FolderWriter::Write(const std::string& name, std::string_view data, std::string& error, bool syncFolder) {
  if (!IsNameInFolder(name)) {
    error = "not a name inside the folder";
    return false;
  }
  if (dirFd_ < 0) {
    error = std::strerror(openError_);
    return false;
  }
  struct stat st {};
  const bool existed = ::fstatat(dirFd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  // errno is meaningful only when fstatat failed. If it failed for another reason than ENOENT,
  // both flags are false: the write is still tried with the mode for new files, but the name is
  // not claimed to be free.
  const bool missing = !existed && errno == ENOENT;
  if (existed && !S_ISREG(st.st_mode)) {
    error = NotAFile(st);
    return false;
  }
  ReplaceRequest request;
  request.dirFd = dirFd_;
  request.base = name;
  request.data = data;
  // 07777 carries over the set-user-ID, set-group-ID and sticky bits along with the nine
  // permission bits.
  request.mode = existed ? (st.st_mode & 07777) : newFileMode_;
  if (existed) {
    request.keepOwner = st.st_uid;
    request.keepGroup = st.st_gid;
  }
  request.syncFolder = syncFolder;
  request.appendOnly = appendOnly_;
  request.knownMissing = missing;
  const ReplaceOutcome outcome = ReplaceInFolder(request);
  if (outcome.ok) return true;
  error = outcome.noTemporary ? "cannot create a temporary file: " + std::string(std::strerror(outcome.error))
                              : outcome.why;
  return false;
}

bool RemoveFileInFolder(const std::string& dir, const std::string& name, std::string& error) {
  const int dirFd = OpenFolderFor(dir, name, error);
  if (dirFd < 0) return false;
  struct stat st {};
  bool ok = true;
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    // Nothing there is success, here and when the entry vanishes between this look and the
    // unlinkat below.
    ok = errno == ENOENT;
    if (!ok) error = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    ok = false;
    error = NotAFile(st);
  } else if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) {
    ok = false;
    error = std::strerror(errno);
  }
  ::close(dirFd);
  return ok;
}

// Works in two passes: names are gathered first and removed after, so the folder is not changed
// while readdir walks it.
int RemoveStaleTemporariesInFolder(const std::string& dir, const std::string& suffix) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return 0;
  const int dirFd = ::dirfd(d);
  const size_t nameMax = LongestName(dirFd);
  const uid_t me = ::geteuid();
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    // "." NAME "." and six letters or digits, NAME ending in the suffix or cut to fit the longest
    // name (TemporaryStem cuts at most three bytes more, to a character's start).
    if (entry.size() < 9 || entry[0] != '.' || entry[entry.size() - 7] != '.') continue;
    // Drops the leading dot and the last seven characters: ".a.txt.Ab12Cd" has 13, so 5 are taken
    // from position 1, giving "a.txt". The shortest entry let through, 9 characters, leaves a name
    // of one.
    const std::string name = entry.substr(1, entry.size() - 8);
    // A cut name may have lost its suffix, so the suffix is not asked of entries this long: with a
    // longest name of 255, those of 252 characters and up.
    const bool cut = entry.size() + 3 >= nameMax;
    if (!cut && !(name.size() > suffix.size() && name.ends_with(suffix))) continue;
    if (!std::all_of(entry.end() - 6, entry.end(), [](char c) {
          return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        }))
      continue;
    struct stat st {};
    // Only plain files of our own: another user's may belong to a run of theirs.
    if (::fstatat(dirFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me)
      continue;
    stale.push_back(entry);
  }
  int removed = 0;
  for (const std::string& entry : stale) {
    // flock needs an open descriptor; an entry that cannot be opened is left in place and not
    // counted.
    const int fd = ::openat(dirFd, entry.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    // A write in progress holds its lock; a killed one has lost it.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(dirFd, entry.c_str(), 0) == 0) ++removed;
    ::close(fd);
  }
  ::closedir(d);
  return removed;
}

bool FlushFolder(const std::string& dir, std::string& error) {
  // Opened for reading and not with O_PATH, because fsync does not accept an O_PATH descriptor.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  const bool ok = SyncFolder(fd);
  if (!ok) error = std::strerror(EIO);
  ::close(fd);
  return ok;
}
