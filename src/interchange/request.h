#pragma once
// What the command line asks of the commands that run without the screen.
#include <string>
#include <vector>

#include "interchange/formats.h"

enum class InterchangeCommand { kExport, kImport, kQuery, kLookup, kList, kSync, kMuttQuery };

struct InterchangeRequest {
  InterchangeCommand command = InterchangeCommand::kList;
  std::string dir;                               // --dir, or empty
  const InterchangeFormat* format = nullptr;     // --export FORMAT, --import --format F
  std::string target;                            // the file or folder, the text or the number
  bool hasTarget = false;
  std::string reportFile;                        // --import --report FILE: every message, whole
  bool force = false;       // --force: a sync against a side that is suddenly empty
  bool resetState = false;  // --reset-state: the sync state started again from both sides
};

// False, with a one-line error (outside text already shown safely), when the words are wrong.
bool ParseInterchangeRequest(const std::vector<std::string>& args, InterchangeRequest& request, std::string& error);

// Whether the arguments (without the program name) ask for one of these commands.
bool IsInterchangeCommand(const std::vector<std::string>& args);

std::string InterchangeUsage();
