#pragma once
// The interchange commands run in-process, as `dlv13 --import ...` runs them, with no environment.
#include <sstream>
#include <string>
#include <vector>

#include "interchange/commands.h"

inline std::string NoEnv(const char*) { return ""; }

struct Outcome {
  int status;
  std::string out, err;
};

inline Outcome Dlv(const std::vector<std::string>& args, const std::string& input = "") {
  std::ostringstream out, err;
  std::istringstream in(input);
  const int status = RunInterchange(args, out, err, in, NoEnv);
  return {status, out.str(), err.str()};
}
