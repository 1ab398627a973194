#pragma once
// Text helpers shared by the screens.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/ascii_text.h"
#include "platform/key.h"

// A row of a box, its characters given as they show ("╔═╤╗"_cp437): the left end, the fill, the
// joint between two spans (only where there are several) and the right end; the spans' widths in
// cells.
std::string BoxRow(std::string_view shape, std::initializer_list<int> spans);

// Text from a file or a key shown as it is, except codes 7-13, which a window would act on (bell,
// cursor moves, clear): those show as blanks.
std::string VisibleText(std::string_view s);

// What a key types into a text, in code page 437: a character key its own byte; a character
// beyond ASCII the converter's byte for it (its own glyph) or its stand-in (Ł as L, € as EUR),
// none when it has neither or when that would be a control code (a glyph of the control range
// such as ♪ is a line end in a file): then `refused`, for the bell. Other keys type nothing.
struct TypedText {
  std::string bytes;
  bool refused = false;
};
TypedText TextOfKey(Key key);
