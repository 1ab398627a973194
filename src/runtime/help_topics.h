#pragma once
// The help topics: each opens the pager at its section of README.DOC, whose heading starts with
// the topic's text (code page 437, which the UTF-8 help file holds as UTF-8). A
// feature names one of these; a topic that is not in kHelpTopics does not compile, and the tests
// check README.DOC against the list.
#include <algorithm>
#include <array>
#include <string_view>

#include "platform/cp437_literal.h"

namespace help {
inline constexpr std::string_view kDirectoryScreen = "│Moving"_cp437;
inline constexpr std::string_view kFind = "F - Find";
inline constexpr std::string_view kDelete = "Del -";
inline constexpr std::string_view kQuickMemo = "Q - Quick";
inline constexpr std::string_view kPrint = "P - Prin";
inline constexpr std::string_view kDialer = "│Using the"_cp437;
inline constexpr std::string_view kManualDial = "M - Manual";
inline constexpr std::string_view kSetupMenu = "│Configuring"_cp437;
inline constexpr std::string_view kCalendar = "Z - Zip";
inline constexpr std::string_view kAreaCodes = "A - Area";
inline constexpr std::string_view kTimeZones = "T - Time";
inline constexpr std::string_view kHangman = "G - Hangman";
}  // namespace help

inline constexpr std::array kHelpTopics = {
    help::kDirectoryScreen, help::kFind,      help::kDelete,    help::kQuickMemo,
    help::kPrint,           help::kDialer,    help::kManualDial, help::kSetupMenu,
    help::kCalendar,        help::kAreaCodes, help::kTimeZones, help::kHangman,
};

// Never defined: a call to it in a constant expression does not compile, and says why.
void HelpTopicNotInTheList() noexcept;

// A help topic as a pop-up's key loop names it; none (the default) makes F1 an ordinary key.
class HelpTopic {
 public:
  constexpr HelpTopic() = default;
  // Only a topic of the list: anything else does not compile.
  consteval HelpTopic(std::string_view text) noexcept : text_(text) {
    if (std::find(kHelpTopics.begin(), kHelpTopics.end(), text) == kHelpTopics.end())
      HelpTopicNotInTheList();
  }
  constexpr std::string_view Text() const { return text_; }
  constexpr bool IsNone() const { return text_.empty(); }

 private:
  std::string_view text_;
};
