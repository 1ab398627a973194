#pragma once
// The platform's own: how a file of a folder is replaced through a temporary file beside it, for
// DiskFiles and the folder functions alike.
#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

// The start of the temporary names of rewrites of `base` in a folder whose names are at most
// `nameMax` bytes: "." base ".", base cut (at a character's start) so that six more letters fit.
std::string TemporaryStem(const std::string& base, size_t nameMax);
// Whether `entry` is such a temporary name: the stem and six letters or digits.
bool IsTemporaryOf(std::string_view entry, const std::string& base, size_t nameMax);
// The longest name the folder takes (255 where it cannot say).
size_t LongestName(int dirFd);
// Whether the folder takes new entries but lets none be renamed or removed (chattr +a).
bool AppendOnlyFolder(int dirFd);
// Opens a new temporary file in the folder, with a name from TemporaryStem; -1 with errno set.
// `tmp` gets its name.
int CreateTemporary(int dirFd, const std::string& base, std::string& tmp);
// Flushes the folder's entries to disk; false only on a real I/O failure.
bool SyncFolder(int dirFd);

struct ReplaceRequest {
  int dirFd = -1;            // the folder (O_PATH is enough)
  std::string base;          // the file's name in it
  FileContent data = std::string_view();
  mode_t mode = 0644;
  std::optional<uid_t> keepOwner;  // chown the new file to this owner and `keepGroup` where we may
  gid_t keepGroup = 0;
  bool newFileOnly = false;  // fail with EEXIST where `base` is there, never replace it
  bool syncFolder = true;    // false: the caller flushes the folder once after many files
  // What the caller writing many files of the folder has looked at already: whether the folder is
  // append-only (unset: looked at here), and that it has just found no entry named `base`.
  std::optional<bool> appendOnly;
  bool knownMissing = false;
};
struct ReplaceOutcome {
  bool ok = false;
  bool noTemporary = false;    // the temporary file could not be made (errno in `error`)
  bool folderRefused = false;  // the folder takes no renamed file here: the file may go in place
  std::string why;             // the failing step and the system's reason
  int error = 0;
  struct stat written {};      // what was written, on success
};
// Writes `data` to a new temporary file, flushes it and renames it over `base` (a link takes its
// place where `newFileOnly`). No temporary file is left behind, whatever fails.
ReplaceOutcome ReplaceInFolder(const ReplaceRequest& request);
