#pragma once
// What each directory and configuration feature is handed of App. Made here, in the one layer that
// sees App whole, so that a feature reaches only the records its handle names.
#include "config/config_file.h"
#include "directory/directory_file.h"
#include "directory/directory_screen.h"
#include "runtime/app.h"

inline DirectoryView DirectoryViewOf(App& app) { return {app, app.directory, app.config}; }

inline DirectoryFile DirectoryFileOf(App& app) {
  return {DirectoryViewOf(app), app.platform.files, app.platform.clock, app.options.dataDir, app.directoryFile,
          app.exitMessages};
}

inline ConfigFile ConfigFileOf(App& app) {
  return {app, app.platform.files, app.options.dataDir, app.config, app.exitMessages};
}
