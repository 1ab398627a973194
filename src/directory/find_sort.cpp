#include "directory/find_sort.h"

#include "shell/app.h"

// Not built yet: the key is ignored.
void FindEntry(App&) {}
void SortEntries(App&) {}
