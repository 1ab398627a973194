#include "directory/delete_entry.h"

#include "shell/app.h"

// Not built yet: the key is ignored.
void DeleteEntry(App&) {}
