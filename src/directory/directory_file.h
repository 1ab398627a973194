#pragma once
// The program's load and save of the phonelis of its data directory.
#include <string>

#include "directory/directory_screen.h"
#include "records/phonelis_file.h"

class Clock;
class ExitMessages;
class Files;
struct DirectoryFileState;

// The phonelis of the data directory with what the run knows of it, and what a load or save goes
// through: the files, the clock (a save's backup), the exit messages, and the screen for the
// "Please Wait" pop-up, the disk-error notice and the list after a save. Made by the program
// layer from App; a handle of references, passed by value.
struct DirectoryFile {
  DirectoryView view;
  Files& files;
  Clock& clock;
  const std::string& dataDir;
  DirectoryFileState& state;
  ExitMessages& exitMessages;
};

void LoadDirectory(DirectoryFile file);
void SaveDirectory(DirectoryFile file);
