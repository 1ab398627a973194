/*
 * Builds directory entries as fixed-width text and joins them, after a line with their count, into
 * a whole file's bytes.
 */
#include "support/entries.h"

std::string Entry(const std::string& name, const std::string& number, const std::string& notes) {
  auto pad = [](std::string s, size_t w) {
    // resize fills a short field and cuts a long one, so the entry stays 21 + 30 + 38 = 89 bytes.
    s.resize(w, ' ');
    return s;
  };
  return pad(name, 21) + pad(number, 30) + pad(notes, 38);
}

std::string NumberedEntry(int i) {
  const std::string n = std::to_string(i);
  return Entry("Name " + n, "555-" + std::to_string(1000 + i), "note " + n);
}

std::vector<std::string> NumberedEntries(int count) {
  std::vector<std::string> entries;
  for (int i = 1; i <= count; ++i) entries.push_back(NumberedEntry(i));
  return entries;
}

std::string PhonelisBytes(const std::vector<std::string>& entries) {
  std::string s = std::to_string(entries.size()) + "\r\n";
  for (const auto& e : entries) s += e + "\r\n";
  return s;
}
