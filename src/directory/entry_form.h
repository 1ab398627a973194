#pragma once

#include "directory/directory_file.h"

// Ins: a blank entry in front of the selected one, then the form on it.
void InsertEntry(DirectoryFile file);
// E: the form over the selected row: name, number and notes in turn, again while notes end in Tab.
void EditEntry(DirectoryFile file);
// N: the notes of the selected entry, then the form if they end in Tab.
void EditNotes(DirectoryFile file);
