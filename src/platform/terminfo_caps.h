#pragma once
// The terminal description as the frame writer needs it, read from the terminfo entry ncurses has
// loaded (by newterm or setupterm).
#include <string>

#include "platform/frame_writer.h"

// The drawing capabilities of the current terminfo entry.
TerminalCaps LoadTerminalCaps();

// Every code page 437 code as this terminal shows it: its UTF-8 glyph in a UTF-8 locale (a
// plain stand-in when the locale thinks the glyph wide or unprintable), otherwise the terminal's
// line-drawing set where it has the shape and a plain ASCII stand-in elsewhere.
GlyphTable LoadGlyphs(bool utf8);

// A terminfo string without its padding marks ("$<5>"), which are not to be sent.
std::string WithoutPadding(const char* capability);
