#include "platform/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "platform/shown_text.h"

namespace {

std::string ProcessName(long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

std::string ChooseDataDir(const std::string& fromCommandLine, const std::string& fromEnvironment) {
  std::string chosen = !fromCommandLine.empty() ? fromCommandLine : !fromEnvironment.empty() ? fromEnvironment : ".";
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(chosen, error);
  if (error || full.empty()) return chosen;  // no current directory to start from
  // "." and empty parts go; ".." stays, since behind a symbolic link it is not the folder above.
  std::string absolute;
  for (const std::filesystem::path& part : full.relative_path()) {
    const std::string name = part.string();
    if (!name.empty() && name != ".") absolute += "/" + name;
  }
  return absolute.empty() ? "/" : absolute;
}

std::string DataFilePath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

DataDirLock::~DataDirLock() { Release(); }

DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void DataDirLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the flock
  fd_ = -1;
}

DataDirLock::Outcome DataDirLock::TryAcquire(const std::string& dir, std::string& error) {
  Release();
  // O_RDONLY on a directory needs only read permission; a search-only directory still opens
  // with O_PATH, but flock needs a real descriptor, so read permission is asked for.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot use the data directory " + Shown(dir) + ": " + std::strerror(errno);
    return Outcome::kFailed;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int reason = errno;
    ::close(fd);
    if (reason != EWOULDBLOCK) {
      error = "cannot lock the data directory " + Shown(dir) + ": " + std::strerror(reason);
      return Outcome::kFailed;
    }
    const long pid = HolderPid(dir);
    error = "the data directory " + Shown(dir) + " is in use by ";
    if (pid > 0) {
      const std::string name = ProcessName(pid);
      error += (name.empty() ? "process " + std::to_string(pid) : name + " (process " + std::to_string(pid) + ")");
    } else {
      error += "another program";
    }
    error += "; try again when it has ended";
    return Outcome::kBusy;
  }
  fd_ = fd;
  return Outcome::kTaken;
}

long DataDirLock::HolderPid(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return 0;
  // Lines read "1: FLOCK  ADVISORY  WRITE 4711 08:01:1234 0 EOF"; the device is in hex.
  std::ostringstream id;
  id << std::hex << std::setfill('0');
  id.width(2);
  id << major(st.st_dev) << ':';
  id.width(2);
  id << minor(st.st_dev) << ':' << std::dec << st.st_ino;
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string index, kind, mode, access, pidText, where;
    fields >> index >> kind;
    if (kind == "->") fields >> kind;  // a waiter, listed under the holder
    fields >> mode >> access >> pidText >> where;
    if (kind != "FLOCK" || where != id.str()) continue;
    if (line.find("->") != std::string::npos) continue;
    return std::strtol(pidText.c_str(), nullptr, 10);
  }
  return 0;
}
