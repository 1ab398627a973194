#pragma once
#include <string>
#include <string_view>

#include "records/app_config.h"

class ExitMessages;
class Files;
class PopupScreen;

// confdat.dat in the data directory and the settings it holds, with what a load or save reports
// through: the exit messages and, for a failed save, the disk-error notice on the screen. Made by
// the program layer from App; a handle of references, passed by value.
struct ConfigFile {
  PopupScreen& screen;
  Files& files;
  const std::string& dataDir;
  AppConfig& config;
  ExitMessages& exitMessages;
};

// The file's bytes for a configuration.
std::string FormatConfig(const AppConfig& config);
// Reads fields 1-16 into `config` and field 17 into `speed`; false on a read failure.
bool ParseConfig(std::string_view data, AppConfig& config, long& speed);

// The settings from the file, or the defaults when it is missing, unreadable or cut short; a speed
// given on the command line stays.
void LoadConfig(ConfigFile file, bool speedFromCommandLine);
void SaveConfig(ConfigFile file);
