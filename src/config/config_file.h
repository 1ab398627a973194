#pragma once
#include <string>
#include <string_view>

#include "records/app_config.h"

class App;

// The file's bytes for a configuration.
std::string FormatConfig(const AppConfig& config);
// Reads fields 1-16 into `config` and field 17 into `speed`; false on a read failure.
bool ParseConfig(std::string_view data, AppConfig& config, long& speed);

void LoadConfig(App& app);
void SaveConfig(App& app);
