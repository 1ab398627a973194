#include "accessories/hangman.h"

#include "shell/app.h"

// Not built yet: the key is ignored.
void Hangman(App&) {}
