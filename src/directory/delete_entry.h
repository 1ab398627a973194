#pragma once

#include "directory/directory_file.h"

// Del: asks "Are You Sure You Want To Delete <name>?" and on Y removes the selected entry.
void DeleteEntry(DirectoryFile file);
