#pragma once
// The program's load and save of the phonelis of its data directory.
#include "records/phonelis_file.h"

class App;

void LoadDirectory(App& app);
void SaveDirectory(App& app);
