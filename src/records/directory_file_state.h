#pragma once
#include <string>

// What the start-up load found out about the directory file. A file that is there but could not
// be read is never overwritten: every save is refused for the rest of the run.
struct DirectoryFileState {
  bool loadFailed = false;
  std::string reason;  // why, as said at exit
};
