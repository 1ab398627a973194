// Messages of the commands: outside text shown without what a terminal would act on, one write a line.
#include <streambuf>

#include <gtest/gtest.h>

#include "interchange/report.h"

TEST(Report, OutsideTextIsShownWithoutControlsAndCut) {
  struct Case {
    std::string in, shown;
  } cases[] = {
      {"Zo\u00EB Salda\u00F1a", "Zo\u00EB Salda\u00F1a"},           // letters stay
      {"a\x1B[2Jb\x07", "a?[2Jb?"},                                  // ESC and BEL
      {std::string("n\0l", 3), "n?l"},                               // NUL
      {"x\xC2\x9B" "31m", "x?31m"},                                  // C1 CSI
      {"abc\u202Efed.vcf", "abc?fed.vcf"},                           // right-to-left override
      {"\u2066i\u2069\u200F", "?i??"},                               // isolates, a mark
      {"bad \xFF\xC3 end", "bad ?? end"},                           // no UTF-8
      {"\xE0\x80\xAF", "???"},                                       // overlong
      {"\xED\xA0\x80", "???"},                                       // a surrogate
      {"line\nbreak\ttab", "line?break?tab"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.in), c.shown) << c.in;
  EXPECT_EQ(Shown(std::string(500, 'x')), std::string(kShownTextLimit, 'x') + "...");
  EXPECT_EQ(Shown("\u00E9\u00E9\u00E9", 2), "\u00E9\u00E9...");  // characters, not bytes
  EXPECT_EQ(Shown(std::string(kShownTextLimit, 'y')), std::string(kShownTextLimit, 'y'));
  EXPECT_EQ(ShownWhole(std::string(500, 'x') + "\x1B"), std::string(500, 'x') + "?");
}

namespace {

// Unbuffered, as a descriptor's stream is at a line's end: counts the writes that reach it.
class CountingBuf : public std::streambuf {
 public:
  std::string text;
  int writes = 0;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    ++writes;
    text.append(s, static_cast<size_t>(n));
    return n;
  }
  int_type overflow(int_type c) override {
    ++writes;
    text += static_cast<char>(c);
    return c;
  }
};

}  // namespace

TEST(Report, EachLineLeavesInOneWrite) {
  CountingBuf buf;
  std::ostream err(&buf);
  Report report(err);
  report.Line("cannot read ", Shown("a\x1B.vcf"), ": ", 3, " cards, ", size_t{2}, ' ', "left");
  EXPECT_EQ(buf.text, "dlv13: cannot read a?.vcf: 3 cards, 2 left\n");
  EXPECT_EQ(buf.writes, 1);
}
