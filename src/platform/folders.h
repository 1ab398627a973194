#pragma once
// Whole files and folders for the interchange commands, with the system's reason on failure.
#include <string>
#include <string_view>
#include <vector>

// The file's bytes; false with `error` ("Permission denied", "not a regular file", "larger than
// 64 MB") otherwise. A FIFO or a device is refused rather than waited on.
bool ReadWholeFile(const std::string& path, std::string& data, std::string& error);
bool IsDirectory(const std::string& path);
// The names of the regular files in `dir` ending in `suffix`, links to one included, sorted;
// whatever else ends so is left out (ListFolder names it).
bool ListFiles(const std::string& dir, const std::string& suffix, std::vector<std::string>& names, std::string& error);
bool MakeDirectory(const std::string& dir, std::string& error);  // an existing folder is fine
bool RemoveFile(const std::string& path, std::string& error);
// Flushes the folder's entries (names made, renamed, removed) to disk; false with `error` only on
// a real I/O failure.
bool FlushFolder(const std::string& dir, std::string& error);

// The entries of a folder whose names end in `suffix` (hidden ones left out), each sorted by name:
// the regular files, with the symbolic links among them that lead to one marked, and every other
// such entry with the reason it is skipped (a link that leads nowhere or loops, a folder, a
// device, one that cannot be looked at). False, with `error`, only when the folder itself cannot
// be read.
struct FolderEntry {
  std::string name;
  bool link = false;  // a symbolic link to a regular file, not the file itself
};
struct SkippedEntry {
  std::string name;
  std::string reason;  // "a symbolic link that leads nowhere", "a folder", "Permission denied"
};
struct FolderListing {
  std::vector<FolderEntry> files;
  std::vector<SkippedEntry> skipped;
};
bool ListFolder(const std::string& dir, const std::string& suffix, FolderListing& listing, std::string& error);

// Files inside one folder, as a folder of cards another program shares with us needs them: `name`
// is one entry of `dir` (no slash), and a symbolic link there is never followed.
//
// Reads a regular file; a link or anything else is refused ("a symbolic link, not a file").
bool ReadFileInFolder(const std::string& dir, const std::string& name, std::string& data, std::string& error);
// Writes a regular file of the folder's own, through a temporary file beside it (its name fits
// the folder's longest name whatever `name` is) flushed and renamed over it, so a failure leaves
// the previous file whole and no temporary behind. An entry of that name that is no regular file
// (a link, a folder) is refused and left as it is.
// `syncFolder` false: the folder's names are not flushed after the rename; a caller writing many
// files flushes the folder once after all of them (FlushFolder).
bool WriteFileInFolder(const std::string& dir, const std::string& name, std::string_view data, std::string& error,
                       bool syncFolder = true);
// WriteFileInFolder for many files of one folder: the folder is opened, and looked at (whether it
// is append-only, the umask for new files), once for all of them.
class FolderWriter {
 public:
  explicit FolderWriter(const std::string& dir);
  ~FolderWriter();
  FolderWriter(const FolderWriter&) = delete;
  FolderWriter& operator=(const FolderWriter&) = delete;
  bool Write(const std::string& name, std::string_view data, std::string& error, bool syncFolder = true);

 private:
  int dirFd_ = -1;
  int openError_ = 0;
  bool appendOnly_ = false;
  unsigned newFileMode_ = 0644;
};
// Removes a regular file; a link or anything else is refused and left as it is. One that is not
// there is no failure.
bool RemoveFileInFolder(const std::string& dir, const std::string& name, std::string& error);
// Removes the temporary files of WriteFileInFolder for names ending in `suffix` that a killed run
// left in `dir`: only the user's own, and none that a write still going on holds. The number
// removed.
int RemoveStaleTemporariesInFolder(const std::string& dir, const std::string& suffix);
