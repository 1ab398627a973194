#pragma once
// The commands' messages on standard error: one line a problem, "dlv13: " in front, each line
// leaving in one write so that lines of two programs never interleave mid-line.
#include <array>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/shown_text.h"

// Lines that may come by the thousand in one run (every number of a large file that found no
// room): held back, the first kHeldLines of each kind, and shown when the run is over.
enum class ReportKind { kChanged, kAlreadyPresent, kNoRoom, kLeftOut };
constexpr size_t kHeldLines = 20;

class Report {
 public:
  explicit Report(std::ostream& err) : err_(err) {}

  // Every line also goes, whole and never summed up, to this stream (--report FILE), named in
  // the summaries.
  void CopyTo(std::ostream* copy, std::string name) {
    copy_ = copy;
    copyName_ = std::move(name);
  }

  // "dlv13: " and the parts, one line. Parts from outside go through Shown first.
  template <class... Parts>
  void Line(const Parts&... parts) {
    std::string line = "dlv13: ";
    (Append(line, parts), ...);
    line += '\n';
    Write(line);
  }

  // A line of a kind that may come often (without "dlv13: "; outside text already shown), and
  // its short form for a summary, each made by a function only when it is kept or copied.
  template <class MakeLine, class MakeItem>
  void Held(ReportKind kind, const MakeLine& line, const MakeItem& item) {
    Kind& k = kinds_[static_cast<size_t>(kind)];
    ++k.count;
    const bool keep = k.held.size() < kHeldLines;
    if (!keep && copy_ == nullptr) return;
    std::string text = line();
    if (copy_ != nullptr) Copy(text);
    if (keep) k.held.push_back({order_++, std::move(text), item()});
  }
  // Shows what was held: each kind's lines in their order when there were at most kHeldLines of
  // it, else one line with their number and the first of them.
  void Finish();
  // Forgets what was held: the run changed nothing, and only its error is said.
  void Discard();
  long Count(ReportKind kind) const { return kinds_[static_cast<size_t>(kind)].count; }

 private:
  static void Append(std::string& line, std::string_view part) { line += part; }
  static void Append(std::string& line, char part) { line += part; }
  template <class Number>
    requires std::is_arithmetic_v<Number>
  static void Append(std::string& line, Number n) {
    line += std::to_string(n);
  }
  void Write(const std::string& line);
  void Copy(const std::string& heldLine);

  struct HeldLine {
    size_t order;
    std::string line, item;
  };
  struct Kind {
    long count = 0;
    std::vector<HeldLine> held;
  };
  std::ostream& err_;
  std::ostream* copy_ = nullptr;
  std::string copyName_;
  std::array<Kind, 4> kinds_;
  size_t order_ = 0;
};

// 232695 as "232,695".
std::string WithThousands(long n);
