/*
 * Turns the command line's words into an InterchangeRequest. One pass over the words collects
 * options and the single command, each taking the words that belong to it. Only then are the
 * combinations and the format name checked, because options may stand before or after the command
 * they go with. The word table also serves the quick test for whether any command is present, and
 * the usage text is built from the format list.
 */
#include "interchange/request.h"

#include <optional>

#include "interchange/report.h"

namespace {

struct CommandWord {
  const char* word;
  InterchangeCommand command;
  const char* argument;  // what it needs after it, for the message when it is missing; null: nothing
};

constexpr CommandWord kCommandWords[] = {
    {"--export", InterchangeCommand::kExport, nullptr},  // a format, then an optional file
    {"--import", InterchangeCommand::kImport, "a file or folder"},
    {"--query", InterchangeCommand::kQuery, "a text"},
    {"--lookup", InterchangeCommand::kLookup, "a number"},
    {"--list", InterchangeCommand::kList, nullptr},
    {"--sync", InterchangeCommand::kSync, "the folder to sync with"},
    {"--mutt-query", InterchangeCommand::kMuttQuery, "a text"},
};

// Matches the whole word only. The pointer leads into the constant table, so the parser can keep
// it to name the first command when a second one turns up.
const CommandWord* FindCommandWord(const std::string& a) {
  for (const CommandWord& c : kCommandWords)
    if (a == c.word) return &c;
  return nullptr;
}

// The value of "--name VALUE" or "--name=VALUE"; nullopt when `a` is neither form of `name`.
// `missing` is set when the value is absent.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
                                       bool& missing) {
  const std::string& a = args[i];
  // With "--dir", "--dir=x" gives "x" and "--dir=" gives an empty string, while "--directory" has
  // no '=' at that position and goes on to fail the next test.
  if (a.size() > name.size() && a.starts_with(name) && a[name.size()] == '=') return a.substr(name.size() + 1);
  if (a != name) return std::nullopt;
  // An empty string rather than nullopt, so the caller enters this option's branch and can report
  // the absent value there.
  if (i + 1 >= args.size()) {
    missing = true;
    return std::string();
  }
  // Moves the caller's index onto the value, so the loop does not read it again as an option.
  return args[++i];
}

}  // namespace

// Stops at the first error; `r` may then be partly filled and should not be used.
bool ParseInterchangeRequest(const std::vector<std::string>& args, InterchangeRequest& r, std::string& error) {
  const CommandWord* command = nullptr;
  std::string formatName;
  bool formatGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool missing = false;
    if (const auto dir = OptionValue(args, i, "--dir", missing)) {
      if (missing || dir->empty()) return error = "--dir needs a folder", false;
      r.dir = *dir;
    } else if (const auto format = OptionValue(args, i, "--format", missing)) {
      if (missing) return error = "--format needs " + ImportFormatNames(", ", " or "), false;
      // Shares `formatName` with --export, so whichever comes later on the line decides.
      formatName = *format;
      formatGiven = true;
    } else if (const auto report = OptionValue(args, i, "--report", missing)) {
      if (missing || report->empty()) return error = "--report needs a file", false;
      r.reportFile = *report;
    } else if (a == "--force") {
      r.force = true;
    } else if (a == "--reset-state") {
      r.resetState = true;
    } else if (const CommandWord* word = FindCommandWord(a)) {
      // Also refuses the same command given twice.
      if (command != nullptr) return error = std::string("one command at a time: ") + command->word + " and " + a, false;
      command = word;
      r.command = word->command;
      if (word->command == InterchangeCommand::kExport) {
        // The format word is taken unseen here and looked up after the loop.
        if (i + 1 >= args.size()) return error = "--export needs a format: " + ExportFormatNames(", ", " or "), false;
        formatName = args[++i];
        formatGiven = true;
        // The file is optional: the next word, unless it is an option.
        if (i + 1 < args.size() && (args[i + 1] == "-" || !args[i + 1].starts_with("--"))) {
          r.target = args[++i];
          r.hasTarget = true;
        }
      } else if (word->argument != nullptr) {
        // The next word is taken whatever it looks like, so "--query --list" searches for the text
        // "--list".
        if (i + 1 >= args.size()) return error = a + " needs " + word->argument, false;
        r.target = args[++i];
        r.hasTarget = true;
      }
    } else {
      error = "unknown option '" + Shown(a) + "'";
      return false;
    }
  }
  if (command == nullptr) return error = "no command", false;
  // An empty file name was refused above, so a non-empty one means --report was given.
  if (!r.reportFile.empty() && r.command != InterchangeCommand::kImport) return error = "--report goes with --import", false;
  if (r.resetState && r.command != InterchangeCommand::kSync) return error = "--reset-state goes with --sync", false;
  if (r.force && r.command != InterchangeCommand::kSync && r.command != InterchangeCommand::kImport)
    return error = "--force goes with --sync or --import", false;
  if (formatGiven) r.format = FindFormat(formatName);
  if (r.command == InterchangeCommand::kExport) {
    if (r.format == nullptr || !r.format->CanExport())
      return error = "unknown export format '" + Shown(formatName) + "' (" + ExportFormatNames() + ")", false;
    // A folder format writes into a folder, so neither a lacking target nor "-" will do.
    if (r.format->folder && (!r.hasTarget || r.target == "-"))
      return error = "--export " + std::string(r.format->name) + " needs the folder to write", false;
  } else if (r.command == InterchangeCommand::kImport && formatGiven && (r.format == nullptr || !r.format->CanImport())) {
    // Without --format an import passes with `r.format` still null.
    return error = "unknown import format '" + Shown(formatName) + "' (" + ImportFormatNames() + ")", false;
  }
  return true;
}

// Looks at every word, even one that is another option's value: "--dir --list" counts here, though
// the parser takes "--list" as the folder and then reports that there is no command.
bool IsInterchangeCommand(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (FindCommandWord(a) != nullptr) return true;
  return false;
}

std::string InterchangeUsage() {
  std::string files, folders;
  for (const InterchangeFormat& f : InterchangeFormats()) {
    if (!f.listed || !f.CanExport()) continue;
    std::string& names = f.folder ? folders : files;
    // The separator goes in only before a second or later name, so neither list starts with a bar.
    names += (names.empty() ? "" : "|") + std::string(f.name);
  }
  return "usage: dlv13 [--dir DIR] --export " + files + " [FILE]\n"
         "       dlv13 [--dir DIR] --export " + folders + " FOLDER\n"
         "       dlv13 [--dir DIR] --import FILE|FOLDER|- [--format " + ImportFormatNames("|", "|") + "] [--report FILE]\n"
         "       dlv13 [--dir DIR] --sync FOLDER [--force] [--reset-state]\n"
         "       dlv13 [--dir DIR] --query TEXT | --mutt-query TEXT | --lookup NUMBER | --list\n";
}
