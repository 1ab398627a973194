#pragma once
// Text from another program (a dial command's output, the softphone's messages) made fit for the
// Dialing screen's reply area: UTF-8 to code page 437, control codes as blanks, one line, cut to
// the area's 26 characters.
#include <string>
#include <string_view>

inline constexpr size_t kReplyWidth = 26;

std::string ReplyText(std::string_view utf8);
