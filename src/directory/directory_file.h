#pragma once
#include <string>
#include <string_view>

#include "records/phone_entry.h"

class App;

// The file's bytes for the table's entries.
std::string FormatDirectory(const DirectoryTable& table);
// Fills the table and its count with the entries read. False when the file ended before the
// count line promised (the entries read stay).
bool ParseDirectory(std::string_view data, DirectoryTable& table);

void LoadDirectory(App& app);
void SaveDirectory(App& app);
