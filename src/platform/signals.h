#pragma once

// SIGTERM and SIGHUP end the program through its exit path: the handler only raises this flag,
// which the key reader and pauses look at.
void RequestTerminate();
bool TerminateSignalled();
void ClearTerminate();
