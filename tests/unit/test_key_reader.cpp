// Bytes from the terminal to its inputs: named keys, characters of the locale, and the waits for a
// key or character whose bytes come in parts.
#include <gtest/gtest.h>

#include "platform/terminfo_headers.h"

#include <clocale>
#include <string>
#include <vector>

#include "platform/key_reader.h"

namespace {

KeyReader Xterm() {
  return KeyReader({{"\x1bOB", KEY_DOWN},
                    {"\x1bOA", KEY_UP},
                    {"\x1b[1~", KEY_HOME},
                    {"\x1b[11~", KEY_F(1)},
                    {"\x1b[M", 0},  // a key the program has no use for
                    {"\x7f", KEY_BACKSPACE},
                    {"", KEY_END}});  // an empty sequence never matches
}

TermInput Code(std::uint32_t code) { return TermInput{true, code}; }
TermInput Char(std::uint32_t c) { return TermInput{false, c}; }

// Everything the reader gives for the bytes, fed in the given parts; "|" marks where it has to
// wait out the escape delay before the rest is taken as it is.
std::vector<TermInput> Read(const std::vector<std::string>& parts) {
  KeyReader r = Xterm();
  std::vector<TermInput> got;
  for (const std::string& part : parts) {
    if (part == "|") {
      while (std::optional<TermInput> in = r.Next(true)) got.push_back(*in);
      continue;
    }
    r.Feed(part.data(), part.size());
    while (std::optional<TermInput> in = r.Next()) got.push_back(*in);
  }
  return got;
}

}  // namespace

TEST(KeyReader, NamedKeysCharactersAndTheirParts) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  struct Case {
    const char* what;
    std::vector<std::string> parts;
    std::vector<TermInput> inputs;
  } cases[] = {
      {"a key", {"\x1bOB"}, {Code(KEY_DOWN)}},
      {"keys typed ahead", {"\x1bOB\x1bOBq\x1bOA"}, {Code(KEY_DOWN), Code(KEY_DOWN), Char('q'), Code(KEY_UP)}},
      {"a key in two parts", {"\x1bO", "B"}, {Code(KEY_DOWN)}},
      {"Esc alone, after the delay", {"\x1b", "|"}, {Char(27)}},
      {"Esc with what no key starts with", {"\x1bx"}, {Char(27), Char('x')}},
      {"the longer of two keys", {"\x1b[11~"}, {Code(KEY_F(1))}},
      {"a key that may still grow waits", {"\x1b[1", "~"}, {Code(KEY_HOME)}},
      {"a started key cut short", {"\x1b[1", "|"}, {Char(27), Char('['), Char('1')}},
      {"a key without use is dropped whole", {"\x1b[Mz"}, {Char('z')}},
      {"a one-byte key", {"\x7f"}, {Code(KEY_BACKSPACE)}},
      {"UTF-8 in one part", {"\xc3\xa9"}, {Char(0xE9)}},
      {"UTF-8 in two parts", {"\xc3", "\xa9"}, {Char(0xE9)}},
      {"a byte that is no character", {"\xff!"}, {Char(0xFF), Char('!')}},
      {"half a character, then nothing", {"\xe2\x94", "|"}, {Char(0xE2), Char(0x94)}},
      {"a NUL", {std::string(1, '\0')}, {Char(0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(c.parts), c.inputs);
  }
}

TEST(KeyReader, SaysWhenItWaitsForTheRest) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  KeyReader r = Xterm();
  EXPECT_FALSE(r.Incomplete());
  r.Feed("\x1bO", 2);
  EXPECT_EQ(r.Next(), std::nullopt);
  EXPECT_TRUE(r.Incomplete());
  r.Feed("B", 1);
  EXPECT_EQ(r.Next(), Code(KEY_DOWN));
  EXPECT_FALSE(r.Incomplete());
  EXPECT_EQ(r.Next(), std::nullopt);
}
