#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Why the last failing call of a Files object failed, for the messages at exit.
struct FileFailure {
  // A symbolic link that the shared-directory rule does not let us follow (or one that loops or
  // points nowhere we may create): the file itself was never touched.
  bool refusedLink = false;
  std::string reason;  // "" when unknown
};

// File access for the data files. Names are relative to the current directory.
//
// Every open follows symbolic links as the kernel's protected-symlinks rule does: in a sticky,
// world-writable directory a link is followed only when it belongs to the user running the program
// or to the directory's owner. A link in the user's own directory works as the file it names.
class Files {
 public:
  virtual ~Files() = default;
  virtual bool Exists(const std::string& name) = 0;
  virtual std::optional<std::string> ReadAll(const std::string& name) = 0;
  // At most `maxBytes` from the start of the file, without reading the rest.
  virtual std::optional<std::string> ReadHead(const std::string& name, size_t maxBytes) {
    std::optional<std::string> all = ReadAll(name);
    if (all && all->size() > maxBytes) all->resize(maxBytes);
    return all;
  }
  // Writes a temporary file beside `name` (beside a link's target), flushes it to disk and
  // renames it over `name`, so a failure leaves the previous file whole.
  virtual bool WriteAtomic(const std::string& name, std::string_view data) = 0;
  // Appends (creating the file when missing) and flushes.
  virtual bool Append(const std::string& name, std::string_view data) = 0;
  // Removes the temporary files of rewrites of `name` that a killed run left behind.
  virtual void RemoveStaleTemporaries(const std::string& /*name*/) {}
  virtual FileFailure LastFailure() const { return {}; }
  virtual std::string CurrentDir() = 0;
  virtual bool ChangeDir(const std::string& dir) = 0;
};

class DiskFiles : public Files {
 public:
  bool Exists(const std::string& name) override;
  std::optional<std::string> ReadAll(const std::string& name) override;
  std::optional<std::string> ReadHead(const std::string& name, size_t maxBytes) override;
  bool WriteAtomic(const std::string& name, std::string_view data) override;
  bool Append(const std::string& name, std::string_view data) override;
  void RemoveStaleTemporaries(const std::string& name) override;
  FileFailure LastFailure() const override { return failure_; }
  std::string CurrentDir() override;
  bool ChangeDir(const std::string& dir) override;

 private:
  std::optional<std::string> Read(const std::string& name, size_t maxBytes, bool wholeOrNothing);
  bool Fail(std::string reason, bool refusedLink = false);
  bool FailErrno(const std::string& what);

  FileFailure failure_;
};

// The file `name` stands for once its symbolic links are followed under the shared-directory rule:
// the path of something that is not a link (or does not exist yet, to be created there). "" when a
// link may not be followed or loops; `failure` then says why.
std::string FollowLinksSafely(const std::string& name, FileFailure& failure);
