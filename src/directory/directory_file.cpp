#include "directory/directory_file.h"

#include "shell/app.h"

// Not built yet.
std::string FormatDirectory(const DirectoryTable&, int) { return {}; }
bool ParseDirectory(std::string_view, DirectoryTable&, int& count) { count = 0; return true; }
void LoadDirectory(App&) {}
void SaveDirectory(App&) {}
