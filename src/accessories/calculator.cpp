#include "accessories/calculator.h"

#include "shell/app.h"

// Not built yet: the key is ignored.
void Calculator(App&) {}
