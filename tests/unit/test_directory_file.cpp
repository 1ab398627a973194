// The directory file "phonelis" byte for byte.
#include <gtest/gtest.h>

#include "directory/directory_file.h"
#include "support/entries.h"

namespace {

std::string Line(const std::string& entry) { return entry + "\r\n"; }

// Both ends are included, and the numbers match the table's slots, which start at 1.
std::string Lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += Line(NumberedEntry(i));
  return s;
}

// Fills the slots without calling SetCount, so a test that formats the table has to set the count
// first.
DirectoryTable TableOf(int n) {
  DirectoryTable t;
  for (int i = 1; i <= n; ++i) t.At(i) = NumberedEntry(i);
  return t;
}

}  // namespace

TEST(PhoneEntry, PadFieldAndTrimRight) {
  EXPECT_EQ(PadField("Ann", 5), "Ann  ");
  EXPECT_EQ(PadField("Annabelle", 5), "Annab");
  EXPECT_EQ(PadField("", 3), "   ");
  EXPECT_EQ(PadField("x", 0), "");
  // A negative width must act as zero; converted to an unsigned size it would become enormous.
  EXPECT_EQ(PadField("x", -4), "");
  EXPECT_EQ(TrimRight("a b  "), "a b");
  EXPECT_EQ(TrimRight("   "), "");
  EXPECT_EQ(TrimRight(" lead"), " lead");
}

TEST(DirectoryFile, FormatIsCountLineAndFixedLines) {
  DirectoryTable table = TableOf(1000);
  auto format = [&table](int count) {
    // Lowering the count must leave the slots alone: after format(0), format(1) still has to find
    // entry 1.
    table.SetCount(count);
    return FormatDirectory(table);
  };
  EXPECT_EQ(format(0), "0\r\n");
  EXPECT_EQ(format(1), "1\r\n" + Line(NumberedEntry(1)));
  // The count line takes 3 bytes and the entry 89 + 2, so 3 + 91 = 94.
  EXPECT_EQ(format(1).size(), 94u);
  for (int count : {2, 9, 10, 99, 100, 999, 1000}) {
    const std::string bytes = format(count);
    // For 1000 entries this is 4 + 2 + 91000 = 91006 bytes.
    EXPECT_EQ(bytes.size(), std::to_string(count).size() + 2 + 91u * static_cast<size_t>(count)) << count;
    EXPECT_EQ(bytes, std::to_string(count) + "\r\n" + Lines(1, count)) << count;
    EXPECT_EQ(DirectoryContent(table).Size(), bytes.size()) << count;  // what a save checks its pieces by
  }
  // The table, and so the file, never holds more than 1000 entries, nor a negative count.
  EXPECT_EQ(format(1200), format(1000));
  EXPECT_EQ(format(-3), "0\r\n");
}

// A short entry is padded to 89 characters and a long one is cut there, since each record is found
// by its offset alone.
TEST(DirectoryFile, FormatPadsAMalformedEntrySoLaterLinesStayInPlace) {
  DirectoryTable table = TableOf(3);
  table.At(2) = "too short";
  table.At(3) = NumberedEntry(3) + "overflowing";
  table.SetCount(3);
  EXPECT_EQ(FormatDirectory(table),
            "3\r\n" + Line(NumberedEntry(1)) + Line(PadField("too short", 89)) + Line(NumberedEntry(3)));
  // The size must count entries as they are written, not at their length in the table.
  EXPECT_EQ(DirectoryContent(table).Size(), FormatDirectory(table).size());
}

TEST(DirectoryFile, ParseCases) {
  const std::string e1 = NumberedEntry(1), e2 = NumberedEntry(2);
  struct Case {
    const char* what;
    std::string data;
    // The expected return value: false when fewer complete records are present than announced.
    // Surplus records, or a count lowered to 1000, do not make it false.
    bool whole;
    int count;
  } cases[] = {
      {"one entry", "1\r\n" + Line(e1), true, 1},
      {"count above 1000", "1200\r\n" + Lines(1, 1200), true, 1000},
      {"3 announced, 5 present", "3\r\n" + Lines(1, 5), true, 3},
      {"5 announced, 3 present", "5\r\n" + Lines(1, 3), false, 3},
      {"count line of zero", "0\r\n" + Lines(1, 2), true, 0},
      {"count line not a number", "abc\r\n" + Lines(1, 2), true, 0},
      {"negative count", "-2\r\n" + Lines(1, 2), true, 0},
      {"empty file", "", true, 0},
      {"blanks only", "    ", true, 0},
      {"leading blanks", "   2\r\n" + Lines(1, 2), true, 2},
      {"garbage after the count", "2 entries, \x01\xff\r\n" + Lines(1, 2), true, 2},
      {"LF-only count line", "2\n" + Lines(1, 2), true, 2},
      {"CR-only count line", "2\r" + Lines(1, 2), true, 2},
      {"oversized count line", std::string(5000, '9') + "\r\n" + Lines(1, 2), false, 2},
      {"count line without an end", "3", false, 0},
      {"last entry lacks only its CR LF", "2\r\n" + Line(e1) + e2, true, 2},
      {"last entry cut short", "2\r\n" + Line(e1) + e2.substr(0, 40), false, 1},
      {"cut inside the first line end", "1\r\n" + e1.substr(0, 88), false, 0},
  };
  for (const Case& c : cases) {
    // Every slot starts with an old entry, so a slot that parsing forgets to clear shows up below.
    // The 5000 nines must not overflow the count: the two records present are kept and the result
    // is false.
    DirectoryTable table = TableOf(kTableSlots);  // stale contents everywhere
    EXPECT_EQ(ParseDirectory(c.data, table), c.whole) << c.what;
    const int count = table.Count();
    EXPECT_EQ(count, c.count) << c.what;
    // ASSERT stops at the first wrong slot instead of reporting up to a thousand of them.
    for (int i = 1; i <= count; ++i) ASSERT_EQ(table.At(i), NumberedEntry(i)) << c.what << " entry " << i;
    for (int i = count + 1; i <= kTableSlots; ++i) ASSERT_EQ(table.At(i), BlankEntry()) << c.what << " slot " << i;
  }
}

// Line ends inside the data are not searched for: each record is the next 91 bytes. Shortening one
// line therefore pulls the start of the following line into its record and shifts all later ones.
TEST(DirectoryFile, ParseTakesFixedRecordsSoATrimmedLineShiftsTheRest) {
  const std::string e1 = NumberedEntry(1), e2 = NumberedEntry(2), e3 = NumberedEntry(3);
  const std::string trimmed = TrimRight(e1);  // an editor dropped the trailing blanks
  const std::string data = "3\r\n" + trimmed + "\r\n" + Line(e2) + Line(e3);
  DirectoryTable table;
  // Three records are announced but only 91 x 3 - (89 - trimmed) bytes follow.
  EXPECT_FALSE(ParseDirectory(data, table));
  ASSERT_EQ(table.Count(), 2);
  // Skips the count line, "3" with CR LF, so that record n starts at (n - 1) x 91.
  const std::string body = data.substr(3);
  EXPECT_EQ(table.At(1), body.substr(0, 89));
  EXPECT_EQ(table.At(2), body.substr(91, 89));
  EXPECT_EQ(table.At(1).substr(0, trimmed.size() + 2), trimmed + "\r\n");
  EXPECT_NE(table.At(2), e2);
  EXPECT_EQ(table.At(3), BlankEntry());
}

TEST(DirectoryFile, EveryByteSurvivesARoundTrip) {
  DirectoryTable table;
  for (int i = 1; i <= kMaxEntries; ++i) {
    std::string e(89, ' ');
    // Each entry continues the byte sequence where the previous one stopped: entry 1 holds 89 to
    // 177 and entry 2 starts at 178. Three entries thus cover all 256 values, including NUL, CR
    // and LF, none of which may end a record early.
    for (int j = 0; j < 89; ++j) e[static_cast<size_t>(j)] = static_cast<char>((i * 89 + j) % 256);
    table.At(i) = e;
  }
  // A 30-character number is stored whole although the list shows 17.
  table.At(7) = Entry("Long Number", "123456789012345678901234567890", "x");
  table.SetCount(kMaxEntries);
  const std::string bytes = FormatDirectory(table);
  DirectoryTable back;
  ASSERT_TRUE(ParseDirectory(bytes, back));
  ASSERT_EQ(back.Count(), kMaxEntries);
  for (int i = 1; i <= kMaxEntries; ++i) ASSERT_EQ(back.At(i), table.At(i)) << i;
  // The number field starts after the 21 characters of the name and is 30 wide.
  EXPECT_EQ(back.At(7).substr(21, 30), "123456789012345678901234567890");
  EXPECT_EQ(FormatDirectory(back), bytes);
}
