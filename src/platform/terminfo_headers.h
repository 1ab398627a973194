#pragma once
// ncurses' headers for its key codes and its terminfo library (the rest of ncurses is not used),
// without curses.h's macros over stdscr that collide with ordinary names.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#else
#include <curses.h>
#include <term.h>
#endif
#undef clear
#undef erase
#undef move
#undef refresh
#undef timeout
