#pragma once
// What the program has to tell the user once the full screen is gone: main prints these on
// standard error after the terminal is restored. One message per topic (a file name, "modem"), so
// a later success can take back the report of an earlier failure.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/shown_text.h"

class ExitMessages {
 public:
  void Set(const std::string& topic, std::string text) {
    for (auto& [t, message] : messages_)
      if (t == topic) {
        message = std::move(text);
        return;
      }
    messages_.emplace_back(topic, std::move(text));
  }
  void Clear(const std::string& topic) {
    std::erase_if(messages_, [&](const auto& m) { return m.first == topic; });
  }
  // Safe to write to a terminal: a file name in a message may come from a planted link.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& m : messages_) lines.push_back(ShownWhole(m.second));
    return lines;
  }
  const std::string* Find(const std::string& topic) const {
    for (const auto& m : messages_)
      if (m.first == topic) return &m.second;
    return nullptr;
  }

 private:
  std::vector<std::pair<std::string, std::string>> messages_;
};
