/*
 * Pins the columns of the call log, a two-line header followed by records. A record is made in two
 * parts: CallLogLineStart gives a fixed 71 characters, and CallLogLineEnd adds the elapsed time
 * and the line end.
 */
#include <gtest/gtest.h>

#include "modem/call_log.h"

namespace {

TEST(CallLogFormat, HeaderColumns) {
  const std::string h = CallLogHeader();
  const size_t end = h.find("\r\n");
  ASSERT_NE(end, std::string::npos);
  const std::string first = h.substr(0, end);
  EXPECT_EQ(first.size(), 78u);
  // 1-based columns of the titles.
  EXPECT_EQ(first.find("NAME") + 1, 9u);
  EXPECT_EQ(first.find("NUMBER") + 1, 30u);
  EXPECT_EQ(first.find("DATE") + 1, 49u);
  EXPECT_EQ(first.find("TIME") + 1, 62u);
  // The elapsed time of a record starts in this column too, right after the 71 characters of its
  // first part.
  EXPECT_EQ(first.find("ELAPSED") + 1, 72u);
  EXPECT_EQ(h.substr(end + 2), std::string(79, '-') + "\r\n");
}

TEST(CallLogFormat, LineColumns) {
  struct Case {
    const char* what;
    std::string name;
    // When set, the name is ignored and Manual Dial takes its place.
    bool keypad;
    std::string number;
    // The widths hold for any row: short texts are padded, and each CR, LF or tab becomes one
    // blank.
    std::string nameCols, numberCols;  // columns 1-25 and 26-42
  } cases[] = {
      {"directory dial", "Ann Smith            ", false, "555-1234",
       "Ann Smith               #", "555-1234         "},
      {"long number cut to 17", "Bob                  ", false, "1-800-555-1234-5678  ",
       "Bob                     #", "1-800-555-1234-56"},
      {"keypad dial", "ignored", true, "5551234", "Manual Dial             #", "5551234          "},
      {"line ends and tabs from a damaged file", "Ann\r\nSmith\t        ", false, "555\r\n1234",
       "Ann  Smith              #", "555  1234        "},
  };
  for (const Case& c : cases) {
    const std::string line =
        CallLogLineStart(c.name, c.keypad, c.number, "01-15-1994", "09:05:07");
    ASSERT_EQ(line.size(), 71u) << c.what;
    EXPECT_EQ(line.substr(0, 25), c.nameCols) << c.what;
    EXPECT_EQ(line.substr(25, 17), c.numberCols) << c.what;
    EXPECT_EQ(line.substr(42), "   01-15-1994    09:05:07    ") << c.what;
    const std::string whole = line + CallLogLineEnd("00:01:02");
    // 71 + 8 for the time + 2 for CR LF.
    EXPECT_EQ(whole.size(), 81u) << c.what;
    EXPECT_EQ(whole.substr(71), "00:01:02\r\n") << c.what;
  }
}

}  // namespace
