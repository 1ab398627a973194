/*
 * Turns a command line into argument words and then puts the values of a call into them. The
 * number of words is settled before any value is seen, so {name} filled with "Pizza Place" stays
 * one argument, blank included.
 */
#include "modem/command_words.h"

#include <array>
#include <optional>
#include <utility>

#include "platform/process.h"

CommandWords SplitCommandLine(std::string_view line) {
  CommandWords out;
  std::optional<std::vector<std::string>> words = SplitCommandWords(line);
  if (!words) {
    out.error = "a quote is not closed, or the line ends in a backslash";
  } else if (words->empty()) {
    out.error = "the command is empty";
  } else {
    out.words = std::move(*words);
  }
  return out;
}

bool NeedsGlobalNumber(std::string_view text) {
  return text.find("{e164}") != std::string_view::npos || text.find("{tel}") != std::string_view::npos;
}

std::string FillPlaceholders(std::string_view word, const DialValues& v) {
  // The table points at the strings in v instead of copying them, so it must not outlive this
  // call.
  const std::array<std::pair<std::string_view, const std::string*>, 5> names{{
      {"{number}", &v.number},
      {"{digits}", &v.digits},
      {"{e164}", &v.e164},
      {"{tel}", &v.tel},
      {"{name}", &v.name},
  }};
  std::string out;
  size_t i = 0;
  while (i < word.size()) {
    bool filled = false;
    if (word[i] == '{') {
      for (const auto& [name, value] : names) {
        if (word.substr(i, name.size()) == name) {
          out += *value;
          i += name.size();
          filled = true;
          break;
        }
      }
    }
    // An unknown brace is copied as a single character and the scan goes on right behind it, so
    // "{{tel}" gives "{" followed by the value.
    if (!filled) out += word[i++];
  }
  return out;
}

std::vector<std::string> FillPlaceholders(const std::vector<std::string>& words,
                                          const DialValues& values) {
  std::vector<std::string> out;
  out.reserve(words.size());
  for (const std::string& w : words) out.push_back(FillPlaceholders(w, values));
  return out;
}
