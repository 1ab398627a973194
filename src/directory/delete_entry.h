#pragma once
#include "directory/phone_entry.h"

class App;

// Del: asks "Are You Sure You Want To Delete <name>?" and on Y removes the selected entry.
void DeleteEntry(App& app);

// Removes entry `selection` of `count`, closing the gap. The last entry is not removed but
// blanked, so the count then stays as it was.
void RemoveEntry(DirectoryTable& table, int& count, int selection);
