#include "accessories/area_codes.h"

#include "shell/app.h"

// Not built yet: the key is ignored.
void AreaCodes(App&) {}
