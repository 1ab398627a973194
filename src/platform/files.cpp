#include "platform/files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

// Far beyond any data file of the program; stops a runaway file from eating the memory.
constexpr off_t kMaxReadBytes = 64L * 1024 * 1024;

bool WriteFully(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool CloseChecked(int fd) {
  // Linux closes the descriptor even when close reports EINTR; never retry.
  return ::close(fd) == 0 || errno == EINTR;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// A symbolic link keeps pointing at the file it names: the rewrite goes to its target.
std::string ResolveTarget(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
  char buf[PATH_MAX];
  if (::realpath(name.c_str(), buf) == nullptr) return name;
  return buf;
}

void SyncDirectory(const std::string& dir, bool& ok) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // nothing to sync through; the rename itself has happened
  // Some file systems cannot sync a directory (EINVAL); only a real I/O failure counts.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) ok = false;
  ::close(fd);
}

}  // namespace

bool DiskFiles::Exists(const std::string& name) {
  struct stat st {};
  return !name.empty() && ::stat(name.c_str(), &st) == 0;
}

std::optional<std::string> DiskFiles::ReadAll(const std::string& name) {
  // Non-blocking open so a FIFO under a data file's name cannot hang the program.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxReadBytes) {
    ::close(fd);
    return std::nullopt;
  }
  // Read straight into the result: one byte more than the size, so that the end is seen in the
  // first pass; a file that grows while being read makes room for itself.
  std::string data(static_cast<size_t>(st.st_size) + 1, '\0');
  size_t used = 0;
  for (;;) {
    if (used == data.size())
      data.resize(std::min(data.size() * 2, static_cast<size_t>(kMaxReadBytes) + 1));
    const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
    if (static_cast<off_t>(used) > kMaxReadBytes) {  // grew while being read
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  data.resize(used);
  return data;
}

bool DiskFiles::WriteAtomic(const std::string& name, std::string_view data) {
  if (name.empty()) return false;
  const std::string target = ResolveTarget(name);
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty()) return false;

  std::string tmp = (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + "." + base + ".XXXXXX";
  std::vector<char> tmpl(tmp.begin(), tmp.end());
  tmpl.push_back('\0');
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return false;
  tmp.assign(tmpl.data());

  struct stat st {};
  bool ok = true;
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) ok = false;  // never replace a directory or a device
    // A write-protected file stays protected: the rename would get round what an in-place
    // rewrite is refused.
    if (ok && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) ok = false;
    if (ok && ::fchmod(fd, st.st_mode & 07777) != 0) ok = false;
    // Ownership is kept where we may (root editing a user's file); otherwise it becomes ours.
    if (ok && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
      if (::fchown(fd, st.st_uid, st.st_gid) != 0) { /* not permitted: keep ours */ }
  } else {
    if (::fchmod(fd, 0644 & ~CurrentUmask()) != 0) ok = false;
  }
  ok = ok && WriteFully(fd, data);
  ok = ok && ::fsync(fd) == 0;
  ok = CloseChecked(fd) && ok;
  ok = ok && ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  SyncDirectory(dir, ok);
  return ok;
}

bool DiskFiles::Append(const std::string& name, std::string_view data) {
  // Non-blocking: a FIFO nobody reads under the log's name fails at once instead of hanging the
  // program (a plain file ignores the flag).
  const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd < 0) return false;
  const bool written = WriteFully(fd, data);
  return CloseChecked(fd) && written;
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
