#pragma once
// The one way outside text reaches the user's terminal in a message: the commands' reports, the
// program's messages at exit and on its command line.
#include <cstddef>
#include <string>
#include <string_view>

// Outside text (a name from a card, a file name, an option from the command line) as a message
// or a listing shows it: control codes, C1 codes, bidirectional overrides and bytes that are no
// UTF-8 become '?', and a text longer than `limit` characters is cut, with "..." after it.
constexpr size_t kShownTextLimit = 120;
std::string Shown(std::string_view text, size_t limit = kShownTextLimit);
// The same without the cut, for a message already made of parts (a reader's warning that names
// its card).
inline std::string ShownWhole(std::string_view text) { return Shown(text, text.size()); }
