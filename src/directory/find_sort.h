#pragma once
#include <string_view>

#include "records/phone_entry.h"

class App;

// F: the incremental find window. S: sorts the directory and rewrites the file when anything moved.
void FindEntry(App& app);
// A paste at the directory screen: the find window with the paste's first line typed in, or the
// bell when that line is empty.
void FindPastedText(App& app);
void SortEntries(App& app);

// The longest search text the find window accepts.
constexpr int kFindTextMax = 21;

// First entry from `start` to the last (1-based) whose whole 89-character text contains `text`,
// letters a-z matched without regard to case; 0 when there is none. An empty text matches the
// entry at `start`.
int FindText(const DirectoryTable& table, int start, std::string_view text);

// True when no entry is greater than the one after it (bytes compared unsigned).
bool EntriesInOrder(const DirectoryTable& table);

// Sorts the entries in place by Shell's method, halving the gap from count / 2 down to 1.
void ShellSortEntries(DirectoryTable& table);
