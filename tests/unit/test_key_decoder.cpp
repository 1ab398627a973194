#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/terminfo_terminal.h"
#include "support/pty_child.h"

#include "platform/terminfo_headers.h"

namespace {

std::string Ext(int code) { return std::string{'\0', static_cast<char>(code)}; }
// A key written as a short text, so that the tables below read as keys do: "" for no key, the
// character, character 0 and the scan code, or U+ and the code point of a character beyond ASCII.
std::string KeyText(Key k) {
  if (k.IsChar()) return std::string(1, k.Character());
  if (k.IsUnicode()) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(k.CodePoint()));
    return buf;
  }
  return k.IsExtended() ? Ext(k.ScanCode()) : "";
}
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
      // Beyond ASCII, the character as typed: the text fields put it into code page 437.
      {Char(0xE9), "U+00E9"},          // e acute
      {Char(0xF1), "U+00F1"},          // n tilde
      {Char(0x2502), "U+2502"},        // a typed box line
      {Char(0x263A), "U+263A"},        // glyph of code 1: not Ctrl-A
      {Char(0x2190), "U+2190"},        // glyph of code 27: not Esc
      {Char(0x20AC), "U+20AC"},        // the euro sign, which has no code
      {Char(0x0418), "U+0418"},        // Cyrillic
      {Char(0x9B), ""},                // C1 control
      {Char(0xD800), ""},              // a surrogate is no character
      {Char(0x110000), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.in.isKeyCode ? "key " : "char ") << c.in.value);
    EXPECT_EQ(KeyText(DecodeTerminalKey(c.in)), c.key);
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
    std::size_t length;
    std::string key;
  } cases[] = {
      {{}, 0, ""},                          // Esc alone
      {chars("\x1b"), 0, ""},               // Esc twice: the first is a key
      {chars("\x1bx"), 0, ""},
      // Esc and a character in one read: Alt and that key, one extended key by the PC's code.
      {chars("x"), 1, Ext(45)},             // Alt+X
      {chars("qy"), 1, Ext(16)},            // Alt+Q; the y stays for the next read
      {chars("A"), 1, Ext(30)},             // Alt+Shift+A is Alt+A
      {chars("f"), 1, Ext(33)},
      {chars("1"), 1, Ext(120)},            // Alt+1
      {chars("="), 1, Ext(131)},
      {chars("/"), 1, Ext(53)},
      {chars("\r"), 1, Ext(28)},            // Alt+Enter
      {chars("\x7f"), 1, Ext(14)},          // Alt+Backspace
      {chars("\x01"), 1, ""},               // Ctrl+Alt+A: no such key, both dropped
      {chars(" "), 1, ""},                  // Alt+Space: none either
      {{Char(0xE9)}, 1, ""},                // Alt+e acute
      {chars("[B"), 2, Ext(80)},            // cursor keys in normal mode
      {chars("[A"), 2, Ext(72)},
      {chars("[D"), 2, Ext(75)},
      {chars("[1~"), 3, Ext(71)},           // Home, the vt220 way
      {chars("[4~q"), 3, Ext(79)},          // End, then q stays
      {chars("[5~"), 3, Ext(73)},
      {chars("[6~"), 3, Ext(81)},
      {chars("[2~"), 3, Ext(82)},
      {chars("[3~"), 3, Ext(83)},
      {chars("[11~"), 4, Ext(59)},          // F1 of rxvt
      {chars("[21~"), 4, Ext(68)},          // F10
      {chars("[16~"), 4, ""},               // no such key
      {chars("OB"), 2, Ext(80)},            // application mode
      {chars("OP"), 2, Ext(59)},            // F1 as SS3
      {chars("OS"), 2, Ext(62)},
      {chars("Oz"), 2, ""},
      {chars("O"), 1, Ext(24)},             // nothing after the O: Alt+O
      {chars("[[A"), 3, Ext(59)},           // the Linux console's F1
      {chars("[[E"), 3, Ext(63)},
      {chars("[1;5A"), 5, ""},              // Ctrl+Up: not Up
      {chars("[1;5Aq"), 5, ""},
      {chars("[3;2~"), 5, ""},              // Shift+Del
      {chars("[200~"), 5, ""},              // bracketed paste start
      {chars("[<0;12;3M"), 9, ""},          // mouse report
      {chars("[1;5"), 4, ""},               // cut short: what came is dropped
      {chars("["), 1, ""},                  // a sequence cut short
      {{KeyCode(KEY_UP)}, 1, ""},           // Alt+Up, decoded by ncurses: dropped whole
      {{Char('['), KeyCode(KEY_UP)}, 1, ""},
      {{TermInput{false, 0, TermInput::Event::Paste}}, 0, ""},  // Esc, then a paste
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const TermInput& in : c.following)
      shown += in.isKeyCode ? '#' : static_cast<char>(in.value);
    SCOPED_TRACE(shown);
    const EscapeSequence seq = DecodeEscapeSequence(c.following);
    EXPECT_EQ(seq.length, c.length);
    EXPECT_EQ(KeyText(seq.key), c.key);
  }
}

// ---- the same keys through the real terminal on a pseudo-terminal ----

namespace {

std::string Hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out.empty() ? "-" : out;
}

// The child side: opens the terminal on the pseudo-terminal it was given and reports what it
// reads, one line per step, on `report`.
[[noreturn]] void TerminalChild(int report) {
  setenv("TERM", "xterm-256color", 1);
  std::setlocale(LC_ALL, "C.UTF-8");
  auto say = [report](const std::string& line) { Report(report, line); };
  termios before{};
  tcgetattr(STDIN_FILENO, &before);
  std::string error;
  std::unique_ptr<Terminal> term = OpenTerminfoTerminal(error);
  if (!term) {
    say("error " + error);
    _exit(1);
  }
  say("ready");
  // Keys the parent sends after each "ready": read until one arrives.
  auto next = [&]() {
    for (int i = 0; i < 50; ++i) {
      std::string k = KeyText(term->ReadKey(100));
      if (!k.empty()) return k;
    }
    return std::string();
  };
  for (int i = 0; i < 8; ++i) {
    say("key " + Hex(next()));
  }
  // No key: the wait lasts its time, costs no CPU and gives "".
  timespec c0{}, c1{}, w0{}, w1{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
  clock_gettime(CLOCK_MONOTONIC, &w0);
  const std::string none = KeyText(term->ReadKey(300));
  clock_gettime(CLOCK_MONOTONIC, &w1);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
  auto ms = [](timespec a, timespec b) {
    return (b.tv_sec - a.tv_sec) * 1000.0 + (b.tv_nsec - a.tv_nsec) / 1e6;
  };
  say("idle " + Hex(none) + " " + std::to_string(static_cast<int>(ms(w0, w1))) + " " +
      std::to_string(ms(c0, c1)));
  // A readable watched descriptor ends the wait at once, with "", and is marked; a quiet one and
  // one left out (-1) are not.
  int wake[2], quiet[2];
  if (pipe(wake) != 0 || pipe(quiet) != 0 || write(wake[1], "x", 1) != 1) _exit(4);
  WatchedFd watched[] = {{quiet[0]}, {-1}, {wake[0]}};
  clock_gettime(CLOCK_MONOTONIC, &w0);
  const std::string woken = KeyText(term->ReadKey(2000, watched));
  clock_gettime(CLOCK_MONOTONIC, &w1);
  say("wake " + Hex(woken) + " " + std::to_string(static_cast<int>(ms(w0, w1))) + " " +
      (watched[0].ready ? "1" : "0") + (watched[1].ready ? "1" : "0") + (watched[2].ready ? "1" : "0"));
  term.reset();
  termios after{};
  tcgetattr(STDIN_FILENO, &after);
  const bool same = before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag &&
                    before.c_lflag == after.c_lflag && before.c_cflag == after.c_cflag;
  say(same ? "restored" : "modes changed");
  _exit(0);
}

}  // namespace

TEST(TerminalKeys, ThroughTheTerminalOnAPseudoTerminal) {
  PtyChild child(TerminalChild);
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.Line(), "ready");
  struct Step {
    std::string send;
    std::string key;  // hex of the key text
  } steps[] = {
      {"\x1bOB", "0050"},           // Down as this terminal type sends it
      {"\x1b[B", "0050"},           // ... and as a terminal that ignores the keypad switch sends it
      {"\x1b", "1b"},               // Esc alone, after the short escape wait
      {"\x1b[1;5Ax", "78"},         // Ctrl+Up dropped whole; the x after it arrives
      {"\x1bq", "0010"},            // Esc and a letter in one write: Alt+Q
      {"q", "71"},                  // a letter after the plain Esc's pause: itself
      {"\xc3\xa9", Hex("U+00E9")},  // e acute in UTF-8 arrives as the character it is
      {"\x1bOP", "003b"},           // F1
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(Hex(s.send));
    child.Send(s.send);
    EXPECT_EQ(child.Line(), "key " + s.key);
  }
  const std::string idle = child.Line();
  int waitedMs = 0;
  double cpuMs = 0;
  char got[8] = {};
  ASSERT_EQ(std::sscanf(idle.c_str(), "idle %7s %d %lf", got, &waitedMs, &cpuMs), 3) << idle;
  EXPECT_STREQ(got, "-");
  EXPECT_GE(waitedMs, 290);
  EXPECT_LT(waitedMs, 1000);
  EXPECT_LT(cpuMs, 30.0) << "the wait for a key spins";
  const std::string wake = child.Line();
  int wakeMs = 0;
  char marked[8] = {};
  ASSERT_EQ(std::sscanf(wake.c_str(), "wake %7s %d %7s", got, &wakeMs, marked), 3) << wake;
  EXPECT_STREQ(got, "-");
  EXPECT_LT(wakeMs, 500);
  EXPECT_STREQ(marked, "001") << "only the descriptor with input is marked ready";
  EXPECT_EQ(child.Line(), "restored");
}
