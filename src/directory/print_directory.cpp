#include "directory/print_directory.h"

#include "shell/app.h"

// Not built yet: the key is ignored.
void PrintDirectory(App&) {}
