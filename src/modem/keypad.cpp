#include "modem/keypad.h"

#include "shell/app.h"

// Not built yet: the key is ignored.
void ManualDial(App&) {}
