#include "config/config_file.h"

#include "shell/app.h"

// Not built yet: defaults are used and nothing is written.
std::string FormatConfig(const AppConfig&) { return {}; }
bool ParseConfig(std::string_view, AppConfig&, long&) { return false; }
void LoadConfig(App&) {}
void SaveConfig(App&) {}
