#pragma once
// One program at a time on a data directory. The lock is flock on a descriptor of the directory
// itself: no lock file to create (it works in a folder the program cannot write) and none left
// behind, since the kernel drops the lock when the holder ends, however it ends.
#include <string>

// The data directory: `--dir DIR` when given, else DOLVANE_HOME, else the current directory; as
// an absolute path, so that messages name it whole and no later change of directory moves it.
std::string ChooseDataDir(const std::string& fromCommandLine, const std::string& fromEnvironment);
// A data file's path in the data directory.
std::string DataFilePath(const std::string& dir, const std::string& name);

class DataDirLock {
 public:
  DataDirLock() = default;
  ~DataDirLock();
  DataDirLock(DataDirLock&& other) noexcept;
  DataDirLock& operator=(DataDirLock&& other) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  // Takes the lock without waiting. On failure `error` is a one-line message: the directory and
  // the holding process ("... is in use by dlv13 (process 4711)"), or the system's reason.
  enum class Outcome { kTaken, kBusy, kFailed };
  Outcome TryAcquire(const std::string& dir, std::string& error);
  bool Acquire(const std::string& dir, std::string& error) { return TryAcquire(dir, error) == Outcome::kTaken; }
  bool held() const { return fd_ >= 0; }
  void Release();

  // The process holding an flock on the directory, from /proc/locks; 0 when none is found.
  static long HolderPid(const std::string& dir);

 private:
  int fd_ = -1;
};
