#pragma once
// The area-code finder (key A): browse the built-in list one state or province at a time, or
// type part of a region's name (or the start of a code) to filter it.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class PopupScreen;

void AreaCodes(PopupScreen& app);

// List rows under the headings; a search shows no more matches than this.
inline constexpr std::size_t kAreaListRows = 13;
// The search text stays shorter than this.
inline constexpr std::size_t kAreaSearchLimit = 30;

// What Down and Up step through: each state or province on a page of its own, one longer than the
// list on as many pages as it fills. Entry numbers from 1, first to last.
struct AreaPage {
  int first;
  int last;
};
std::span<const AreaPage> AreaListPages();

// Line k (1-5) of the instruction text shown above the search box, 49 characters.
std::string_view AreaInstructionLine(int k);

// Entries (0-based table positions) matching an upper-case search text, in table order, at most
// `limit`: the text occurs in the region blank-padded to its full width, or the code begins with
// it. An empty text matches nothing.
std::vector<std::size_t> SearchAreaCodes(std::string_view text,
                                         std::size_t limit = kAreaListRows);

// What a key did to the search text.
enum class SearchEdit { kNone, kAppended, kRemoved };

// Applies one ordinary key (a single character) to the search text: letters become capitals,
// codes 32-90 are appended while the text stays under the limit, Backspace removes the last one.
SearchEdit EditAreaSearch(std::string& text, char key);
