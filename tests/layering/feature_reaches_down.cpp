// Built as part of the directory feature: the layers below it are in reach.
#include "runtime/app.h"
#include "screen/windows.h"

int LayeringReachesDown() { return kPopupWindow; }
