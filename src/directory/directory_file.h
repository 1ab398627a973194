#pragma once
#include <string>
#include <string_view>

#include "directory/phone_entry.h"

class App;

// The file's bytes for the first `count` entries.
std::string FormatDirectory(const DirectoryTable& table, int count);
// Fills the table; `count` gets the entries read. False when the file ended before the count
// line promised (the entries read stay).
bool ParseDirectory(std::string_view data, DirectoryTable& table, int& count);

void LoadDirectory(App& app);
void SaveDirectory(App& app);
