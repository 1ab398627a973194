#pragma once
// Command lines for the command dial route, taken apart without a shell by the platform's command
// words (quotes and backslashes as a shell reads them, nothing expanded). Placeholders are filled
// inside each word afterwards, so no text from the directory can become another argument or a
// command.
#include <string>
#include <string_view>
#include <vector>

struct CommandWords {
  std::vector<std::string> words;
  std::string error;  // "" when the line is well formed
};

CommandWords SplitCommandLine(std::string_view line);

// The values of the placeholders for one call.
struct DialValues {
  std::string number;  // {number}: the dial number as the modem would get it
  std::string digits;  // {digits}: the same without separators
  std::string e164;    // {e164}
  std::string tel;     // {tel}: the RFC 3966 URI
  std::string name;    // {name}: the entry's name, UTF-8
};

// Whether the text uses {e164} or {tel}, which need the telephone-number module.
bool NeedsGlobalNumber(std::string_view text);

// Replaces {number}, {digits}, {e164}, {tel} and {name} in one pass; any other text in braces
// stays as it is, and text that a placeholder brought in is never looked at again.
std::string FillPlaceholders(std::string_view word, const DialValues& values);
std::vector<std::string> FillPlaceholders(const std::vector<std::string>& words,
                                          const DialValues& values);
