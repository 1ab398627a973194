/*
 * Searches the phonebook table and lays out its entries as text. A search gives back 1-based entry
 * numbers in table order, found by folded text or, for a telephone number, by NumberMatcher; the
 * two output functions turn entries into UTF-8 lines. Text is matched in code page 437, as it is
 * stored, and converted to UTF-8 only for output.
 */
#include "interchange/listing.h"

#include <algorithm>

#include "interchange/phonebook_entries.h"
#include "platform/cp437.h"
#include "platform/phone_numbers.h"
#include "platform/text_codec.h"
#include "records/number_match.h"

namespace {

// Counts the bytes that do not continue a UTF-8 character (10xxxxxx), so "é" is two bytes but one
// column. Padded subtracts this from an unsigned width, which must therefore be no smaller.
size_t Columns(const std::string& utf8) {
  size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Tabs and line ends cannot appear in a field shown as UTF-8: every byte is a glyph.
std::string Padded(const std::string& utf8, size_t width) { return utf8 + std::string(width - Columns(utf8), ' '); }

}  // namespace

std::string FoldCp437(std::string_view cp437) {
  // The same letter case as the find window's.
  std::string out(cp437);
  for (char& ch : out) ch = static_cast<char>(Cp437Lower(static_cast<std::uint8_t>(ch)));
  return out;
}

std::vector<int> QueryMatches(const DirectoryTable& table, const std::string& utf8Text) {
  const int count = table.Count();
  const std::string needle = FoldCp437(Utf8ToCp437(utf8Text).bytes);
  std::vector<int> matches;
  for (int i = 1; i <= count; ++i) {
    const std::string_view e = table.At(i);
    const auto holds = [&](int start, int width) {
      // Each field is searched without its padding, so a needle ending in a blank does not match
      // the fill, and no match runs from one field into the next.
      return FoldCp437(TrimRight(e.substr(static_cast<size_t>(start), static_cast<size_t>(width)))).find(needle) !=
             std::string::npos;
    };
    if (holds(kNameStart, kNameWidth) || holds(kNumberStart, kNumberWidth) || holds(kNotesStart, kNotesWidth))
      matches.push_back(i);
  }
  return matches;
}

std::vector<int> LookupMatches(const DirectoryTable& table, const std::string& number, const RegionChoice& region) {
  return MatchingEntries(table, NumberMatcher(number, region));
}

std::vector<int> LookupMatches(const DirectoryTable& table, const std::string& number, const std::string& region) {
  return LookupMatches(table, number, RegionChoice(region));
}

std::string QueryLine(const PhoneEntry& entry) {
  const EntryText t = TextOfEntry(entry);
  return t.number + "\t" + t.name + "\t" + t.notes + "\n";
}

std::string ListText(const DirectoryTable& table) {
  const int count = table.Count();
  std::vector<EntryText> rows;
  size_t nameWidth = 0, numberWidth = 0;
  for (int i = 1; i <= count; ++i) {
    rows.push_back(TextOfEntry(table.At(i)));
    nameWidth = std::max(nameWidth, Columns(rows.back().name));
    numberWidth = std::max(numberWidth, Columns(rows.back().number));
  }
  std::string out;
  for (const EntryText& r : rows) {
    std::string line = Padded(r.name, nameWidth) + "  " + Padded(r.number, numberWidth) + "  " + r.notes;
    // An entry with no notes loses its column padding here; for a wholly blank line npos + 1 is 0
    // and everything is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}
