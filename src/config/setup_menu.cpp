#include "config/setup_menu.h"

#include "shell/app.h"

// Not built yet: the key is ignored.
void SetupMenu(App&) {}
