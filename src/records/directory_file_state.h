#pragma once
#include <optional>
#include <string>

#include "platform/files.h"
#include "records/sync_state.h"

// What the start-up load found out about the directory file. A file that is there but could not
// be read is never overwritten: every save is refused for the rest of the run.
struct DirectoryFileState {
  bool loadFailed = false;
  std::string reason;  // why, as said at exit
  // The version read at start-up, then the one each save wrote: a file found otherwise at the
  // next save was changed by another program meanwhile.
  std::optional<FileStamp> stamp;
  // The links of the entries to the cards of a synced folder, kept right at every save.
  ProgramSyncLinks sync;
};
