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
                    {"\x1b[29~", 0},  // a key the program has no use for
                    {"\x1b[<", 0},    // the start of a mouse report, named as a key (kmous)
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
      {"a key without use is dropped whole", {"\x1b[29~z"}, {Char('z')}},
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

namespace {

TermInput Mouse(MouseButton b, int row, int col) {
  return TermInput{false, MouseInputValue(b, row, col), TermInput::Event::Mouse};
}
const TermInput kPaste{false, 0, TermInput::Event::Paste};

}  // namespace

// A mouse report is one input, whole, or nothing; never keys typed.
TEST(KeyReader, MouseReportsAreReadWhole) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  using B = MouseButton;
  struct Case {
    const char* what;
    std::vector<std::string> parts;
    std::vector<TermInput> inputs;
  } cases[] = {
      {"SGR wheel down at 10,8", {"\x1b[<65;10;8M"}, {Mouse(B::WheelDown, 8, 10)}},
      {"SGR wheel up", {"\x1b[<64;1;1M"}, {Mouse(B::WheelUp, 1, 1)}},
      {"SGR left press, then its release (dropped)", {"\x1b[<0;5;7M\x1b[<0;5;7m"}, {Mouse(B::Left, 7, 5)}},
      {"SGR press with Ctrl held", {"\x1b[<16;3;4Mq"}, {Mouse(B::Left, 4, 3), Char('q')}},
      {"SGR motion with a button held: dropped", {"\x1b[<32;3;4Mq"}, {Char('q')}},
      {"SGR in two parts", {"\x1b[<2;3", "0;12M"}, {Mouse(B::Right, 12, 30)}},
      {"SGR far outside any screen", {"\x1b[<0;5000;3Mq"}, {Char('q')}},
      {"SGR malformed: a letter inside", {"\x1b[<0;a;3Mq"}, {Char('q')}},
      {"SGR malformed: two numbers", {"\x1b[<0;3Mq"}, {Char('q')}},
      {"SGR malformed: four numbers", {"\x1b[<0;3;4;5Mq"}, {Char('q')}},
      {"SGR malformed: an empty number", {"\x1b[<;3;4Mq"}, {Char('q')}},
      {"SGR cut short", {"\x1b[<65;10", "|", "q"}, {Char('q')}},
      {"SGR endless digits", {"\x1b[<" + std::string(40, '1'), std::string(5000, '2') + "Mq"}, {Char('q')}},
      {"SGR endless digits, then nothing", {"\x1b[<" + std::string(40, '1'), "|", "q"}, {Char('q')}},
      {"X10 left press at 10,8", {"\x1b[M *(q"}, {Mouse(B::Left, 8, 10), Char('q')}},
      {"X10 wheel down", {"\x1b[Ma!!"}, {Mouse(B::WheelDown, 1, 1)}},
      {"X10 release: dropped", {"\x1b[M#*(q"}, {Char('q')}},
      {"X10 in parts", {"\x1b[M", " *", "("}, {Mouse(B::Left, 8, 10)}},
      {"X10 cut short", {"\x1b[M ", "|", "q"}, {Char('q')}},
      {"X10 column 0 is no cell", {"\x1b[M  (q"}, {Char('q')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(c.parts), c.inputs);
  }
}

// A bracketed paste is one input; its text is the first line, taken whatever follows.
TEST(KeyReader, ABracketedPasteIsOneInputWithItsFirstLine) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  struct Case {
    const char* what;
    std::vector<std::string> parts;
    std::u32string text;
  } cases[] = {
      {"two lines", {"\x1b[200~Pizza Hut\r555-1234\r\x1b[201~"}, U"Pizza Hut"},
      {"line feeds", {"\x1b[200~555-1234\n\x1b[201~"}, U"555-1234"},
      {"no line end", {"\x1b[200~D\x1b[201~"}, U"D"},
      {"an empty first line", {"\x1b[200~\rsecond\x1b[201~"}, U""},
      {"markers split across reads", {"\x1b[2", "00~ab", "c\x1b[2", "01~"}, U"abc"},
      {"keys and escapes inside stay text", {"\x1b[200~a\x1bOBb\x1b[1~c\x1b[201~"}, U"a\x1bOBb\x1b[1~c"},
      {"UTF-8 inside", {"\x1b[200~Jos\xc3\xa9\x1b[201~"}, U"Jos\u00e9"},
      {"no end marker: ends when the bytes stop", {"\x1b[200~lost connection\rmore", "|"}, U"lost connection"},
      {"no end marker, a partial one last", {"\x1b[200~xy\x1b[20", "|"}, U"xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyReader r = Xterm();
    std::vector<TermInput> got;
    for (const std::string& part : c.parts) {
      if (part == "|") {
        ASSERT_TRUE(r.InPaste());
        while (std::optional<TermInput> in = r.Next(true)) got.push_back(*in);
        continue;
      }
      r.Feed(part.data(), part.size());
      while (std::optional<TermInput> in = r.Next()) got.push_back(*in);
    }
    EXPECT_EQ(got, std::vector<TermInput>{kPaste});
    EXPECT_EQ(r.TakePaste(), c.text);
    EXPECT_FALSE(r.Incomplete());
  }
  // What follows the paste is typed as ever; a stray end marker is no key at all.
  KeyReader r = Xterm();
  const std::string bytes = "\x1b[200~x\x1b[201~q\x1bOB";
  r.Feed(bytes.data(), bytes.size());
  EXPECT_EQ(r.Next(), kPaste);
  EXPECT_EQ(r.Next(), Char('q'));
  EXPECT_EQ(r.Next(), Code(KEY_DOWN));
}

TEST(KeyReader, AMegabytePasteKeepsOnlyItsFirstLineAndNoPileOfBytes) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  KeyReader r = Xterm();
  std::string first = "\x1b[200~" + std::string(2000, 'n');  // longer than any field: cut
  r.Feed(first.data(), first.size());
  EXPECT_EQ(r.Next(), std::nullopt);
  const std::string chunk = "line\r" + std::string(4091, 'z');
  for (int i = 0; i < 256; ++i) {  // 1 MB in reads of 4 kB
    r.Feed(chunk.data(), chunk.size());
    ASSERT_EQ(r.Next(), std::nullopt);
  }
  r.Feed("\x1b[201~!", 7);
  EXPECT_EQ(r.Next(), kPaste);
  EXPECT_EQ(r.TakePaste(), std::u32string(KeyReader::kPasteLineBytes, U'n'));
  EXPECT_EQ(r.Next(), Char('!'));
}

// Bytes beyond ASCII in the locale's character set; under C/POSIX none at all.
TEST(KeyReader, CharactersOfTheLocalesCharacterSet) {
  KeyCharset latin1{KeyCharset::Kind::SingleByte, {}};
  latin1.upper[0xE9 - 0x80] = 0xE9;
  latin1.upper[0xA4 - 0x80] = 0x20AC;  // ISO-8859-15's euro sign
  KeyReader single(KeyReader::KeyTable{}, latin1);
  single.Feed("\xe9\xa4\x81!", 4);
  std::vector<TermInput> got;
  while (std::optional<TermInput> in = single.Next()) got.push_back(*in);
  EXPECT_EQ(got, (std::vector<TermInput>{Char(0xE9), Char(0x20AC), Char('!')}))
      << "a byte the set does not define types nothing";

  KeyReader ascii(KeyReader::KeyTable{}, KeyCharset{KeyCharset::Kind::Ascii, {}});
  ascii.Feed("\xc3\xa9x", 3);  // a UTF-8 keyboard under LANG=C
  EXPECT_EQ(ascii.Next(), Char('x'));
  EXPECT_EQ(ascii.Next(), std::nullopt);
}
