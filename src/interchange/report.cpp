/*
 * Sends messages to the error stream, prompt lines at once and held kinds only when Finish runs.
 * Finish prints a kind line by line while all its lines were kept, and otherwise as one summary
 * with its count and first items. The optional copy stream gets each held line in full, so a
 * summary shortens only what the error stream shows.
 */
#include "interchange/report.h"

#include <algorithm>
#include <ostream>

void Report::Write(const std::string& line) {
  err_.write(line.data(), static_cast<std::streamsize>(line.size()));
  err_.flush();
  if (copy_ != nullptr) copy_->write(line.data(), static_cast<std::streamsize>(line.size()));
}

std::string WithThousands(long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  // Working from the right keeps earlier positions valid: "1234567" gets a comma at 4, then at 1,
  // giving "1,234,567".
  for (size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  return n < 0 ? "-" + digits : digits;
}

// Needs `copy_` to be set; Held checks that before calling.
void Report::Copy(const std::string& heldLine) {
  const std::string whole = "dlv13: " + heldLine + "\n";
  copy_->write(whole.data(), static_cast<std::streamsize>(whole.size()));
}

void Report::Discard() {
  for (Kind& k : kinds_) k = Kind{};
}

void Report::Finish() {
  // The kinds that stayed within a screenful, line by line in the order they came.
  std::vector<const HeldLine*> lines;
  for (const Kind& k : kinds_)
    if (k.count <= static_cast<long>(kHeldLines))
      for (const HeldLine& h : k.held) lines.push_back(&h);
  // `order` runs across the kinds, so their lines interleave as they arrived.
  std::sort(lines.begin(), lines.end(), [](const HeldLine* a, const HeldLine* b) { return a->order < b->order; });
  for (const HeldLine* h : lines) {
    const std::string line = "dlv13: " + h->line + "\n";
    err_.write(line.data(), static_cast<std::streamsize>(line.size()));
    err_.flush();
  }
  // Indexed by ReportKind's value, so both must keep the same order.
  static constexpr const char* kWhat[] = {"fields were cut or changed on the way in", "numbers were already present",
                                          "numbers found no room", "cards had neither a name nor a number and were left out"};
  for (size_t i = 0; i < kinds_.size(); ++i) {
    const Kind& k = kinds_[i];
    if (k.count <= static_cast<long>(kHeldLines)) continue;
    std::string line = "dlv13: " + WithThousands(k.count) + " " + kWhat[i] + "; the first " +
                       std::to_string(k.held.size()) + ": ";
    for (size_t h = 0; h < k.held.size(); ++h) line += (h > 0 ? ", " : "") + k.held[h].item;
    line += copy_ != nullptr ? "; every one in " + copyName_ : "; every one with --report FILE";
    line += '\n';
    err_.write(line.data(), static_cast<std::streamsize>(line.size()));
    err_.flush();
  }
  Discard();
}
