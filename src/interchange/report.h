#pragma once
// The commands' messages on standard error: one line a problem, "dlv13: " in front, each line
// leaving in one write so that lines of two programs never interleave mid-line.
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

// Outside text (a name from a card, a file name, an option from the command line) as a message
// or a listing shows it: control codes, C1 codes, bidirectional overrides and bytes that are no
// UTF-8 become '?', and a text longer than `limit` characters is cut, with "..." after it.
constexpr size_t kShownTextLimit = 120;
std::string Shown(std::string_view text, size_t limit = kShownTextLimit);
// The same without the cut, for a message already made of parts (a reader's warning that names
// its card).
inline std::string ShownWhole(std::string_view text) { return Shown(text, text.size()); }

class Report {
 public:
  explicit Report(std::ostream& err) : err_(err) {}

  // "dlv13: " and the parts, one line. Parts from outside go through Shown first.
  template <class... Parts>
  void Line(const Parts&... parts) {
    std::string line = "dlv13: ";
    (Append(line, parts), ...);
    line += '\n';
    Write(line);
  }

 private:
  static void Append(std::string& line, std::string_view part) { line += part; }
  static void Append(std::string& line, char part) { line += part; }
  template <class Number>
    requires std::is_arithmetic_v<Number>
  static void Append(std::string& line, Number n) {
    line += std::to_string(n);
  }
  void Write(const std::string& line);

  std::ostream& err_;
};
