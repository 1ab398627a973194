#pragma once
// The entry of a table sorted by `prefix` (3 to 6 digits, NUL-ended) whose prefix is the longest
// that begins the national number; nullptr when none does.
#include <algorithm>
#include <cstddef>
#include <string_view>

template <class Table>
const typename Table::value_type* LongestPrefix(const Table& table, std::string_view digits) {
  for (std::size_t length = std::min<std::size_t>(6, digits.size()); length >= 3; --length) {
    const std::string_view key = digits.substr(0, length);
    const auto it = std::lower_bound(
        table.begin(), table.end(), key,
        [](const typename Table::value_type& e, std::string_view k) { return std::string_view(e.prefix) < k; });
    if (it != table.end() && std::string_view(it->prefix) == key) return &*it;
  }
  return nullptr;
}
