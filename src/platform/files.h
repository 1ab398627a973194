#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Why the last failing call of a Files object failed, for the messages at exit.
struct FileFailure {
  // Refused before the file was touched: in a shared directory, another user's link or file (see
  // Files), or a link that loops or points nowhere we may create.
  bool refused = false;
  std::string reason;  // "" when unknown
  int error = 0;       // the system's error number behind it, 0 when there is none
  // A rewrite found the file there but could not replace it through a new file beside it (a
  // folder that cannot be written or is append-only, a file mounted on its own): the file itself
  // may still be rewritten in place.
  bool directoryRefused = false;
  // Refused as another user's file or link in a shared directory (else, when refused, a link that
  // loops or leads nowhere).
  bool foreign = false;
  bool foreignLink = false;

  // The system's word for it where there is one ("Permission denied"), else the reason.
  std::string Brief() const;
};

// A file as it was seen at one moment. Any rewrite gives another version: a new inode (a rename
// over it), another size or another modification time.
struct FileStamp {
  unsigned long long device = 0, inode = 0;
  long long size = 0;
  long long modifiedNs = 0;
  unsigned permissions = 0;  // not part of the version: a chmod changes no bytes
  // Owned by the user running the program (or root) and writable by no one else: a file fit to
  // name commands to run (the rule ssh applies to its configuration). Not part of the version.
  bool guarded = false;

  bool SameVersionAs(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs;
  }
};

// What a write puts in a file: bytes in one run, or in pieces given one after the other, so that
// a file made of many records need not be built whole in memory first. It only refers to the
// bytes (or to what the pieces are made from), which must outlive it.
class FileContent {
 public:
  using Sink = std::function<bool(std::string_view)>;
  // Gives every piece to the sink in order; false as soon as the sink is.
  using Pieces = std::function<bool(const Sink&)>;

  // Not explicit: any text is content.
  FileContent(std::string_view whole) : size_(whole.size()), whole_(whole) {}
  FileContent(const std::string& whole) : FileContent(std::string_view(whole)) {}
  FileContent(const char* whole) : FileContent(std::string_view(whole)) {}
  // `size` is the pieces' length together; a write checks it.
  FileContent(size_t size, Pieces pieces) : size_(size), pieces_(std::move(pieces)) {}

  size_t Size() const { return size_; }
  bool InPieces() const { return static_cast<bool>(pieces_); }
  bool WriteTo(const Sink& sink) const { return pieces_ ? pieces_(sink) : sink(whole_); }
  std::string Whole() const;

 private:
  size_t size_;
  std::string_view whole_;
  Pieces pieces_;
};

struct WriteOptions {
  // The file's permissions; unset: the old file's, or 0644 less the umask for a new one.
  std::optional<unsigned> permissions = std::nullopt;
  // Never replaces a file: fails with EEXIST when `name` is there.
  bool newFileOnly = false;
  // False: the folder's entries are not flushed after the rename; the caller writing many files
  // flushes the folder once at the end (FlushFolder). The file itself is flushed either way.
  bool syncFolder = true;
};

// File access for the data files. A relative name is taken from the current directory.
//
// Every open follows symbolic links as the kernel's protected-symlinks rule does: in a sticky,
// world-writable directory a link is followed only when it belongs to the user running the program
// or to the directory's owner. A link in the user's own directory works as the file it names. The
// same holds for the file itself: in such a directory one that belongs to neither is not used.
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
  virtual bool WriteAtomic(const std::string& name, const FileContent& data, const WriteOptions& options) = 0;
  bool WriteAtomic(const std::string& name, const FileContent& data) { return WriteAtomic(name, data, {}); }
  // Writes over the file from its start, flushes, then cuts it to the new length; the file keeps
  // its permissions. Not safe from a crash in the middle: only for a file whose folder takes no
  // new file.
  virtual bool WriteInPlace(const std::string& /*name*/, const FileContent& /*data*/) { return false; }
  // WriteAtomic, and where the folder takes no new file while the file itself may be written
  // (a read-only or shared folder), WriteInPlace: the change is kept either way.
  bool Rewrite(const std::string& name, const FileContent& data, const WriteOptions& options = {});
  // Gives the file `name` stands for the second name `alias` without copying a byte: in one step
  // over whatever `alias` was when `replace`, else failing with EEXIST when `alias` is there.
  // Fails where the two cannot share the file (another file system, a folder that cannot be
  // written); a copy is then the way.
  virtual bool LinkAs(const std::string& /*name*/, const std::string& /*alias*/, bool /*replace*/) { return false; }
  // The version of the file now, following links as every open does; nullopt when it is not
  // there or cannot be looked at (LastFailure says which).
  virtual std::optional<FileStamp> Stamp(const std::string& /*name*/) { return std::nullopt; }
  // The version the last successful write left (a rewrite's own, whatever happens after it).
  virtual std::optional<FileStamp> LastWritten() const { return std::nullopt; }
  // The version the last successful read read, seen on the descriptor it read from.
  virtual std::optional<FileStamp> LastRead() const { return std::nullopt; }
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
  using Files::WriteAtomic;
  bool WriteAtomic(const std::string& name, const FileContent& data, const WriteOptions& options) override;
  bool WriteInPlace(const std::string& name, const FileContent& data) override;
  bool LinkAs(const std::string& name, const std::string& alias, bool replace) override;
  std::optional<FileStamp> Stamp(const std::string& name) override;
  std::optional<FileStamp> LastWritten() const override { return written_; }
  std::optional<FileStamp> LastRead() const override { return read_; }
  bool Append(const std::string& name, std::string_view data) override;
  void RemoveStaleTemporaries(const std::string& name) override;
  FileFailure LastFailure() const override { return failure_; }
  std::string CurrentDir() override;
  bool ChangeDir(const std::string& dir) override;

 private:
  std::optional<std::string> Read(const std::string& name, size_t maxBytes, bool wholeOrNothing);
  bool Fail(std::string reason, bool refused = false, int error = 0);
  bool FailErrno(const std::string& what);

  FileFailure failure_;
  std::optional<FileStamp> written_, read_;
};

// Writes all of `data` to `fd`, through interrupted and partial writes; false, with errno set,
// when the descriptor takes no more.
bool WriteFully(int fd, std::string_view data);
// All of the content to `fd`, its pieces gathered into few writes; false, with errno set, when the
// descriptor takes no more or the pieces are not the length the content says (EIO).
bool WriteContent(int fd, const FileContent& data);

// The file `name` stands for once its symbolic links are followed under the shared-directory rule:
// the path of something that is not a link (or does not exist yet, to be created there). "" when a
// link may not be followed or loops, or the file may not be used; `failure` then says why.
std::string FollowLinksSafely(const std::string& name, FileFailure& failure);

// Whether two paths name one file (the same device and inode, links followed): false when either
// is not there.
bool SameFile(const std::string& a, const std::string& b);

// Writes `data` to something that is no plain file (a device such as /dev/null, a pipe named
// /dev/stdout, a FIFO with a reader): opened for writing as it is, never created or replaced.
// False with `error` ("it is a folder", "No such file or directory") otherwise.
bool WriteToDevice(const std::string& path, std::string_view data, std::string& error);
// Whether the path is there and is no plain file (a device, a pipe, a folder, ...), links followed.
bool IsSpecialFile(const std::string& path);
