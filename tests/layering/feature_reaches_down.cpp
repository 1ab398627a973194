// Compiled with the directory feature's include folders: the layers below it are in reach.
#include "runtime/app.h"
#include "screen/windows.h"

int LayeringReachesDown() { return kPopupWindow; }
