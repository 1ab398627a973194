#pragma once
// F: the incremental find window over the directory screen.
#include <string_view>

#include "directory/directory_screen.h"
#include "records/phone_entry.h"

void FindEntry(DirectoryView view);
// A paste at the directory screen: the find window with the paste's first line typed in, or the
// bell when that line is empty.
void FindPastedText(DirectoryView view);

// The longest search text the find window accepts.
constexpr int kFindTextMax = 21;

// First entry from `start` to the last (1-based) whose whole 89-character text contains `text`,
// letters matched without regard to case (also the code page's pairs such as é and É); 0 when
// there is none. An empty text matches the entry at `start`.
int FindText(const DirectoryTable& table, int start, std::string_view text);
