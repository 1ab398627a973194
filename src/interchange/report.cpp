#include "interchange/report.h"

#include <algorithm>
#include <ostream>

namespace {

// The length of the UTF-8 sequence that starts with `lead`, 0 when it cannot start one.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Code points that reorder or hide the text around them (a name that turns the rest of the
// message around), or that a terminal acts on.
bool Harmful(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string Shown(std::string_view text, size_t limit) {
  std::string out;
  out.reserve(std::min(text.size(), limit * 4) + 3);
  size_t shown = 0;
  for (size_t i = 0; i < text.size();) {
    if (shown == limit) {
      out += "...";
      break;
    }
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t n = SequenceLength(lead);
    char32_t c = lead;
    bool valid = n != 0 && i + n <= text.size();
    if (valid && n > 1) {
      c = lead & (0x7F >> n);
      for (size_t k = 1; k < n && valid; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        valid = (b & 0xC0) == 0x80;
        c = (c << 6) | (b & 0x3F);
      }
      // Overlong forms, surrogates and code points past U+10FFFF are no text.
      static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
      valid = valid && c >= kLeast[n] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    }
    if (!valid) {
      out += '?';
      ++i;
    } else {
      if (Harmful(c))
        out += '?';
      else
        out.append(text.substr(i, n));
      i += n;
    }
    ++shown;
  }
  return out;
}

void Report::Write(const std::string& line) {
  err_.write(line.data(), static_cast<std::streamsize>(line.size()));
  err_.flush();
  if (copy_ != nullptr) copy_->write(line.data(), static_cast<std::streamsize>(line.size()));
}

std::string WithThousands(long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  return n < 0 ? "-" + digits : digits;
}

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
  std::sort(lines.begin(), lines.end(), [](const HeldLine* a, const HeldLine* b) { return a->order < b->order; });
  for (const HeldLine* h : lines) {
    const std::string line = "dlv13: " + h->line + "\n";
    err_.write(line.data(), static_cast<std::streamsize>(line.size()));
    err_.flush();
  }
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
