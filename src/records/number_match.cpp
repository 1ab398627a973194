/*
 * Finds the directory entries whose number equals one given as a plain number or as a SIP or tel
 * address. NumberOfCaller first strips the address down to a number, and NumberMatcher derives
 * from it a digits key, a short tail and, on demand, an E.164 reading. MatchingEntries runs one
 * matcher over the whole table, so that reading is cached in the matcher and shared by all
 * entries.
 */
#include "records/number_match.h"

#include <algorithm>

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A URI's user part may escape "+" and "#" as %2B and %23.
std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both hex digits must lie inside the text; otherwise the '%' is copied as it stands. "%2B"
    // gives 2 * 16 + 11 = 43, which is '+'.
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of a URI parameter (";ext=12"), "" when absent.
std::string Parameter(std::string_view params, std::string_view name) {
  // Lowering ASCII letters keeps the length, so a position found in the lowered copy also fits
  // params. The name must be given in lower case, and params must still begin with its ';'.
  const std::string lower = Lower(params);
  const std::string key = ";" + std::string(name) + "=";
  const size_t at = lower.find(key);
  if (at == std::string::npos) return "";
  const std::string_view value = params.substr(at + key.size());
  return std::string(value.substr(0, value.find(';')));
}

std::string OnlyDigits(std::string_view s) {
  std::string out;
  for (const char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

}  // namespace

std::string NumberOfCaller(std::string_view text) {
  std::string_view s = Trimmed(text);
  // A display form: "Ann" <sip:...> or <tel:...>.
  if (const size_t open = s.find('<'); open != std::string_view::npos) {
    const size_t close = s.find('>', open);
    // Without a closing '>' the rest of the text is taken.
    s = s.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
  }
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  s = Trimmed(s);
  // Five characters are enough for the longest scheme tested, "sips:"; substr stops early on
  // shorter text.
  const std::string lower = Lower(s.substr(0, 5));
  std::string number;
  if (lower.rfind("sip:", 0) == 0 || lower.rfind("sips:", 0) == 0) {
    std::string_view rest = s.substr(s.find(':') + 1);
    const size_t at = rest.find('@');
    if (at == std::string_view::npos) return "";  // a host alone carries no number
    rest = rest.substr(0, at);
    number = PercentDecoded(rest.substr(0, rest.find(';')));
  } else if (lower.rfind("tel:", 0) == 0) {
    const std::string_view rest = s.substr(4);
    const size_t semicolon = rest.find(';');
    number = PercentDecoded(rest.substr(0, semicolon));
    if (semicolon != std::string_view::npos) {
      const std::string_view params = rest.substr(semicolon);
      const std::string context = Parameter(params, "phone-context");
      // A context that doesn't start with '+', such as a domain name, is ignored. With context
      // "+1212", "5550100" becomes "+12125550100".
      if (!number.empty() && number[0] != '+' && !context.empty() && context[0] == '+')
        number = context + number;  // a local number inside a global prefix
      if (const std::string ext = Parameter(params, "ext"); !ext.empty()) number += " ext. " + ext;
    }
  } else {
    number = std::string(s);
  }
  const size_t first = number.find_first_not_of(" \t");
  if (first != std::string::npos && number.compare(first, 2, "00") == 0) number.replace(first, 2, "+");
  return number;
}

NumberMatcher::NumberMatcher(std::string_view wanted, const RegionChoice& region)
    : region_(region), number_(NumberOfCaller(wanted)) {
  key_ = NumberDigitsKey(number_);
  const std::string digits = OnlyDigits(number_);
  // The min keeps the start from wrapping below zero: a three-digit number is its own tail.
  tail_ = digits.substr(digits.size() - std::min<size_t>(7, digits.size()));
}

const std::optional<E164Number>& NumberMatcher::Global() const {
  // read_ is kept apart from global_ because a failed reading also leaves global_ empty and must
  // not be repeated for each entry.
  if (!read_) {
    read_ = true;
    global_ = ReadAsPossibleE164(number_, region_.Get());
  }
  return global_;
}

bool NumberMatcher::Matches(std::string_view entryNumber) const {
  if (key_.empty()) return false;
  if (NumberDigitsKey(entryNumber) == key_) return true;
  // Reading a number is costly: only an entry that ends in the wanted number's last digits can be it.
  if (!OnlyDigits(entryNumber).ends_with(tail_) || !Global()) return false;
  const std::optional<E164Number> entry = ReadAsPossibleE164(entryNumber, region_.Get());
  // Extensions must agree too, so one line with two different extensions gives no match here.
  return entry && entry->e164 == global_->e164 && entry->extension == global_->extension;
}

std::vector<int> MatchingEntries(const DirectoryTable& table, const NumberMatcher& matcher) {
  std::vector<int> matches;
  if (matcher.Empty()) return matches;
  for (int i = 1; i <= table.Count(); ++i) {
    const std::string_view e = table.At(i);
    // The number sits in a fixed-width field, so its padding is trimmed before matching.
    if (matcher.Matches(TrimRight(e.substr(kNumberStart, kNumberWidth)))) matches.push_back(i);
  }
  return matches;
}
