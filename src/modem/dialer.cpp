#include "modem/dialer.h"

#include "shell/app.h"

// Not built yet: the key is ignored.
void DialEntry(App&) {}
void DialTypedNumber(App&) {}
