#include "directory/quick_memo.h"

#include "shell/app.h"

// Not built yet: the key is ignored.
void QuickMemo(App&) {}
