#include "accessories/time_zones.h"

#include "shell/app.h"

// Not built yet: the key is ignored.
void TimeZones(App&) {}
