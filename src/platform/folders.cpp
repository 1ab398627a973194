/*
 * Reads whole files, and lists, makes and removes directory entries through POSIX calls, reporting
 * failure as false with a text in `error`. The functions share no state, and `error` is left alone
 * on success. Where a result is filled in, it is emptied first, so a failed call can leave part of
 * it behind.
 */
#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
constexpr off_t kMaxBytes = 64L * 1024 * 1024;
}

bool ReadWholeFile(const std::string& path, std::string& data, std::string& error) {
  data.clear();
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer. The type is then checked on
  // the descriptor, so what is checked is what gets read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    ::close(fd);
    return false;
  }
  if (st.st_size > kMaxBytes) {
    error = "larger than 64 MB";
    ::close(fd);
    return false;
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
    // Checked again while reading, because a file can grow after fstat or, as in /proc, report a
    // size of 0. Exactly 64 MB still passes.
    if (static_cast<off_t>(data.size()) > kMaxBytes) {
      error = "larger than 64 MB";
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ListFiles(const std::string& dir, const std::string& suffix, std::vector<std::string>& names, std::string& error) {
  names.clear();
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    // The length test comes first because the subtraction in compare would wrap for a name shorter
    // than the suffix.
    if (name.size() <= suffix.size() || name[0] == '.' || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    struct stat st {};
    // stat follows links, so a link to a regular file is listed too.
    if (::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  const int reason = errno;
  ::closedir(d);
  if (reason != 0) {
    error = std::strerror(reason);
    return false;
  }
  // readdir returns names in no particular order.
  std::sort(names.begin(), names.end());
  return true;
}

bool MakeDirectory(const std::string& dir, std::string& error) {
  if (::mkdir(dir.c_str(), 0755) == 0 || (errno == EEXIST && IsDirectory(dir))) return true;
  error = errno == EEXIST ? "exists and is not a folder" : std::strerror(errno);
  return false;
}

bool RemoveFile(const std::string& path, std::string& error) {
  // A file that is already gone counts as removed.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  error = std::strerror(errno);
  return false;
}
