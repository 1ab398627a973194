// Built as part of the directory feature: the program layer above it must be out of reach, so
// this file must not compile.
#include "app/program.h"

int LayeringIncludesProgram() { return 0; }
