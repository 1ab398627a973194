#pragma once
// What the program has to tell the user once the full screen is gone: main prints these on
// standard error after the terminal is restored. One message per topic (a file name, "modem"), so
// a later success can take back the report of an earlier failure.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    for (const auto& m : messages_) lines.push_back(Printable(m.second));
    return lines;
  }
  const std::string* Find(const std::string& topic) const {
    for (const auto& m : messages_)
      if (m.first == topic) return &m.second;
    return nullptr;
  }

 private:
  // Printable ASCII and whole UTF-8 characters from U+00A0 up stay; control characters (C0, DEL,
  // C1) and broken sequences become '?'.
  static std::string Printable(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
        ++i;
        continue;
      }
      const size_t length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
      bool whole = length > 0 && i + length <= text.size() && c < 0xF5;
      for (size_t k = 1; whole && k < length; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
      // C2 80-C2 9F are the C1 control characters.
      if (whole && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) whole = false;
      if (whole) {
        out.append(text.substr(i, length));
        i += length;
      } else {
        out += '?';
        ++i;
      }
    }
    return out;
  }

  std::vector<std::pair<std::string, std::string>> messages_;
};
