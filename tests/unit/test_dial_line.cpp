/*
 * Checks how a dial command is planned, using a table of inputs and complete expected plans, with
 * small tests beside it for the method number read from a configuration, the column that centres a
 * name and the seconds between two clock times. Each row makes one PlanDial call and compares the
 * six parts of the result separately, so a wrong display text is told apart from a wrong dial
 * line. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "config/config_file.h"
#include "modem/dialer.h"

namespace {

// Gives text the 30-character width of a number field; resize also cuts longer text. The blank
// counts in the table follow from it: "x5551234" has 8 characters and 22 blanks, and those blanks
// stay behind the number in the plan.
std::string Field(const std::string& s) {
  std::string f = s;
  f.resize(30, ' ');
  return f;
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

struct Case {
  const char* what;
  DialMode mode;
  std::string field, typed, prefix;
  DialMethod method;
  // Filled by position, and five of its six values are strings, so swapping two of them in
  // DialPlan would still compile and compare the wrong parts.
  DialPlan want;
};

TEST(DialLine, EveryCaseOfTheTable) {
  const std::string prefix = "ATDT9,";
  // In the 17-blank row, 20 leading blanks lose 17 and 3 stay in front of the number. In the last
  // row CR and LF become two blanks in dialLine alone, while the number and the shown texts keep
  // the original bytes.
  const Case cases[] = {
      {"X entry ignores the prefix, tone", DialMode::DirectoryEntry, Field("x5551234"), "", prefix, DialMethod::Tone,
       {true, "5551234" + Blanks(22), "ATDT", "5551234" + Blanks(22), "", "ATDT5551234" + Blanks(22)}},
      {"X with blanks after it, pulse", DialMode::DirectoryEntry, Field("X  555-1234"), "", "", DialMethod::Pulse,
       {true, "555-1234" + Blanks(19), "ATDP", "555-1234" + Blanks(19), "", "ATDP555-1234" + Blanks(19)}},
      {"no prefix: leading blanks skipped", DialMode::DirectoryEntry, Field("   555-1234"), "", "", DialMethod::Tone,
       {false, "555-1234" + Blanks(19), "ATDT", "555-1234" + Blanks(19), "", "ATDT555-1234" + Blanks(19)}},
      {"prefix replaces the command word", DialMode::DirectoryEntry, Field("555-1234"), "", prefix, DialMethod::Pulse,
       {false, "555-1234" + Blanks(22), "", prefix, "555-1234" + Blanks(22), prefix + "555-1234" + Blanks(22)}},
      {"prefix: only 17 blanks are skipped", DialMode::DirectoryEntry, Blanks(20) + "1234567890", "", prefix, DialMethod::Tone,
       {false, "   1234567890", "", prefix, "   1234567890", prefix + "   1234567890"}},
      {"all-blank field without prefix", DialMode::DirectoryEntry, Blanks(30), "", "", DialMethod::Tone,
       {false, "", "ATDT", "", "", "ATDT"}},
      {"keypad ignores the prefix", DialMode::Keypad, Field(""), "5551234", prefix, DialMethod::Tone,
       {false, "5551234", "ATDT", "5551234", "", "ATDT5551234"}},
      {"keypad with prefix, prefix empty", DialMode::KeypadWithPrefix, Field(""), "5551234", "", DialMethod::Pulse,
       {false, "5551234", "ATDP", "5551234", "", "ATDP5551234"}},
      {"keypad with prefix", DialMode::KeypadWithPrefix, Field(""), "*70,555#", prefix, DialMethod::Pulse,
       {false, "*70,555#", "", prefix, "*70,555#", prefix + "*70,555#"}},
      {"keypad never looks at the entry", DialMode::Keypad, Field("X999"), "12", "", DialMethod::Tone,
       {false, "12", "ATDT", "12", "", "ATDT12"}},
      {"line end inside a damaged number: one command", DialMode::DirectoryEntry,
       Field("555\r\n1234"), "", prefix, DialMethod::Tone,
       {false, Field("555\r\n1234"), "", prefix, Field("555\r\n1234"), prefix + Field("555  1234")}},
  };
  for (const Case& c : cases) {
    const DialPlan got = PlanDial(c.mode, c.field, c.typed, c.prefix, c.method);
    EXPECT_EQ(got.ignorePrefix, c.want.ignorePrefix) << c.what;
    EXPECT_EQ(got.dialNumber, c.want.dialNumber) << c.what;
    EXPECT_EQ(got.commandWord, c.want.commandWord) << c.what;
    EXPECT_EQ(got.shownPrefixOrNumber, c.want.shownPrefixOrNumber) << c.what;
    EXPECT_EQ(got.shownNumberAfterPrefix, c.want.shownNumberAfterPrefix) << c.what;
    EXPECT_EQ(got.dialLine, c.want.dialLine) << c.what;
  }
}

// The file's number for the method: 1 is tone, anything else pulse.
TEST(DialLine, AnyMethodOtherThanOneIsPulse) {
  for (int method : {1, 0, 2, 3, -1}) {
    // A fresh config each round keeps a method parsed earlier from hiding one that was not stored.
    AppConfig config;
    long speed = 0;
    const std::string file = "1,2,3,4,5,6,7,8,9,10," + std::to_string(method) + ",12,a\rb\r13,14,300";
    ASSERT_TRUE(ParseConfig(file, config, speed)) << method;
    EXPECT_EQ(PlanDial(DialMode::Keypad, "", "1", "", config.dialMethod).dialLine,
              method == 1 ? "ATDT1" : "ATDP1")
        << method;
  }
}

TEST(DialLine, NameColumnCentresTheTrimmedName) {
  // Names fill a 21-character field, and the division drops the half: 27 / 2 gives 13.
  const struct {
    std::string name;
    int column;
  } cases[] = {
      {Blanks(21), 13},                   // (27 - 0) / 2
      {"Ann" + Blanks(18), 12},           // (27 - 3) / 2
      {"Ann Smith" + Blanks(12), 9},      // (27 - 9) / 2
      {std::string(21, 'W'), 3},          // (27 - 21) / 2
      {" Leading Blank Kept  ", 4},       // only trailing blanks are dropped: L = 19
  };
  for (const auto& c : cases) EXPECT_EQ(NameColumn(c.name), c.column) << "[" << c.name << "]";
}

// A step back is read by its size: 86395 to 5 is taken as midnight, so 5 - 86395 + 86400 = 10,
// while the smaller steps of 2 and 3594 seconds count as no time passed.
TEST(DialLine, WaitKeepsCountingPastMidnight) {
  EXPECT_DOUBLE_EQ(SecondsBetween(100.0, 112.5), 12.5);
  EXPECT_DOUBLE_EQ(SecondsBetween(86395.0, 5.0), 10.0);  // 23:59:55 to 00:00:05
  EXPECT_DOUBLE_EQ(SecondsBetween(42.0, 42.0), 0.0);
  EXPECT_DOUBLE_EQ(SecondsBetween(32403.0, 32401.0), 0.0);  // clock set back two seconds
  EXPECT_DOUBLE_EQ(SecondsBetween(7199.0, 3605.0), 0.0);    // an hour back (daylight saving)
}

}  // namespace
