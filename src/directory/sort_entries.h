#pragma once
// S: sorts the directory and rewrites the file when anything moved.
#include "directory/directory_file.h"
#include "records/phone_entry.h"

void SortEntries(DirectoryFile file);

// True when no entry is greater than the one after it (bytes compared unsigned).
bool EntriesInOrder(const DirectoryTable& table);

// Sorts the entries in place by Shell's method, halving the gap from count / 2 down to 1.
void ShellSortEntries(DirectoryTable& table);
