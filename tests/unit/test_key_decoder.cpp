#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#else
#include <curses.h>
#endif

namespace {

std::string Ext(int code) { return std::string{'\0', static_cast<char>(code)}; }
TermInput KeyCode(int code) { return {true, static_cast<std::uint32_t>(code)}; }
TermInput Char(std::uint32_t c) { return {false, c}; }

}  // namespace

TEST(KeyDecoder, TerminalKeysToKeyTexts) {
  struct Case {
    TermInput in;
    std::string key;
  } cases[] = {
      {KeyCode(KEY_F(1)), Ext(59)},    {KeyCode(KEY_F(2)), Ext(60)},
      {KeyCode(KEY_F(10)), Ext(68)},   {KeyCode(KEY_HOME), Ext(71)},
      {KeyCode(KEY_UP), Ext(72)},      {KeyCode(KEY_PPAGE), Ext(73)},
      {KeyCode(KEY_LEFT), Ext(75)},    {KeyCode(KEY_RIGHT), Ext(77)},
      {KeyCode(KEY_END), Ext(79)},     {KeyCode(KEY_DOWN), Ext(80)},
      {KeyCode(KEY_NPAGE), Ext(81)},   {KeyCode(KEY_IC), Ext(82)},
      {KeyCode(KEY_DC), Ext(83)},      {KeyCode(KEY_A1), Ext(71)},
      {KeyCode(KEY_C3), Ext(81)},      {KeyCode(KEY_BACKSPACE), "\x08"},
      {KeyCode(KEY_ENTER), "\r"},      {KeyCode(KEY_RESIZE), ""},
      {KeyCode(KEY_MOUSE), ""},        {KeyCode(KEY_F(20)), ""},
      {KeyCode(KEY_MAX + 5), ""},      // a terminal's own extended key (Ctrl+Up in some)
      {Char(127), "\x08"},             {Char(8), "\x08"},
      {Char(13), "\r"},                {Char(10), "\r"},
      {Char(9), "\t"},                 {Char(27), "\x1b"},
      {Char(0), ""},                   // Ctrl+Space
      {Char(19), "\x13"},              // Ctrl-S, Ctrl-V, Ctrl-D, Ctrl-G reach the program
      {Char(22), "\x16"},              {Char(4), "\x04"},
      {Char(7), "\x07"},               {Char(3), "\x03"},
      {Char('a'), "a"},                {Char('Z'), "Z"},
      {Char(' '), " "},                {Char('~'), "~"},
      {Char(0xE9), "\x82"},            // e acute
      {Char(0xF1), "\xA4"},            // n tilde
      {Char(0x2502), "\xB3"},          // a typed box line
      {Char(0x263A), ""},              // glyph of code 1: not Ctrl-A
      {Char(0x2190), ""},              // glyph of code 27: not Esc
      {Char(0x20AC), ""},              // no code for the euro sign
      {Char(0x9B), ""},                // C1 control
      {Char(0x110000), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.in.isKeyCode ? "key " : "char ") << c.in.value);
    EXPECT_EQ(DecodeTerminalKey(c.in), c.key);
  }
}

TEST(KeyDecoder, WhatFollowsAnEscape) {
  auto chars = [](const std::string& s) {
    std::vector<TermInput> v;
    for (const char ch : s) v.push_back(Char(static_cast<unsigned char>(ch)));
    return v;
  };
  struct Case {
    std::vector<TermInput> following;
    std::size_t drop;
  } cases[] = {
      {{}, 0},                        // Esc alone
      {chars("\x1b"), 0},             // Esc twice: the first is a key
      {chars("\x1bx"), 0},
      {chars("x"), 1},                // Alt+X
      {chars("xy"), 1},               // Alt+X, then y stays
      {chars("[1;5A"), 5},            // Ctrl+Up
      {chars("[1;5Aq"), 5},
      {chars("[200~"), 5},            // bracketed paste start
      {chars("[<0;12;3M"), 9},        // mouse report
      {chars("[1;5"), 4},             // cut short: what came is dropped
      {chars("["), 1},                // Alt+[
      {chars("OP"), 2},               // SS3 F1 of another terminal
      {chars("O"), 1},
      {{KeyCode(KEY_UP)}, 1},         // Alt+Up, decoded by ncurses
      {{Char('['), KeyCode(KEY_UP)}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.following.size());
    EXPECT_EQ(EscapeSequenceLength(c.following), c.drop);
  }
}
