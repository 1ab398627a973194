/*
 * Exercises the calculator engine without a screen: writing numbers, reading them back and
 * handling keys. A Session works on a Tape that its caller owns, so each key sequence can be
 * judged by the tape lines and the current entry. Entry, accumulator and tape lines are texts,
 * which makes the exact number format matter to the key tests too. The random source is passed in,
 * so the N key gives a known result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "accessories/calculator_engine.h"

namespace {

using calc::NumberText;
using calc::NumberValue;
using calc::Outcome;
using calc::PressKey;
using calc::Session;
using calc::Tape;

const std::string kErr(calc::kErrorText);

struct TextCase {
  double value;
  const char* text;
};

TEST(CalculatorNumberText, PlainAndExponentForms) {
  // Sixteen significant digits are kept and the 0 before the point is dropped. The plain form
  // lasts while 16 places are enough: 9999999999999998 is plain, 1e16 is not. Below 1 the places
  // after the point count, so 1e-16 fits, while 1.5e-16 and 1/30 would need 17 and take an
  // exponent. 2/3 ends in 6 because the double itself lies slightly below two thirds.
  const TextCase cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {0.5, ".5"},
      {-0.25, "-.25"},
      {3.5, "3.5"},
      {-2.0, "-2"},
      {123.456, "123.456"},
      {1.0 / 3.0, ".3333333333333333"},
      {2.0 / 3.0, ".6666666666666666"},
      {0.1 + 0.2, ".3"},
      {0.0001, ".0001"},
      {355687428096000.0, "355687428096000"},
      {99999980000001.0, "99999980000001"},
      {1e15, "1000000000000000"},
      {9999999999999998.0, "9999999999999998"},
      {1e16, "1D+16"},
      {1.5e16, "1.5D+16"},
      {-1.5e16, "-1.5D+16"},
      {1e-16, ".0000000000000001"},
      {1.5e-16, "1.5D-16"},
      {-1.5e-16, "-1.5D-16"},
      {1.0 / 30.0, "3.333333333333333D-02"},
      {1.2345678901234567e-5, "1.234567890123457D-05"},
      {1e300, "1D+300"},
      {-2.5e-300, "-2.5D-300"},
      {5e-324, "4.940656458412465D-324"},
      {9.9999999999999999e15, "1D+16"},  // rounding to 16 digits carries into the exponent
  };
  for (const TextCase& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(CalculatorNumberText, ReadsBackItsOwnTexts) {
  const double values[] = {1.0 / 7.0, -22.0 / 7.0, 6.02214076e23, 1.602176634e-19, 0.0625,
                           123456789.125, 4.0e-7, 9.87654321e-301, 1.7976931348623157e308};
  for (double v : values) {
    const std::string text = NumberText(v);
    EXPECT_LE(text.size(), 26u) << text;
    // Compares the ratio, since one absolute tolerance cannot serve values from about 1e-300 to
    // 1e308; a zero must therefore not join the list. Sixteen digits do not bring back every
    // double bit for bit, so a small relative error is allowed.
    EXPECT_NEAR(NumberValue(text) / v, 1.0, 1e-15) << text;
  }
}

struct ValueCase {
  const char* text;
  double value;
};

TEST(CalculatorNumberValue, ReadsTheLeadingNumber) {
  const double max = std::numeric_limits<double>::max();
  // Reading stops at the first character that does not fit, and an exponent without digits is
  // dropped, so 5D- is 5. A text without a number gives 0. An exponent that is too large ends at
  // the largest double with its sign kept, one that is too small at 0.
  const ValueCase cases[] = {
      {"", 0},
      {"0", 0},
      {".", 0},
      {".000", 0},
      {"-", 0},
      {" 57", 57},
      {"-.25", -0.25},
      {"123456789.", 123456789},
      {"3.1415927", 3.1415927},
      {"1.5D+16", 1.5e16},
      {"1D-16", 1e-16},
      {"2E3", 2000},
      {"12abc", 12},
      {"5D", 5},
      {"5D-", 5},
      {"1D+999", max},
      {"-1D+999", -max},
      {"1D-999", 0},
      {"SORRY, INVALID ANSWER!", 0},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(NumberValue(c.text), c.value) << c.text;
}

// Runs keys from a fresh visit with an empty tape; each character is one key.
struct Visit {
  // The fixed fraction makes N predictable: 0.56 gives 57. All keys have run when the constructor
  // returns.
  explicit Visit(const std::string& keys, double random = 0.56) : session(tape, [random] { return random; }) {
    for (char k : keys) PressKey(session, Key::Char(k));
  }
  // Declared before the session because members are built in this order and the session is
  // constructed with the tape.
  Tape tape;
  Session session;
};

// A tape whose newest lines are `lines` (oldest first) and whose lines above them are empty.
Tape Bottom(const std::vector<std::string>& lines) {
  Tape t;
  // The newest line is the last one. With the tape's five lines, {"5", "8"} gets skip 3 and fills
  // indexes 3 and 4. More lines than the tape holds are not allowed, as the unsigned difference
  // would wrap.
  const std::size_t skip = t.size() - lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) t[skip + i] = lines[i];
  return t;
}

struct SequenceCase {
  const char* keys;
  std::vector<std::string> tape;
  const char* entry;
};

// The limit rows stand on both sides of a bound. A product is refused when both factors reach
// 10000000, so 10000000*9999999 passes. 10000000/.0000001 is refused, but passes once the dividend
// is 9999999 or the divisor .0000002. 17! passes and 18! does not.
TEST(CalculatorKeys, SequencesGiveTapeAndEntry) {
  // Operators work from left to right: 5+3-2= puts 5 on the tape at +, 8 at - and 6 at =. An
  // operator right after another replaces it, so 5+-*3= is 5*3. In the long row of ones, 1 and 2
  // have already left the five-line tape.
  const SequenceCase cases[] = {
      // arithmetic and chaining
      {"5+3=", {"5", "8"}, "0"},
      {"5+-3=", {"5", "2"}, "0"},
      {"5+-*3=", {"5", "15"}, "0"},
      {"5+3-2=", {"5", "8", "6"}, "0"},
      {"7/2=", {"7", "3.5"}, "0"},
      {"1/3=", {"1", ".3333333333333333"}, "0"},
      {"3-5=", {"3", "-2"}, "0"},
      {"1-1.25=", {"1", "-.25"}, "0"},
      {"6X7=", {"6", "42"}, "0"},
      {"6x7=", {"6", "42"}, "0"},
      {"6*7\r", {"6", "42"}, "0"},
      {"0/5=", {"0", "0"}, "0"},
      {"1+1+1+1+1+1+1=", {"3", "4", "5", "6", "7"}, "0"},
      {"5+3=4=", {"5", "8", "12"}, "0"},         // = again: last operator on the result
      {"5+3=4+1=", {"5", "8", "4", "5"}, "0"},   // an operator after = starts afresh
      {"5/=", {"5"}, "0"},                       // no second operand: nothing
      {"=", {}, "0"},
      // division refusals
      {"5/.=", {"5", kErr}, "0"},
      {"5/.0=", {"5", kErr}, "0"},
      {"10000000/.0000001=", {"10000000", kErr}, "0"},
      {"9999999/.0000001=", {"9999999", "99999990000000"}, "0"},
      {"10000000/.0000002=", {"10000000", "50000000000000"}, "0"},
      // operand and product limits
      {"999999999+1+1=", {"999999999", "1000000000", kErr}, "0"},
      {"1+99999^=", {"1", "9999800001", kErr}, "0"},
      {"10000000*10000000=", {"10000000", kErr}, "0"},
      {"10000000*9999999=", {"10000000", "99999990000000"}, "0"},
      {"9999999*999999999=", {"9999999", "9999998990000000"}, "0"},
      // square root, factorial, square
      {"4R", {"2"}, "2"},
      {"4R5", {"2"}, "25"},
      {"4SR", {kErr}, "0"},
      {"17!", {"355687428096000"}, "355687428096000"},
      {"17S!", {"355687428096000"}, "355687428096000"},
      {"18!", {kErr}, "0"},
      {"18S!", {kErr}, "0"},
      {"3.6!", {"24"}, "24"},
      {"2.5!", {"2"}, "2"},   // a half goes to the even neighbour
      {"3.5!", {"24"}, "24"},
      {"0!", {"1"}, "1"},
      {"9999999^", {"99999980000001"}, "99999980000001"},
      {"10000000^", {kErr}, "0"},
      {"9999999S^", {"99999980000001"}, "99999980000001"},
      {"100000000S^S^S^S^S^S^", {"1D+32", "1D+64", "1D+128", "1D+256", kErr}, "0"},
      // typing
      {"1234567890", {}, "123456789"},
      {"123456789.", {}, "123456789."},
      {"123456789.5", {}, "123456789"},
      {"0.5", {}, ".5"},
      {"..", {}, "."},
      {"1.2.3", {}, "1.23"},
      {"12\b", {}, "1"},
      {"1\b\b", {}, "0"},
      {"4R\b", {"2"}, "0"},
      {"5S", {}, "-5"},
      {"5SS", {}, "5"},
      {"0S", {}, "0"},
      {".S", {}, "0"},
      {"P", {}, "3.1415927"},
      {"P+1=", {"3.1415927", "4.1415927"}, "0"},
      {"N", {}, " 57"},
      {"N+1=", {" 57", "58"}, "0"},
      {"5#?a", {}, "5"},
      // clearing
      {"5+3C=", {"5"}, "0"},
      {"5+C3=", {"5"}, "3"},
      {"5+3=CC", {"5", "8"}, "0"},
      {"5+3CCC", {"", "", "", "", ""}, "0"},
      {"5+3=CC1CC", {"5", "8"}, "0"},   // another key in between starts the count again
      {"5+3=CCCC", {"", "", "", "", ""}, "0"},
      // the error starts a new calculation
      {"5/.=2+3=", {"5", kErr, "2", "5"}, "0"},
      {"5/.=+", {"5", kErr, "0"}, "0"},
      // memory
      {"5M+M=", {"5", "10"}, "0"},
      {"5MCM", {}, "5"},
  };
  for (const SequenceCase& c : cases) {
    // A new Visit for each row brings an empty tape, an empty memory and a clear count of 0, so
    // the rows do not depend on each other.
    Visit r(c.keys);
    EXPECT_EQ(r.tape, Bottom(c.tape)) << "keys: " << c.keys;
    EXPECT_EQ(r.session.entry, c.entry) << "keys: " << c.keys;
  }
}

TEST(CalculatorKeys, RandomNumberCoversOneToHundred) {
  // The result is the whole part of fraction * 100, plus 1: 0.005 gives 0 + 1 and 0.01 gives 1 +
  // 1. A fraction of 1.0 would lead to 101, outside the range, and gives 1 instead.
  const struct {
    double fraction;
    const char* entry;
  } cases[] = {{0.0, " 1"}, {0.005, " 1"}, {0.01, " 2"}, {0.999999, " 100"}, {1.0, " 1"}};
  for (const auto& c : cases) EXPECT_EQ(Visit("N", c.fraction).session.entry, c.entry) << c.fraction;
}

TEST(CalculatorKeys, MemoryStoresRecallsAndTwoClearsEmptyIt) {
  Visit r("7M");
  EXPECT_TRUE(r.session.memoryMark);
  EXPECT_EQ(r.session.memory, 7);
  EXPECT_EQ(r.session.entry, "7");

  for (char k : std::string("5/.=")) PressKey(r.session, Key::Char(k));  // the error...
  EXPECT_EQ(r.session.memory, 7);                                           // ...keeps it
  // The memory is filled, so M recalls the 7 and does not store the 0 that the error left as
  // entry.
  PressKey(r.session, Key::Char('M'));
  EXPECT_EQ(r.session.entry, "7");

  // One C keeps the memory and a second one in a row empties it; the small letter counts as the
  // same key.
  PressKey(r.session, Key::Char('C'));
  EXPECT_TRUE(r.session.memoryMark);
  PressKey(r.session, Key::Char('c'));
  EXPECT_FALSE(r.session.memoryMark);
  EXPECT_EQ(r.session.memory, 0);
  PressKey(r.session, Key::Char('4'));
  PressKey(r.session, Key::Char('M'));  // empty again: stores
  EXPECT_EQ(r.session.memory, 4);
  EXPECT_TRUE(r.session.memoryMark);
}

TEST(CalculatorKeys, OutcomesAndTheClearCounter) {
  Visit r("5+3=CC");
  EXPECT_EQ(r.session.clearCount, 2);
  EXPECT_EQ(PressKey(r.session, keys::Left), Outcome::Drag);
  EXPECT_EQ(r.session.clearCount, 0);  // so the next C is a first one again
  EXPECT_EQ(PressKey(r.session, Key::Char('C')), Outcome::Changed);
  // With the count still at 2, that C would have been the third in a row and emptied the tape.
  EXPECT_EQ(r.tape, Bottom({"5", "8"}));
  EXPECT_EQ(PressKey(r.session, Key()), Outcome::Ignored);
  EXPECT_EQ(r.session.clearCount, 1);  // an empty key is no key
  // An unknown character changes nothing, yet it ends the run of C keys, unlike the empty key
  // above.
  EXPECT_EQ(PressKey(r.session, Key::Char('#')), Outcome::Ignored);
  EXPECT_EQ(r.session.clearCount, 0);
  EXPECT_EQ(PressKey(r.session, keys::Esc), Outcome::Leave);
}

TEST(CalculatorKeys, TapeSurvivesIntoTheNextVisitButStaysHiddenUntilItMoves) {
  Tape tape;
  {
    Session first(tape, [] { return 0.0; });
    for (char k : std::string("5+3=")) PressKey(first, Key::Char(k));
    EXPECT_TRUE(first.tapeShown);
  }
  // The first session is gone by now, so whatever the second one knows of it comes through the
  // tape alone.
  Session second(tape, [] { return 0.0; });
  EXPECT_FALSE(second.tapeShown);
  EXPECT_EQ(second.entry, "0");
  EXPECT_EQ(second.lastOp, calc::Op::None);
  EXPECT_EQ(second.accumulator, "");
  EXPECT_EQ(second.memory, 0);
  PressKey(second, Key::Char('2'));
  PressKey(second, Key::Char('='));  // no operator in this visit yet
  EXPECT_FALSE(second.tapeShown);
  // The operator moves 2 onto the tape, and this first movement also brings the older 5 and 8 into
  // view.
  PressKey(second, Key::Char('+'));
  EXPECT_TRUE(second.tapeShown);
  EXPECT_EQ(tape, Bottom({"5", "8", "2"}));
}

TEST(CalculatorKeys, OverflowingQuotientIsRefused) {
  // A subnormal divisor is only reachable through long chains of roots and squares.
  Visit r("9999999/");
  // Set directly to the smallest subnormal double. 9999999 divided by it exceeds the range of a
  // double, so = has to refuse it before an infinity reaches the tape.
  r.session.entry = "4.940656458412465D-324";
  PressKey(r.session, Key::Char('='));
  EXPECT_EQ(r.tape, Bottom({"9999999", kErr}));
  EXPECT_EQ(r.session.accumulator, "");
}

}  // namespace
