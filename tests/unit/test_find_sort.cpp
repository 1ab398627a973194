/*
 * Checks a text search and a shell sort over fixed-width directory entries. Helpers build padded
 * entries and load them into a table whose slots count from 1, and the tests read slots back to
 * compare them. The search is driven by rows of start slot, text and expected slot, where 0 means
 * no match. The sort is held against a hand-written order and against std::sort. The table's count
 * bounds what the search and the sort may touch.
 */
#include "directory/find_entry.h"
#include "directory/sort_entries.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Each field is padded to its own width before joining, so an omitted field is a run of blanks and
// the later fields keep their columns.
PhoneEntry Entry(std::string_view name, std::string_view number = "", std::string_view notes = "") {
  return PadField(name, kNameWidth) + PadField(number, kNumberWidth) + PadField(notes, kNotesWidth);
}

struct Table {
  DirectoryTable table;
  int count = 0;
  // The pre-increment fills slots from 1, and the count is set last, when it equals the last slot
  // filled.
  explicit Table(const std::vector<PhoneEntry>& entries) {
    for (const PhoneEntry& e : entries) table.At(++count) = e;
    table.SetCount(count);
  }
};

TEST(FindText, CaseBlindAcrossAllFieldsFirstMatchFromStart) {
  const Table t({
      Entry("Ann Jones", "555-0100", "plumber"),
      Entry("Bob", "555-0199", "asks for SMITTY"),
      Entry("John Smith", "(212) 555-7000", ""),
      Entry("ABCDEFGHIJKLMNOPQRSTU", "VWX", "end[note]"),  // name fills its 21 columns
      Entry("Carla", "", "smithsonian"),
  });
  const struct {
    const char* what;
    const char* text;
    int start;
    int expected;
  } cases[] = {
      {"small letters find capitals in notes", "smi", 1, 2},
      {"mixed case", "sMiTh", 1, 3},
      {"start skips earlier matches", "smi", 3, 3},
      {"start past every match", "smi", 6, 0},
      {"number punctuation", "(212)", 1, 3},
      {"match runs from name into number", "stuvw", 1, 4},
      {"padding blanks are part of the text", "bob ", 1, 2},
      {"only a-z are folded: '{' is not '['", "END{NOTE", 1, 0},
      {"brackets match themselves", "END[NOTE]", 1, 4},
      {"no entry holds it", "zebra", 1, 0},
      {"empty text matches the start entry", "", 4, 4},
      {"empty text past the count", "", 6, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindText(t.table, c.start, c.text), c.expected);
  }
}

TEST(FindText, NeverLooksPastTheCount) {
  Table t({Entry("Alpha"), Entry("Beta")});
  t.table.At(3) = Entry("Gamma");  // a stale slot past the count
  EXPECT_EQ(FindText(t.table, 1, "gamma"), 0);
  // One byte longer than an entry, so no entry can hold it.
  const std::string tooLong(kEntryLength + 1, 'A');
  EXPECT_EQ(FindText(t.table, 1, tooLong), 0);
  t.table.SetCount(0);
  EXPECT_EQ(FindText(t.table, 1, ""), 0);
}

// Both ends are included; from 1 to 0 gives an empty list, which the size 0 run of the reference
// test relies on.
std::vector<PhoneEntry> Slots(const DirectoryTable& table, int from, int to) {
  std::vector<PhoneEntry> v;
  for (int i = from; i <= to; ++i) v.push_back(table.At(i));
  return v;
}

TEST(ShellSortEntries, OrdersByUnsignedBytesOfTheWholeEntry) {
  Table t({
      Entry("anna"),
      Entry("Anna"),
      Entry("Ann"),
      Entry("Zed"),
      Entry("Ann", "555-2"),
      Entry("Ann", "555-1", "b"),
      Entry("Ann", "555-1", "a"),
      Entry("\xC9mile"),  // a byte above 127 sorts after every ASCII letter
      Entry(" Lead"),
  });
  // A blank (0x20) is below the letters, so the padded Ann comes before Anna; capitals are below
  // small letters, so Zed comes before anna.
  ShellSortEntries(t.table);
  const std::vector<PhoneEntry> expected = {
      Entry(" Lead"),          Entry("Ann"),      Entry("Ann", "555-1", "a"),
      Entry("Ann", "555-1", "b"), Entry("Ann", "555-2"), Entry("Anna"),
      Entry("Zed"),            Entry("anna"),     Entry("\xC9mile"),
  };
  EXPECT_EQ(Slots(t.table, 1, t.count), expected);
  EXPECT_TRUE(EntriesInOrder(t.table));
}

TEST(ShellSortEntries, MatchesAReferenceSortForManySizes) {
  std::mt19937 rng(7);
  const char letters[] = "aAbB \x80z";
  for (int count : {0, 1, 2, 3, 7, 16, 99, 1000}) {
    SCOPED_TRACE(count);
    DirectoryTable table;
    std::vector<PhoneEntry> all;
    for (int i = 1; i <= count; ++i) {
      std::string name;
      // sizeof counts the closing zero of the literal, so minus 1 leaves the seven characters to
      // draw from.
      for (int k = 0; k < 4; ++k) name += letters[rng() % (sizeof letters - 1)];
      table.At(i) = Entry(name, std::to_string(rng() % 5));  // plenty of duplicates
      all.push_back(table.At(i));
    }
    // '!' is below the letters, so a sort that ran one slot too far would pull this entry ahead of
    // names that begin with one.
    table.At(count + 1) = Entry("!past the count");
    table.SetCount(count);
    ShellSortEntries(table);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(Slots(table, 1, count), all);
    EXPECT_EQ(table.At(count + 1), Entry("!past the count"));
  }
}

TEST(EntriesInOrder, PreCheck) {
  const struct {
    const char* what;
    std::vector<PhoneEntry> entries;
    bool expected;
  } cases[] = {
      {"empty", {}, true},
      {"one entry", {Entry("Zed")}, true},
      {"ascending", {Entry("Ann"), Entry("Anna"), Entry("Bob")}, true},
      {"equal neighbours", {Entry("Ann"), Entry("Ann")}, true},
      {"last pair out of order", {Entry("Ann"), Entry("Bob"), Entry("Al")}, false},
      {"small letter before capital", {Entry("ann"), Entry("Bob")}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Table t(c.entries);
    EXPECT_EQ(EntriesInOrder(t.table), c.expected);
  }
}

}  // namespace
