// The phonebook written as abook's file, and onto one abook keeps: merged by name and number.
#include <gtest/gtest.h>

#include "interchange/abook_file.h"
#include "interchange/abook_merge.h"

namespace {

// A file with fields a phonebook entry has no place for (email, groups, custom1) and a name longer
// than the entries below carry. The last section ends without a blank line, which the merged
// result gains.
const char* kAbook =
    "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n\n"
    "[0]\nname=Christopher Alexander Nakamura-Fitzgerald\nemail=chris@example.com,c@work.example\nnick=chris\n"
    "phone=212-555-0188\nmobile=+1 212 555 0199\ngroups=friends\nanniversary=2001-06-02\n"
    "notes=sailing club, the one with the red boat\ncustom1=keel\n\n"
    "[1]\nname=Bob Other\nphone=555-0000\n";

}  // namespace

// Rows with the same name gather in one section. The word before the colon picks the field (cell
// to mobile, work to workphone) and the rest becomes the note, so "office", given twice, is
// written once. A row with no kind goes to phone.
TEST(AbookMerge, ANewFileHasOneSectionAContactAndEachNumberInItsField) {
  const AbookMerge m = MergeOntoAbook("", {{"Ann Lee", "(212) 555-0100", "cell: office"},
                                           {"Ann Lee", "212-555-0101", "work: office"},
                                           {"Ann Lee", "212-555-0102", "fax"},
                                           {"Bo", "555-0104", ""}});
  EXPECT_EQ(m.bytes,
            "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n"
            "[0]\nname=Ann Lee\nmobile=(212) 555-0100\nworkphone=212-555-0101\nfax=212-555-0102\nnotes=office\n\n"
            "[1]\nname=Bo\nphone=555-0104\n\n");
  // Counts contacts, not numbers: four rows make two.
  EXPECT_EQ(m.added, 2);
  // abook's own reading gives the kinds back.
  const ContactsRead back = ReadAbookContacts(m.bytes);
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(back.contacts.size(), 2u);
  ASSERT_EQ(back.contacts[0].numbers.size(), 3u);
  EXPECT_EQ(back.contacts[0].numbers[0].kind, "cell");
  EXPECT_EQ(back.contacts[0].numbers[1].kind, "work");
  EXPECT_EQ(back.contacts[0].numbers[2].kind, "fax");
}

TEST(AbookMerge, OntoAbooksFileEveryOtherFieldStays) {
  const AbookMerge m = MergeOntoAbook(
      kAbook, {// The phonebook's cut name, with one of abook's numbers; a new work number; the note
               // it holds cut short.
               {"Christopher Alexander", "+1 212 555 0199", "cell: sailing club, the one with the"},
               {"Christopher Alexander", "212-555-0177", "work: sailing club, the one with the"},
               {"Christopher Alexander", "212-555-0178", "work"},
               {"Christopher Alexander", "212-555-0179", "work"},
               {"Christopher Alexander", "212-555-0180", "work"},
               {"New One", "555-0142", "met at the fair"}});
  // The cut name finds section 0, whose full name and longer note stay. 0199 is already there as
  // mobile. 0177 takes workphone; 0178, also marked work, finds that taken and goes to fax. New
  // fields follow custom1, the section's last line.
  EXPECT_EQ(m.bytes,
            "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n\n"
            "[0]\nname=Christopher Alexander Nakamura-Fitzgerald\nemail=chris@example.com,c@work.example\nnick=chris\n"
            "phone=212-555-0188\nmobile=+1 212 555 0199\ngroups=friends\nanniversary=2001-06-02\n"
            "notes=sailing club, the one with the red boat\ncustom1=keel\nworkphone=212-555-0177\nfax=212-555-0178\n\n"
            "[1]\nname=Bob Other\nphone=555-0000\n\n"
            "[2]\nname=New One\nphone=555-0142\nnotes=met at the fair\n\n");
  EXPECT_EQ(m.added, 1);
  // One contact, though it gained two numbers.
  EXPECT_EQ(m.updated, 1);
  // With all four number fields full, 0179 and 0180 get a line each.
  ASSERT_EQ(m.report.size(), 2u);
  EXPECT_EQ(m.report[0], "\"Christopher Alexander\": abook has no field left for 212-555-0179; it is not written");
  // Merged again: nothing changes.
  const AbookMerge again = MergeOntoAbook(m.bytes, {{"New One", "555-0142", "met at the fair"}});
  EXPECT_EQ(again.bytes, m.bytes);
  // Only the contact passed in is counted; the two others in the file are not.
  EXPECT_EQ(again.unchanged, 1);
  // A note changed in the phonebook is written; a number moved to another kind keeps its field.
  const AbookMerge changed = MergeOntoAbook(m.bytes, {{"New One", "555-0142", "cell: ask for Sam"}});
  // The search text runs from the section header through the note, so it also shows that no mobile
  // line was added and that the old note was replaced, not extended.
  EXPECT_NE(changed.bytes.find("[2]\nname=New One\nphone=555-0142\nnotes=ask for Sam\n"), std::string::npos) << changed.bytes;
}
