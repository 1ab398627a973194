#pragma once
// Text helpers shared by the screens.
#include <string>
#include <string_view>

// Text from a file or a key shown as it is, except codes 7-13, which a window would act on (bell,
// cursor moves, clear): those show as blanks.
std::string VisibleText(std::string_view s);

// Upper-cases the letters a-z only.
std::string UpperAscii(std::string_view s);

// `unit` written `times` times.
std::string Repeat(std::string_view unit, int times);
