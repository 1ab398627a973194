#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "platform/file_replace.h"
#include "platform/shown_text.h"

bool WriteFully(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

std::string FileContent::Whole() const {
  std::string all;
  all.reserve(size_);
  WriteTo([&all](std::string_view piece) {
    all += piece;
    return true;
  });
  return all;
}

bool WriteContent(int fd, const FileContent& data) {
  if (!data.InPieces()) return data.WriteTo([fd](std::string_view whole) { return WriteFully(fd, whole); });
  // Small pieces (a phonebook's lines) are gathered, so that the file still goes in few writes.
  constexpr size_t kGather = 8 * 1024;
  std::string gathered;
  size_t total = 0;
  const auto flush = [&] {
    const bool ok = WriteFully(fd, gathered);
    gathered.clear();
    return ok;
  };
  const bool written = data.WriteTo([&](std::string_view piece) {
    total += piece.size();
    if (gathered.size() + piece.size() > kGather && !flush()) return false;
    if (piece.size() >= kGather) return WriteFully(fd, piece);
    if (gathered.empty()) gathered.reserve(kGather);
    gathered += piece;
    return true;
  });
  if (!written || !flush()) return false;
  // The length the content promised is what a rewrite in place cuts the file to.
  if (total != data.Size()) {
    errno = EIO;
    return false;
  }
  return true;
}

namespace {

// Far beyond any data file of the program; stops a runaway file from eating the memory.
constexpr size_t kMaxReadBytes = 64UL * 1024 * 1024;
// As the kernel counts them.
constexpr int kMaxLinkHops = 40;
// The random letters of a temporary name.
constexpr size_t kTempSuffix = 6;
constexpr char kTempLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool CloseChecked(int fd) {
  // Linux closes the descriptor even when close reports EINTR; never retry.
  return ::close(fd) == 0 || errno == EINTR;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A path in a message: it may come from a planted link, and be of any length.
std::string Quoted(const std::string& path) { return "\"" + Shown(path) + "\""; }

std::string UserName(uid_t uid) {
  std::vector<char> buf(4096);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr)
    return std::string(found->pw_name) + " (uid " + std::to_string(uid) + ")";
  return "uid " + std::to_string(uid);
}

int OpenFolder(const std::string& dir) { return ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

FileStamp StampOf(const struct stat& st) {
  const uid_t me = ::geteuid();
  return FileStamp{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                   static_cast<long long>(st.st_size),
                   static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
                   static_cast<unsigned>(st.st_mode & 07777),
                   (st.st_uid == me || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0};
}

// The stem and six random letters or digits.
std::string RandomName(const std::string& stem) {
  unsigned char random[kTempSuffix];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
    for (unsigned char& r : random) r = static_cast<unsigned char>(std::random_device{}());
  std::string name = stem;
  for (unsigned char r : random) name += kTempLetters[r % (sizeof kTempLetters - 1)];
  return name;
}

// A sticky folder that anyone may write (as /tmp): whoever plants a name there is not to be trusted.
bool SharedFolder(const struct stat& dirSt) { return (dirSt.st_mode & S_ISVTX) && (dirSt.st_mode & S_IWOTH); }

}  // namespace

std::string TemporaryStem(const std::string& base, size_t nameMax) {
  const size_t room = nameMax > kTempSuffix + 2 ? nameMax - kTempSuffix - 2 : 1;
  size_t keep = std::min(base.size(), room);
  // Not in the middle of a UTF-8 character: a listing would show a broken one.
  while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
  return "." + base.substr(0, keep) + ".";
}

bool IsTemporaryOf(std::string_view entry, const std::string& base, size_t nameMax) {
  const std::string stem = TemporaryStem(base, nameMax);
  if (entry.size() != stem.size() + kTempSuffix || entry.substr(0, stem.size()) != stem) return false;
  for (char c : entry.substr(stem.size()))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

size_t LongestName(int dirFd) {
  const long longest = ::fpathconf(dirFd, _PC_NAME_MAX);
  return longest > 0 ? static_cast<size_t>(longest) : 255;
}

bool AppendOnlyFolder(int dirFd) {
  // The flags are read through a descriptor that can be read; a path-only one cannot.
  const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  const bool appendOnly = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
  ::close(fd);
  return appendOnly;
}

int CreateTemporary(int dirFd, const std::string& base, std::string& tmp) {
  const std::string stem = TemporaryStem(base, LongestName(dirFd));
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = RandomName(stem);
    const int fd = ::openat(dirFd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool SyncFolder(int dirFd) {
  const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // nothing to sync through; the rename itself has happened
  // Some file systems cannot sync a directory (EINVAL); only a real I/O failure counts.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  ::close(fd);
  return ok;
}

ReplaceOutcome ReplaceInFolder(const ReplaceRequest& r) {
  ReplaceOutcome out;
  // Each step runs only when the ones before it worked; `why` names the first that did not.
  auto step = [&out](bool done, const char* what) {
    if (!done && out.why.empty()) {
      out.error = errno;
      out.why = std::string(what) + ": " + std::strerror(out.error);
    }
    return done;
  };
  // There a temporary file could be made but never renamed or removed again.
  if (r.appendOnly ? *r.appendOnly : AppendOnlyFolder(r.dirFd)) {
    errno = EPERM;
    step(false, "the folder is append-only");
    out.folderRefused = true;
    return out;
  }
  // The new file's mode, owner and bytes, flushed to disk: before it gets its name either way.
  const auto fill = [&r, &step](int fd) {
    const bool ok = step(::fchmod(fd, r.mode) == 0, "cannot set the permissions");
    // Ownership is kept where we may (root editing a user's file); otherwise it becomes ours.
    if (ok && r.keepOwner && (*r.keepOwner != ::geteuid() || r.keepGroup != ::getegid()))
      if (::fchown(fd, *r.keepOwner, r.keepGroup) != 0) { /* not permitted: keep ours */ }
    return ok && step(WriteContent(fd, r.data), "cannot write") && step(::fsync(fd) == 0, "cannot flush to disk");
  };
  const auto finish = [&r, &out] {
    if (r.syncFolder && !SyncFolder(r.dirFd)) {
      out.error = EIO;
      out.why = "cannot flush the directory to disk";
      return out;
    }
    out.ok = true;
    return out;
  };
  // A file that is not there yet is written unnamed and gets its name only when it is whole and
  // on disk: never half-written under its name either, and no temporary name to make, rename and
  // flush. Where the system cannot (no O_TMPFILE, no /proc) or the name appears meanwhile, it goes
  // through a named temporary file as a replacement does.
  struct stat there {};
  if (r.knownMissing || (::fstatat(r.dirFd, r.base.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)) {
    const int unnamed = ::openat(r.dirFd, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
      bool ok = fill(unnamed);
      const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
      const bool linked =
          ok && ::linkat(AT_FDCWD, self.c_str(), r.dirFd, r.base.c_str(), AT_SYMLINK_FOLLOW) == 0;
      // After the link, which changes the file's status.
      ok = linked && step(::fstat(unnamed, &out.written) == 0, "cannot look at what was written");
      const bool closed = CloseChecked(unnamed);
      ok = ok && step(closed, "cannot write");
      if (linked && !ok) ::unlinkat(r.dirFd, r.base.c_str(), 0);
      if (ok) return finish();
      if (!out.why.empty()) return out;
    }
  }
  std::string tmp;
  const int fd = CreateTemporary(r.dirFd, r.base, tmp);
  if (fd < 0) {
    out.error = errno;
    out.noTemporary = true;
    return out;
  }
  // Held until the rename: a later start only removes temporary files nobody holds.
  ::flock(fd, LOCK_EX | LOCK_NB);
  bool ok = fill(fd);
  ok = ok && step(::fstat(fd, &out.written) == 0, "cannot look at what was written");
  const bool closed = CloseChecked(fd);
  ok = ok && step(closed, "cannot write");
  if (r.newFileOnly) {
    // A link fails where a file has appeared meanwhile; a rename would replace it.
    ok = ok && step(::linkat(r.dirFd, tmp.c_str(), r.dirFd, r.base.c_str(), 0) == 0, "cannot make it");
  } else {
    ok = ok && step(::renameat(r.dirFd, tmp.c_str(), r.dirFd, r.base.c_str()) == 0, "cannot replace it");
    // A file mounted on its own (a container's bind mount: EBUSY, or another file system:
    // EXDEV) or a folder that lets nothing be replaced (EPERM): the file itself may still be
    // written.
    if (!ok && (out.error == EBUSY || out.error == EXDEV || out.error == EPERM)) out.folderRefused = true;
  }
  if (!ok || r.newFileOnly) ::unlinkat(r.dirFd, tmp.c_str(), 0);
  if (!ok) return out;
  return finish();
}

std::string FollowLinksSafely(const std::string& name, FileFailure& failure) {
  failure = {};
  std::string path = name;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;  // to be created under this name
      failure.error = errno;
      failure.reason = Quoted(path) + ": " + std::strerror(errno);
      return "";
    }
    const std::string dir = DirOf(path);
    struct stat dirSt {};
    if (::stat(dir.c_str(), &dirSt) != 0) {
      failure.error = errno;
      failure.reason = Quoted(dir) + ": " + std::strerror(errno);
      return "";
    }
    // Where anyone may plant a name, only ours or the directory owner's are trusted.
    const bool trusted = !SharedFolder(dirSt) || st.st_uid == ::geteuid() || st.st_uid == dirSt.st_uid;
    if (!S_ISLNK(st.st_mode)) {
      if (trusted) return path;
      failure.refused = failure.foreign = true;
      failure.reason = Quoted(path) + " is a file owned by " + UserName(st.st_uid) + " in the shared directory " +
                       Quoted(dir) + "; it is not used";
      return "";
    }
    if (!trusted) {
      failure.refused = failure.foreign = failure.foreignLink = true;
      failure.reason = Quoted(path) + " is a symbolic link owned by " + UserName(st.st_uid) +
                       " in the shared directory " + Quoted(dir) + "; it is not followed";
      return "";
    }
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0 || static_cast<size_t>(n) >= buf.size()) {
      failure.reason = Quoted(path) + ": cannot read the link";
      return "";
    }
    const std::string target(buf.data(), static_cast<size_t>(n));
    if (target.empty()) {
      failure.refused = true;
      failure.reason = Quoted(path) + " is an empty symbolic link";
      return "";
    }
    path = target[0] == '/' ? target : dir + "/" + target;
  }
  failure.refused = true;
  failure.reason = Quoted(name) + " is a symbolic link that loops";
  return "";
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsSpecialFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool WriteToDevice(const std::string& path, std::string_view data, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "it is a folder";
    return false;
  }
  // Non-blocking only to open: a FIFO nobody reads fails at once instead of hanging.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno == ENXIO ? "nothing reads from it" : std::strerror(errno);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const bool written = WriteFully(fd, data);
  if (!written) error = std::strerror(errno);
  const bool closed = CloseChecked(fd);
  if (written && !closed) error = std::strerror(errno);
  return written && closed;
}

std::string FileFailure::Brief() const {
  if (error != 0 && !refused) return std::strerror(error);
  return reason.empty() ? "the reason is unknown" : reason;
}

bool Files::Rewrite(const std::string& name, const FileContent& data, const WriteOptions& options) {
  if (WriteAtomic(name, data, options)) return true;
  if (!LastFailure().directoryRefused || options.newFileOnly) return false;
  return WriteInPlace(name, data);
}

bool DiskFiles::Fail(std::string reason, bool refused, int error) {
  failure_.reason = std::move(reason);
  failure_.refused = refused;
  failure_.error = error;
  return false;
}

bool DiskFiles::FailErrno(const std::string& what) {
  const int err = errno;
  return Fail(what.empty() ? std::strerror(err) : what + ": " + std::strerror(err), false, err);
}

bool DiskFiles::Exists(const std::string& name) {
  struct stat st {};
  return !name.empty() && ::stat(name.c_str(), &st) == 0;
}

std::optional<std::string> DiskFiles::ReadAll(const std::string& name) {
  return Read(name, kMaxReadBytes, true);
}

std::optional<std::string> DiskFiles::ReadHead(const std::string& name, size_t maxBytes) {
  return Read(name, maxBytes, false);
}

std::optional<std::string> DiskFiles::Read(const std::string& name, size_t maxBytes, bool wholeOrNothing) {
  failure_ = {};
  read_.reset();
  const std::string path = FollowLinksSafely(name, failure_);
  if (path.empty()) return std::nullopt;
  // Non-blocking open so a FIFO under a data file's name cannot hang the program; no following
  // of a link put in place since the check above.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) {
    FailErrno("");
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Fail("it is not a plain file");
    return std::nullopt;
  }
  if (wholeOrNothing && static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    Fail("it is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MiB");
    return std::nullopt;
  }
  // Read straight into the result: one byte more than the size, so that the end is seen in the
  // first pass, and one past the limit tells a whole file from a longer one; a file that grows
  // while being read makes room for itself.
  const size_t cap = wholeOrNothing && maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
  std::string data(std::min(static_cast<size_t>(st.st_size) + 1, cap), '\0');
  size_t used = 0;
  while (used < cap) {
    if (used == data.size()) data.resize(std::min(data.size() * 2 + 1, cap));
    const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailErrno("");
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  if (wholeOrNothing && used > maxBytes) {  // grew while being read
    ::close(fd);
    Fail("it is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MiB");
    return std::nullopt;
  }
  ::close(fd);
  data.resize(used);
  read_ = StampOf(st);
  return data;
}

bool DiskFiles::WriteAtomic(const std::string& name, const FileContent& data, const WriteOptions& options) {
  failure_ = {};
  if (name.empty()) return Fail("no file name");
  const std::string target = FollowLinksSafely(name, failure_);
  if (target.empty()) return false;
  const bool throughLink = target != name;
  const std::string dir = DirOf(target);
  const std::string base = BaseOf(target);
  if (base.empty()) return Fail("no file name");

  struct stat st {};
  const bool existed = ::lstat(target.c_str(), &st) == 0;
  if (existed && options.newFileOnly) return Fail(std::strerror(EEXIST), false, EEXIST);
  // Never replace a directory or a device; a link here was put in place since it was followed.
  if (existed && !S_ISREG(st.st_mode)) return Fail("it is not a plain file");
  // A write-protected file stays protected: the rename would get round what an in-place rewrite
  // is refused.
  if (existed && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    return Fail("it is write-protected", false, errno);

  const auto cannotCreate = [&](int err) {
    Fail((throughLink ? "the link's target " + Quoted(target) + " cannot be created there: "
                      : "cannot create a temporary file in " + Quoted(dir) + ": ") +
             std::strerror(err),
         throughLink && err == ENOENT, err);
    failure_.directoryRefused = existed;
    return false;
  };
  const int dirFd = OpenFolder(dir);
  if (dirFd < 0) return cannotCreate(errno);
  ReplaceRequest request;
  request.dirFd = dirFd;
  request.base = base;
  request.data = data;
  request.mode = options.permissions ? static_cast<mode_t>(*options.permissions & 07777)
                 : existed            ? (st.st_mode & 07777)
                                      : (0644 & ~CurrentUmask());
  if (existed) {
    request.keepOwner = st.st_uid;
    request.keepGroup = st.st_gid;
  }
  request.newFileOnly = options.newFileOnly;
  request.syncFolder = options.syncFolder;
  const ReplaceOutcome outcome = ReplaceInFolder(request);
  ::close(dirFd);
  if (outcome.noTemporary) return cannotCreate(outcome.error);
  if (!outcome.ok) {
    Fail(outcome.why, false, outcome.error);
    failure_.directoryRefused = existed && outcome.folderRefused;
    return false;
  }
  written_ = StampOf(outcome.written);
  return true;
}

bool DiskFiles::WriteInPlace(const std::string& name, const FileContent& data) {
  failure_ = {};
  const std::string target = FollowLinksSafely(name, failure_);
  if (target.empty()) return false;
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return FailErrno("");
  auto fail = [&](const char* what) {
    FailErrno(what);
    ::close(fd);
    return false;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail("cannot look at it");
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Fail("it is not a plain file");
  }
  // The old bytes are written over only once the new ones are sure to fit: a full disk or a
  // file-size limit found half-way would leave neither version.
  const auto size = static_cast<off_t>(data.Size());
  if (size > st.st_size) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur) {
      errno = EFBIG;
      return fail("cannot write");
    }
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, st.st_size, size - st.st_size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
      return fail("cannot write");
  }
  if (!WriteContent(fd, data)) return fail("cannot write");
  if (::fsync(fd) != 0) return fail("cannot flush to disk");
  // Cut only now: until here a crash leaves the new bytes followed by the old tail, which the
  // count line at the start keeps out of every load.
  if (::ftruncate(fd, size) != 0) return fail("cannot cut it to its new length");
  if (::fsync(fd) != 0) return fail("cannot flush to disk");
  struct stat written {};
  if (::fstat(fd, &written) != 0) return fail("cannot look at what was written");
  if (!CloseChecked(fd)) {
    FailErrno("cannot write");
    return false;
  }
  written_ = StampOf(written);
  return true;
}

bool DiskFiles::LinkAs(const std::string& name, const std::string& alias, bool replace) {
  failure_ = {};
  const std::string target = FollowLinksSafely(name, failure_);
  if (target.empty()) return false;
  if (!replace) {
    if (::link(target.c_str(), alias.c_str()) != 0) return FailErrno("");
  } else {
    // Already the same file (a save that failed after linking): a rename between two names of
    // one file does nothing, and would leave the temporary name behind.
    struct stat targetSt {}, aliasSt {};
    if (::stat(target.c_str(), &targetSt) == 0 && ::lstat(alias.c_str(), &aliasSt) == 0 &&
        targetSt.st_dev == aliasSt.st_dev && targetSt.st_ino == aliasSt.st_ino)
      return true;
    const int dirFd = OpenFolder(DirOf(alias));
    if (dirFd < 0) return FailErrno("");
    const std::string base = BaseOf(alias);
    // Under a temporary name first, renamed over the alias: it is always the old or the new file.
    // The name is one that a later start clears away when a kill left it. An append-only folder
    // would keep that name for good.
    std::string tmp;
    bool linked = false;
    if (AppendOnlyFolder(dirFd)) {
      errno = EPERM;
    } else {
      const std::string stem = TemporaryStem(base, LongestName(dirFd));
      for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
        tmp = RandomName(stem);
        linked = ::linkat(AT_FDCWD, target.c_str(), dirFd, tmp.c_str(), 0) == 0;
        if (!linked && errno != EEXIST) break;
      }
    }
    if (!linked) {
      FailErrno("");
      ::close(dirFd);
      return false;
    }
    if (::renameat(dirFd, tmp.c_str(), dirFd, base.c_str()) != 0) {
      FailErrno("");
      ::unlinkat(dirFd, tmp.c_str(), 0);
      ::close(dirFd);
      return false;
    }
    ::close(dirFd);
  }
  const int dirFd = OpenFolder(DirOf(alias));
  const bool synced = dirFd < 0 || SyncFolder(dirFd);
  if (dirFd >= 0) ::close(dirFd);
  return synced || Fail("cannot flush the directory to disk", false, EIO);
}

std::optional<FileStamp> DiskFiles::Stamp(const std::string& name) {
  failure_ = {};
  const std::string path = FollowLinksSafely(name, failure_);
  if (path.empty()) return std::nullopt;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    FailErrno("");
    return std::nullopt;
  }
  return StampOf(st);
}

bool DiskFiles::Append(const std::string& name, std::string_view data) {
  failure_ = {};
  const std::string path = FollowLinksSafely(name, failure_);
  if (path.empty()) return false;
  // Non-blocking: a FIFO nobody reads under the log's name fails at once instead of hanging the
  // program (a plain file ignores the flag).
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0644);
  if (fd < 0) {
    const int err = errno;
    return Fail(path != name ? "the link's target " + Quoted(path) + ": " + std::strerror(err)
                             : std::string(std::strerror(err)));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Fail("it is not a plain file");
  }
  const bool written = WriteFully(fd, data);
  if (!written) FailErrno("cannot write");
  return CloseChecked(fd) && written;
}

void DiskFiles::RemoveStaleTemporaries(const std::string& name) {
  FileFailure ignored;
  const std::string target = FollowLinksSafely(name, ignored);
  if (target.empty()) return;
  const std::string base = BaseOf(target);
  DIR* dir = ::opendir(DirOf(target).c_str());
  if (dir == nullptr) return;
  const int dirFd = ::dirfd(dir);
  const size_t nameMax = LongestName(dirFd);
  const uid_t me = ::geteuid();
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(dir)) {
    if (!IsTemporaryOf(e->d_name, base, nameMax)) continue;
    struct stat st {};
    // Only plain files of our own: another user's may belong to a run of theirs.
    if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me)
      continue;
    stale.emplace_back(e->d_name);
  }
  for (const std::string& entry : stale) {
    const int fd = ::openat(dirFd, entry.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    // A rewrite in progress holds its lock; a killed one has lost it.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(dirFd, entry.c_str(), 0);
    ::close(fd);
  }
  ::closedir(dir);
}

std::string DiskFiles::CurrentDir() {
  std::vector<char> buf(256);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return buf.data();
    if (errno != ERANGE || buf.size() > (1u << 20)) return "";
    buf.resize(buf.size() * 2);
  }
}

bool DiskFiles::ChangeDir(const std::string& dir) { return !dir.empty() && ::chdir(dir.c_str()) == 0; }
