/*
 * Supplies bytes from memory or from a descriptor, and opens files for writing. FileBytes owns and
 * closes what Open gave it, but leaves standard input open. Both Open methods check the type on
 * the open descriptor, not the name, so the file checked is the file used.
 */
#include "platform/byte_source.h"

#include <fcntl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
const char* const kTooLarge = "larger than 64 MB";
}

// The view is itself the read position: each call drops what it copied, and an empty view gives 0,
// the end.
long MemoryBytes::Read(char* buffer, size_t size) {
  const size_t n = std::min(size, bytes_.size());
  std::memcpy(buffer, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return static_cast<long>(n);
}

FileBytes::~FileBytes() {
  if (own_ && fd_ >= 0) ::close(fd_);
}

bool FileBytes::Open(const std::string& path, std::string& error) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the type check;
  // O_NOCTTY keeps a terminal from becoming the controlling one.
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
  if (static_cast<unsigned long long>(st.st_size) > kMaxInputBytes) {
    error = kTooLarge;
    ::close(fd);
    return false;
  }
  // Set only after the checks, so a refused file leaves the object as it was.
  fd_ = fd;
  own_ = true;
  size_ = static_cast<size_t>(st.st_size);
  return true;
}

void FileBytes::UseStandardInput() {
  fd_ = STDIN_FILENO;
  own_ = false;
  struct stat st {};
  // No size is refused here; Read applies the cap as the bytes come.
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = static_cast<size_t>(st.st_size);
}

long FileBytes::Read(char* buffer, size_t size) {
  if (fd_ < 0) return 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // Standard input left non-blocking by whoever handed it over: wait for it.
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(fd_, &readable);
      ::select(fd_ + 1, &readable, nullptr, nullptr, nullptr);
      continue;
    }
    if (n < 0) {
      failure_ = std::strerror(errno);
      return -1;
    }
    read_ += static_cast<size_t>(n);
    // Exactly 64 MB passes; the read that goes beyond it fails as a whole.
    if (read_ > kMaxInputBytes) {  // standard input, or a file that grows while it is read
      failure_ = kTooLarge;
      return -1;
    }
    return static_cast<long>(n);
  }
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool OutputFile::Open(const std::string& path, std::string& error) {
  // Never a FIFO or a device to hang on.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    ::close(fd_);
    // Keeps the destructor from closing the same number again, which may by then belong to another
    // file.
    fd_ = -1;
    return false;
  }
  return true;
}
