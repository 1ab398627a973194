#include "modem/call_log.h"

#include "shell/app.h"

// Not built yet.
void StartLogLine(App&) {}
void CompleteLogLine(App&) {}
void ViewCallLog(App&) {}
