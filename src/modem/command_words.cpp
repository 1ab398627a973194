#include "modem/command_words.h"

#include <array>
#include <utility>

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

CommandWords SplitCommandLine(std::string_view line) {
  CommandWords out;
  std::string word;
  bool inWord = false;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (Blank(c)) {
      if (inWord) out.words.push_back(std::move(word));
      word.clear();
      inWord = false;
      ++i;
      continue;
    }
    inWord = true;
    if (c == '\'') {
      const size_t end = line.find('\'', i + 1);
      if (end == std::string_view::npos) {
        out.error = "a single quote is not closed";
        return out;
      }
      word.append(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) {
          out.error = "a double quote is not closed";
          return out;
        }
        const char d = line[i];
        if (d == '"') {
          ++i;
          break;
        }
        // Inside double quotes a backslash escapes only what a shell lets it escape there.
        if (d == '\\' && i + 1 < line.size() &&
            (line[i + 1] == '"' || line[i + 1] == '\\' || line[i + 1] == '$' || line[i + 1] == '`')) {
          word += line[i + 1];
          i += 2;
          continue;
        }
        word += d;
        ++i;
      }
    } else if (c == '\\') {
      if (i + 1 >= line.size()) {
        out.error = "the line ends in a backslash";
        return out;
      }
      word += line[i + 1];
      i += 2;
    } else {
      word += c;
      ++i;
    }
  }
  if (inWord) out.words.push_back(std::move(word));
  if (out.words.empty() && out.error.empty()) out.error = "the command is empty";
  return out;
}

std::string FillPlaceholders(std::string_view word, const DialValues& v) {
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
