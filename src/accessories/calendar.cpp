#include "accessories/calendar.h"

#include "shell/app.h"

// Not built yet: the key is ignored.
void Calendar(App&) {}
