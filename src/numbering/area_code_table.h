#pragma once
// The area-code finder's list, in the order it shows it: entries of one state or province stand
// together, and the text before " (" names the state or province (the unit tests hold that each
// state is one group; a compile-time check of it is past clang's evaluation limit).
#include <array>
#include <cstddef>
#include <string_view>

#include "numbering/area_code_row.h"
#include "numbering/area_code_rows.h"

// One run of adjacent entries of the same state or province, entry numbers from 1.
struct AreaGroup {
  int first;
  int last;
};

// The state or province a region text belongs to.
// A plain loop: GCC's sanitizers make string_view::find no constant expression.
constexpr std::string_view AreaStateName(std::string_view region) {
  for (std::size_t i = 0; i + 1 < region.size(); ++i)
    if (region[i] == ' ' && region[i + 1] == '(') return region.substr(0, i);
  return region;
}

namespace area_table {
constexpr std::size_t CountGroups() {
  std::size_t n = 0;
  for (std::size_t i = 0; i < kAreaCodes.size(); ++i)
    if (i == 0 || AreaStateName(kAreaCodes[i].region()) != AreaStateName(kAreaCodes[i - 1].region())) ++n;
  return n;
}

constexpr std::array<AreaGroup, CountGroups()> MakeGroups() {
  std::array<AreaGroup, CountGroups()> groups{};
  std::size_t g = 0;
  for (std::size_t i = 0; i < kAreaCodes.size(); ++i) {
    if (i > 0 && AreaStateName(kAreaCodes[i].region()) != AreaStateName(kAreaCodes[i - 1].region())) ++g;
    if (groups[g].first == 0) groups[g].first = static_cast<int>(i) + 1;
    groups[g].last = static_cast<int>(i) + 1;
  }
  return groups;
}
}  // namespace area_table

inline constexpr std::array<AreaGroup, area_table::CountGroups()> kAreaGroups = area_table::MakeGroups();

namespace area_table_check {
constexpr bool EntriesFit() {
  for (const AreaCode& a : kAreaCodes) {
    if (a.region().empty() || a.region().size() > kAreaRegionWidth) return false;
    for (char c : a.code())
      if (c < '0' || c > '9') return false;
  }
  return true;
}
}  // namespace area_table_check

static_assert(area_table_check::EntriesFit(), "area entries must fit their columns");
