#include "directory/entry_form.h"

#include "shell/app.h"

// Not built yet: the key is ignored.
void InsertEntry(App&) {}
void EditEntry(App&) {}
void EditNotes(App&) {}
