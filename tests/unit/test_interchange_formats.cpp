// The interchange readers and writers, byte by byte: vCard, CSV, abook, the vdir plan, listings.
#include <gtest/gtest.h>

#include "interchange/abook_file.h"
#include "interchange/csv.h"
#include "interchange/listing.h"
#include "interchange/phonebook_entries.h"
#include "interchange/vcard.h"
#include "interchange/vdir.h"
#include "platform/phone_numbers.h"
#include "support/entries.h"
#include "support/file_bytes.h"

namespace {

// The region is fixed to US, so the tests below expect bare tel: URIs in the form (212) 555-0100.
ContactsRead Vcf(const std::string& text) { return ReadVcardContacts(text, "US"); }

// Vector index 0 goes to slot 1, as table slots count from 1. The count is set to the number of
// entries given, so an empty list makes an empty table.
DirectoryTable TableOf(const std::vector<std::string>& entries) {
  DirectoryTable t;
  for (size_t i = 0; i < entries.size(); ++i) t.At(static_cast<int>(i) + 1) = entries[i];
  t.SetCount(static_cast<int>(entries.size()));
  return t;
}

}  // namespace

TEST(Vcard, Version21WithQuotedPrintableCharsetAndBareTypes) {
  // The byte-order mark is a literal of its own because B and E are hex digits: joined to BEGIN,
  // the last escape would swallow them. The name is in ISO-8859-1, where FC and F6 are the two
  // accented letters, while the note declares UTF-8, so the charset has to be applied to each
  // property by itself.
  const ContactsRead r = Vcf(
      "\xEF\xBB\xBF" "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1:M\xFCller;J\xF6rg\r\n"
      "TEL;CELL;VOICE:+49 170 1234567\r\nTEL;WORK;FAX:030 123\r\n"
      "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Caf=C3=A9 on the =\r\ncorner\r\nEND:VCARD\r\n");
  ASSERT_TRUE(r.ok) << r.error.line << r.error.message;
  ASSERT_EQ(r.contacts.size(), 1u);
  const Contact& c = r.contacts[0];
  EXPECT_EQ(c.name, "J\u00F6rg M\u00FCller");  // from N, given name first
  ASSERT_EQ(c.numbers.size(), 2u);
  EXPECT_EQ(c.numbers[0].text, "+49 170 1234567");
  // Version 2.1 gives types without TYPE=. CELL with VOICE becomes plain cell, as voice adds
  // nothing to the kind, while WORK with FAX keeps both words.
  EXPECT_EQ(c.numbers[0].kind, "cell");
  EXPECT_EQ(c.numbers[1].kind, "work fax");
  // The = at the end of the line is a quoted-printable soft break: it and the line end vanish, so
  // "on the " and "corner" join with just the blank that stood before it.
  EXPECT_EQ(c.notes, "Caf\u00E9 on the corner");

  // A property in base64 is binary, whatever its name: no number, no name from it.
  const ContactsRead binary = Vcf("BEGIN:VCARD\r\nFN:Key Holder\r\nTEL;ENCODING=BASE64:/5uT/w==\r\n"
                                  "NOTE;ENCODING=b:\xFF\x9B\r\nTEL:555-0100\r\nEND:VCARD\r\n");
  // Binary properties do not make the read fail. They are passed over, and the plain TEL after
  // them still counts.
  ASSERT_TRUE(binary.ok) << binary.error.message;
  ASSERT_EQ(binary.contacts.size(), 1u);
  ASSERT_EQ(binary.contacts[0].numbers.size(), 1u);
  EXPECT_EQ(binary.contacts[0].numbers[0].text, "555-0100");
  EXPECT_EQ(binary.contacts[0].notes, "");
}

TEST(Vcard, FoldedLinesEscapesSeveralCardsAndTelUris) {
  // A line that begins with a blank continues the one before. The line end and that one blank are
  // removed, so "Jo" and "hn" become John, not Jo hn.
  const ContactsRead r = Vcf(
      "BEGIN:VCARD\nVERSION:4.0\nFN:Smith\\, Jo\n hn\nTEL;VALUE=uri;TYPE=home:tel:+1-212-555-0100\n"
      "NOTE:line one\\nline two\\; more\nEND:VCARD\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nitem1.TEL;TYPE=\"cell,voice\":555 0101\r\nUID:abc-1\r\nEND:VCARD\r\n");
  ASSERT_TRUE(r.ok) << r.error.message;
  ASSERT_EQ(r.contacts.size(), 2u);
  EXPECT_EQ(r.contacts[0].name, "Smith, John");
  ASSERT_EQ(r.contacts[0].numbers.size(), 1u);
  EXPECT_EQ(r.contacts[0].numbers[0].text, "(212) 555-0100");  // a bare tel: URI in the region's form
  EXPECT_EQ(r.contacts[0].numbers[0].kind, "home");
  EXPECT_EQ(r.contacts[0].notes, "line one\nline two; more");
  // The item1. group before TEL does not hide the property, and the quoted list "cell,voice" is
  // split at its comma like an unquoted one.
  EXPECT_EQ(r.contacts[1].numbers[0].kind, "cell");
  EXPECT_EQ(r.contacts[1].uid, "abc-1");
  EXPECT_EQ(r.contacts[1].line, 8);
}

TEST(Vcard, DamageIsReportedAtItsLine) {
  struct Case {
    const char* text;
    int line;
    const char* words;
  } cases[] = {
      {"BEGIN:VCARD\nVERSION:3.0\nFN:A\n", 1, "not ended"},
      {"BEGIN:VCARD\nFN:A\nthis line has no colon\nEND:VCARD\n", 3, "no ':'"},
      {"hello\n", 1, "outside a card"},
      {"BEGIN:VCARD\nFN:A\nBEGIN:VCARD\n", 3, "inside the card"},
      {"BEGIN:VCARD\nF N:A\nEND:VCARD\n", 2, "not a property name"},
      {"BEGIN:VCARD\nNOTE;CHARSET=NO-SUCH:x\nEND:VCARD\n", 2, "CHARSET"},
      {"BEGIN:VCARD\nFN:A\x01\x02\x03\x04\x05\x06\x07\x08\x0e\nEND:VCARD\n", 2, "binary"},
  };
  for (const Case& c : cases) {
    const ContactsRead r = Vcf(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error.line, c.line) << c.text;
    EXPECT_NE(r.error.message.find(c.words), std::string::npos) << r.error.message;
  }
}

TEST(Vcard, WrittenCardsFoldAtSeventyFiveOctetsAndKeepTheText) {
  VcardOut out;
  out.uid = "u-1";
  out.name = "Jos\u00E9 M\u00FCller, Jr";
  out.numbers = {{"(212) 555-0100", "cell"}, {"X9,555-1212", ""}};
  // With "NOTE:" this is 5 + 30 + 2 + 60 = 97 octets, the accented letter taking two, so the line
  // has to be folded.
  out.note = std::string(30, 'n') + "\u00E9" + std::string(60, 'n');
  const std::string v4 = WriteVcard(out, 4, "US");
  // This line is 72 octets long without its line end, under the limit of 75. It is therefore not
  // folded and can be searched for as one piece.
  EXPECT_NE(v4.find("TEL;VALUE=uri;TYPE=cell;X-DOLVANE-TEXT=\"(212) 555-0100\":tel:+12125550100\r\n"), std::string::npos);
  // X9,555-1212 is not a number a tel: URI is written for, so it goes out as text, with the comma
  // escaped.
  EXPECT_NE(v4.find("TEL;VALUE=text:X9\\,555-1212\r\n"), std::string::npos);
  EXPECT_NE(v4.find("FN:Jos\u00E9 M\u00FCller\\, Jr\r\n"), std::string::npos);
  size_t start = 0;
  // Each pass measures one written line without its CR LF. Continuation lines are measured too,
  // with their leading blank, because that blank counts towards the 75.
  for (size_t end; (end = v4.find("\r\n", start)) != std::string::npos; start = end + 2)
    EXPECT_LE(end - start, 75u) << v4.substr(start, end - start);
  const std::string v3 = WriteVcard(out, 3, "US");
  // Version 3 carries the number as it was written, with no URI beside it, and the type in
  // capitals.
  EXPECT_NE(v3.find("TEL;TYPE=CELL:(212) 555-0100\r\n"), std::string::npos);
  EXPECT_NE(v3.find("TEL:X9\\,555-1212\r\n"), std::string::npos);

  // Read back, each version gives the same contact.
  for (const std::string& card : {v4, v3}) {
    // The read must undo the folding and the escapes, so the comma in the name and the long note
    // come back exactly as they were set.
    const ContactsRead r = Vcf(card);
    ASSERT_TRUE(r.ok) << r.error.message;
    EXPECT_EQ(r.contacts[0].name, out.name);
    EXPECT_EQ(r.contacts[0].notes, out.note);
    ASSERT_EQ(r.contacts[0].numbers.size(), 2u);
    EXPECT_EQ(r.contacts[0].numbers[0].text, "(212) 555-0100");
    EXPECT_EQ(r.contacts[0].numbers[1].text, "X9,555-1212");
  }
  // The written text is used only while it is the same number as the URI.
  const ContactsRead changed = Vcf(
      "BEGIN:VCARD\nFN:A\nTEL;VALUE=uri;X-DOLVANE-TEXT=\"(212) 555-0100\":tel:+12125550199\nEND:VCARD\n");
  // The URI ends in 0199 and the text beside it in 0100, so the text is dropped and the URI is put
  // in the region's form.
  EXPECT_EQ(changed.contacts[0].numbers[0].text, "(212) 555-0199");
}

TEST(Csv, Rfc4180FieldsAndTheColumnsOfPhoneExports) {
  // Columns are found by their header names. The doubled quotes and the comma sit inside a quoted
  // field, and Bo's quoted number runs over a line end.
  const ContactsRead r = ReadCsvContacts(
      "First Name,Last Name,Mobile Phone,Home Phone,Notes\r\n"
      "Ann,Lee,555-0101,555-0102,\"says \"\"hi\"\", often\"\r\n"
      "Bo,,,\"555-\r\n0103\",\r\n");
  ASSERT_TRUE(r.ok) << r.error.message;
  ASSERT_EQ(r.contacts.size(), 2u);
  EXPECT_EQ(r.contacts[0].name, "Ann Lee");
  ASSERT_EQ(r.contacts[0].numbers.size(), 2u);
  EXPECT_EQ(r.contacts[0].numbers[0].kind, "cell");
  EXPECT_EQ(r.contacts[0].numbers[1].kind, "home");
  EXPECT_EQ(r.contacts[0].notes, "says \"hi\", often");
  // A line end inside quotes belongs to the value and is kept byte for byte.
  EXPECT_EQ(r.contacts[1].numbers[0].text, "555-\r\n0103");
  // The record's line is where it begins: Bo's starts on 3 and runs on to 4.
  EXPECT_EQ(r.contacts[1].line, 3);

  const ContactsRead google = ReadCsvContacts(
      "Name,Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value\n"
      "Cy,Mobile,555-0104 ::: 555-0105,* Work,555-0106\n");
  ASSERT_TRUE(google.ok) << google.error.message;
  // " ::: " separates two numbers in one cell, and both take that cell's type. With the second
  // column's number that makes three.
  ASSERT_EQ(google.contacts[0].numbers.size(), 3u);
  EXPECT_EQ(google.contacts[0].numbers[1].text, "555-0105");
  // The leading "* " of a type is a mark, not part of the kind, so "* Work" reads as work.
  EXPECT_EQ(google.contacts[0].numbers[2].kind, "work");

  // abook's own CSV has no header.
  const ContactsRead abook = ReadCsvContacts("\"Zo\u00EB\",\"z@x\",\"555-0108\",\"n\",\"\"\n\"Bo\",\"\",\"555-0109\",\"\",\"\"\n");
  ASSERT_TRUE(abook.ok) << abook.error.message;
  ASSERT_EQ(abook.contacts.size(), 2u);
  EXPECT_EQ(abook.contacts[0].numbers[0].text, "555-0108");
  EXPECT_EQ(abook.contacts[0].notes, "n");
  EXPECT_EQ(abook.contacts[1].line, 2);

  // The header has no comma, so the semicolon is taken as the separator for the rows as well.
  const ContactsRead semicolons = ReadCsvContacts("Name;Phone\nDee;555-0107\n");
  ASSERT_TRUE(semicolons.ok);
  EXPECT_EQ(semicolons.contacts[0].numbers[0].text, "555-0107");
  // A field is quoted when it holds a separator or a quote, and quotes inside it are doubled; a
  // plain one is written as it is.
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"x\""), "\"say \"\"x\"\"\"");
  EXPECT_EQ(CsvField("plain"), "plain");
}

TEST(Csv, DamageIsReportedAtItsLine) {
  struct Case {
    const char* text;
    int line;
    const char* words;
  } cases[] = {
      {"name,phone\nA,1\nB,2,3\n", 3, "3 fields where the header has 2"},
      {"name,phone\nA,\"1\nB,2\n", 2, "not closed"},
      {"name,phone\nA,\"1\"x\n", 2, "after the closing quote"},
      {"email,city\na@b,Rome\n", 1, "no column"},
      {"", 0, "no header"},
  };
  for (const Case& c : cases) {
    const ContactsRead r = ReadCsvContacts(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error.line, c.line) << c.text;
    EXPECT_NE(r.error.message.find(c.words), std::string::npos) << r.error.message;
  }
  std::string utf16le = "\xFF\xFE";  // a byte-order mark, then UTF-16LE of Latin-1 text
  // Each Latin-1 byte becomes two bytes, low one first. The braces append the zero byte as a
  // character; a C string would end at it and add nothing.
  for (const char c : std::string("name,phone\n\xF1,1\n")) utf16le += {c, '\0'};
  const ContactsRead utf16 = ReadCsvContacts(utf16le);
  ASSERT_TRUE(utf16.ok) << utf16.error.message;
  EXPECT_EQ(utf16.contacts.at(0).name, "\u00F1");
  // The literal is split after F1 because the a that follows is a hex digit and would be read into
  // the escape.
  const ContactsRead latin1 = ReadCsvContacts("name,phone\nPe\xF1" "a,1\n");
  ASSERT_TRUE(latin1.ok);
  EXPECT_EQ(latin1.contacts[0].name, "Pe\u00F1a");
  EXPECT_EQ(latin1.remarks.at(0), "not UTF-8; read as Windows-1252");
}

TEST(Abook, ReadsItsNumberFieldsAndWritesWhatItOpens) {
  const ContactsRead r = ReadAbookContacts(
      "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n[0]\nname=Ann\nemail=a@b\n"
      "phone=555-0101\nmobile=555-0102\nnotes=n1\n\n[1]\nname=Bo\nphone=555-0103\n");
  ASSERT_TRUE(r.ok) << r.error.message;
  ASSERT_EQ(r.contacts.size(), 2u);
  EXPECT_EQ(r.contacts[0].numbers[0].kind, "home");
  // Next to mobile=, the phone= field is taken as the home number.
  EXPECT_EQ(r.contacts[0].numbers[1].kind, "cell");
  EXPECT_EQ(r.contacts[1].numbers[0].kind, "");  // alone, phone= names no kind
  EXPECT_EQ(r.contacts[1].line, 14);
  const ContactsRead bad = ReadAbookContacts("[format]\n[0]\nname=A\njunk\n");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.error.line, 4);
  // A field before any section is refused, as there is no contact it could belong to.
  EXPECT_FALSE(ReadAbookContacts("name=A\n").ok);

}

// A contact gives one entry for each of its numbers, under the same name. With several numbers the
// kind goes before the notes, so the entries can be told apart.
TEST(PhonebookEntries, SeveralNumbersKindsCutsAndLosses) {
  Contact c;
  c.name = "Bartholomew \u0141ukasz Fitzgerald";
  c.numbers = {{"555-0101", "cell"}, {"555-0102", "work"}};
  c.notes = "\u0418 met in Rome";
  std::vector<std::string> warnings;
  const std::vector<PhoneEntry> e = EntriesOfContact(c, warnings);
  ASSERT_EQ(e.size(), 2u);
  // The name is cut after its letters are replaced: Bartholomew, Lukasz and the two blanks take 19
  // columns, which leaves two for "Fi". The Cyrillic letter has no replacement and becomes '?'.
  EXPECT_EQ(e[0], Entry("Bartholomew Lukasz Fi", "555-0101", "cell: ? met in Rome"));
  EXPECT_EQ(e[1].substr(kNotesStart), PadField("work: ? met in Rome", kNotesWidth));
  // Every loss is said once, with the contact's name.
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_NE(warnings[0].find("\"Bartholomew \u0141ukasz Fitzgerald\": name written as \"Bartholomew Lukasz"), std::string::npos);
  EXPECT_NE(warnings[1].find("name cut to 21 characters"), std::string::npos);
  EXPECT_NE(warnings[2].find("notes has characters code page 437 cannot show (\u0418)"), std::string::npos);

  Contact alone;
  alone.name = "Di";
  alone.numbers = {{"555-0103", "cell"}};
  // With no notes to join, the kind stands alone, without the colon.
  EXPECT_EQ(EntriesOfContact(alone, warnings)[0], Entry("Di", "555-0103", "cell"));
  Contact nothing;
  // No name and no number gives no entry at all, rather than a blank one.
  EXPECT_TRUE(EntriesOfContact(nothing, warnings).empty());
}

// An import makes each contact's entries in the memory of the last contact's: nothing of a
// longer one before may stay in them.
TEST(PhonebookEntries, EntriesInReusedMemoryAreTheContactsOwn) {
  Contact many;
  many.name = "Bartholomew Fitzgerald-Smythe";
  many.numbers = {{"555-0101", "cell"}, {"555-0102", "work"}, {"555-0103", ""}};
  many.notes = "A long note that fills the notes field to its very end";
  Contact one;
  one.name = "Di";
  one.numbers = {{"555-0104", "B\u00fcro"}};
  Contact two;
  two.name = "Ed \u0141";
  two.numbers = {{"1", "B\u00fcro"}, {"2", "cell"}};
  two.notes = "met";
  ContactEntries reused;
  std::vector<std::string> reusedWarnings, freshWarnings;
  // Long contacts come before short ones and then again, so text or entries left from a longer
  // contact would show in the shorter one after it.
  for (const Contact* c : {&many, &one, &two, &many, &one}) {
    EntriesOfContact(*c, reused, reusedWarnings);
    const std::vector<PhoneEntry> fresh = EntriesOfContact(*c, freshWarnings);
    // The count says how many entries belong to this contact; what lies past it in the reused
    // memory is not compared.
    ASSERT_EQ(reused.count, fresh.size()) << c->name;
    for (size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(reused.entries[i], fresh[i]) << c->name;
  }
  // Both lists gather warnings over all five contacts, so the two ways must warn in the same words
  // and the same order.
  EXPECT_EQ(reusedWarnings, freshWarnings);
  // A kind the file names itself goes to code page 437 as the notes it joins.
  std::vector<std::string> warnings;
  // 81 is the code page 437 byte of the accented u in the kind; the r after it is no hex digit and
  // ends the escape.
  EXPECT_EQ(EntriesOfContact(one, warnings)[0], Entry("Di", "555-0104", "B\x81ro"));
  EXPECT_EQ(EntriesOfContact(two, warnings)[0], Entry("Ed L", "1", "B\x81ro: met"));
}

TEST(PhonebookEntries, MergeSkipsWhatIsThereAndKeepsTheLimit) {
  DirectoryTable table;
  std::vector<PhoneEntry> many;
  // Names and numbers both differ from entry to entry, so none counts as already there. N1 gets
  // 555-1001, the number tried again below.
  for (int i = 0; i < 999; ++i) many.push_back(Entry("N" + std::to_string(i), "555-" + std::to_string(1000 + i)));
  MergeOutcome first = MergeEntries(table, many);
  // 999 entries leave exactly one free slot, so in the next merge one new entry fits and the other
  // does not.
  EXPECT_EQ(first.added, 999);
  const MergeOutcome second = MergeEntries(
      table, {Entry("N1", "+1 555 1001", "other notes"), Entry("New", "1"), Entry("Newer", "2")});
  EXPECT_EQ(second.alreadyPresent, 1);  // same name, same digits
  EXPECT_EQ(second.added, 1);
  // An entry without room is handed back whole, so the caller can name it, and the table stays at
  // its limit.
  ASSERT_EQ(second.noRoom.size(), 1u);
  EXPECT_EQ(second.noRoom[0], Entry("Newer", "2"));
  EXPECT_EQ(table.Count(), kMaxEntries);
}

// A uid is made from the name and the number's digits. "555-0100" and "(555) 0100" both give
// 5550100, so Ann keeps her uid when notes or punctuation change, while Bo with the same number
// gets another.
TEST(Vdir, UidsFollowNameAndNumberNotNotes) {
  const std::vector<std::string> a = StableUids({{"Ann", "555-0100", "x"}, {"Ann", "555-0100", "y"}});
  const std::vector<std::string> b = StableUids({{"Ann", "(555) 0100", "z"}, {"Bo", "555-0100", ""}});
  EXPECT_NE(a[0], a[1]);  // the same entry twice still gets two cards
  EXPECT_EQ(a[0], b[0]);
  EXPECT_NE(b[0], b[1]);
  // The text form of a UUID: 32 hex digits and four dashes. Index 14 is the digit after the second
  // dash, which holds the version, here 8.
  EXPECT_EQ(a[0].size(), 36u);
  EXPECT_EQ(a[0][14], '8');
}

TEST(Listing, QueryIsCaseBlindAcrossAccentsAndLookupIgnoresTheWriting) {
  // The table holds code page 437 bytes, 82 and 81 for the accented letters, while the queries
  // below are UTF-8. A match needs both brought to one form before case is folded.
  const DirectoryTable table = TableOf({Entry("Jos\x82 M\x81ller", "+1 (212) 555-0100", "cousin"),
                                        Entry("Ann", "020 7946 0958", "London office"), Entry("Bo", "555-0101")});
  EXPECT_EQ(QueryMatches(table, "M\u00DCLLER"), std::vector<int>{1});
  EXPECT_EQ(QueryMatches(table, "jos\u00C9"), std::vector<int>{1});
  EXPECT_EQ(QueryMatches(table, "OFFICE"), std::vector<int>{2});
  // Matches are slot numbers from 1 in table order. Entries 1 and 3 have 555 in their numbers;
  // entry 2 has it nowhere.
  EXPECT_EQ(QueryMatches(table, "555"), (std::vector<int>{1, 3}));
  EXPECT_EQ(LookupMatches(table, "2125550100", "US"), std::vector<int>{1});
  EXPECT_EQ(LookupMatches(table, "1-212-555-0100", "US"), std::vector<int>{1});
  // In region GB the leading 0 of 020 stands for +44, so the national and the international
  // writing meet.
  EXPECT_EQ(LookupMatches(table, "+44 20 7946 0958", "GB"), std::vector<int>{2});
  // An empty number matches nothing, unlike an empty text in FindText, which matches the start
  // entry.
  EXPECT_TRUE(LookupMatches(table, "", "US").empty());
  EXPECT_EQ(QueryLine(table.At(1)), "+1 (212) 555-0100\tJos\u00E9 M\u00FCller\tcousin\n");
  // Each column is as wide as its longest value plus two blanks: the first name has 11 characters,
  // so Ann is followed by 10 blanks. Characters are counted, not UTF-8 bytes, and a line with no
  // notes ends without padding.
  EXPECT_EQ(ListText(table),
            "Jos\u00E9 M\u00FCller  +1 (212) 555-0100  cousin\n"
            "Ann          020 7946 0958      London office\n"
            "Bo           555-0101\n");
}

namespace {

// Gives its bytes a few at a time, as a pipe may: every boundary of the reader's buffer is hit.
class TrickleBytes : public ByteSource {
 public:
  TrickleBytes(std::string_view bytes, size_t step) : bytes_(bytes), step_(step) {}
  // Gives the least of what is asked for, the step and what is left. Once the view is empty this
  // is 0, which marks the end of the input.
  long Read(char* buffer, size_t size) override {
    const size_t n = std::min({size, step_, bytes_.size()});
    std::copy_n(bytes_.data(), n, buffer);
    bytes_.remove_prefix(n);
    return static_cast<long>(n);
  }
  size_t KnownSize() const override { return size_; }

 private:
  // A view, not a copy: the string behind it must outlive the source. It shrinks from the front as
  // bytes are read.
  std::string_view bytes_;
  size_t step_;
  // Must stay declared after bytes_, since members are initialised in that order. It keeps the
  // full size, which bytes_ no longer tells after the first read.
  size_t size_ = bytes_.size();
};

struct Merged {
  int added = 0, present = 0, contacts = 0;
};

// Gathers the entries of all contacts and merges them in one call, so an entry that repeats an
// earlier one of the same read is counted as present even when the table was empty.
Merged ImportInto(DirectoryTable& table, const ContactsRead& read) {
  Merged m;
  std::vector<PhoneEntry> incoming;
  for (const Contact& c : read.contacts) {
    std::vector<std::string> warnings;
    for (PhoneEntry& e : EntriesOfContact(c, warnings)) incoming.push_back(std::move(e));
  }
  const MergeOutcome outcome = MergeEntries(table, incoming);
  m.added = outcome.added;
  m.present = outcome.alreadyPresent;
  m.contacts = static_cast<int>(read.contacts.size());
  return m;
}

}  // namespace

TEST(PhonebookEntries, NumbersAreTheSameOnlyWhenTheyDialTheSame) {
  // The leading 1 is dropped and the letters go to their keys: FLOWERS is 3569377, which after 800
  // gives ten digits.
  EXPECT_EQ(DialKey("1-800-FLOWERS"), "8003569377");
  EXPECT_EQ(DialKey("1-800-getrose"), "8004387673");
  EXPECT_EQ(DialKey("+1 (212) 555-0100"), DialKey("212.555.0100"));
  // The star and the hash are dialled, so they stay; blanks and dashes do not.
  EXPECT_EQ(DialKey("*67 555-0100 #"), "*675550100#");
  EXPECT_EQ(DialKey("Caf\x82"), "2233");  // a letter of the code page on the key of its base letter
  struct Case {
    const char* first;
    const char* second;
    bool same;
  } cases[] = {
      {"1-800-FLOWERS", "1-800-GETROSE", false},
      {"1-800-FLOWERS", "1-800-356-9377", true},
      {"BusinessPhone", "HomePhone", false},
      {"BusinessPhone", "BusinessFaxPhone", false},
      {"+1 (212) 555-0100", "212.555.0100", true},
      {"555-0100 x12", "555-0100 x13", false},
      {"*67 555-0100", "555-0100", false},
      {"555-0100", "555 0100", true},
  };
  for (const Case& c : cases) {
    // Both numbers are on one card under one name but with different types, so only the number can
    // decide whether the second is the same entry.
    const std::string card = std::string("BEGIN:VCARD\nFN:Pat\nTEL;TYPE=WORK:") + c.first + "\nTEL;TYPE=CELL:" +
                             c.second + "\nEND:VCARD\n";
    DirectoryTable table;
    const Merged m = ImportInto(table, Vcf(card));
    // The table starts empty. The first number is added in each case; the second is either added
    // too or counted as present.
    EXPECT_EQ(m.added, c.same ? 1 : 2) << c.first << " / " << c.second;
    EXPECT_EQ(m.present, c.same ? 1 : 0) << c.first << " / " << c.second;
    // The direct comparison has to agree with what the merge did.
    EXPECT_EQ(SameEntry(Entry("Pat", c.first), Entry("Pat", c.second)), c.same) << c.first << " / " << c.second;
  }
}

TEST(InputLines, LineEndsAsAnEditorCountsThem) {
  struct Case {
    const char* name;
    std::string end;
  } cases[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR CR LF", "\r\r\n"}, {"CR alone", "\r"}};
  for (const Case& c : cases) {
    const std::string& e = c.end;
    const ContactsRead bad = Vcf("BEGIN:VCARD" + e + "FN:A" + e + e + "no colon" + e + "END:VCARD" + e);
    EXPECT_FALSE(bad.ok) << c.name;
    EXPECT_EQ(bad.error.line, 4) << c.name;
    // Mended, the same text reads, a folded line too.
    const ContactsRead good = Vcf("BEGIN:VCARD" + e + "FN:A" + e + e + "NOTE:one" + e + " two" + e + "END:VCARD" + e);
    ASSERT_TRUE(good.ok) << c.name << ": " << good.error.line << " " << good.error.message;
    ASSERT_EQ(good.contacts.size(), 1u) << c.name;
    EXPECT_EQ(good.contacts[0].notes, "onetwo") << c.name;
  }
  EXPECT_EQ(Vcf("BEGIN:VCARD\r\nFN:A\n\r\r\nno colon\rEND:VCARD\n").error.line, 4);  // mixed
  const ContactsRead csv = ReadCsvContacts("name,phone\r\r\nAnn,\"555-\r\r\n0101\"\r\r\nBo,555-0102,x\r\r\n");
  EXPECT_FALSE(csv.ok);
  EXPECT_EQ(csv.error.line, 4);
  EXPECT_EQ(csv.error.message, "3 fields where the header has 2");
}

// Cards written after the samples in the test folders of other vCard programs: each reads, and
// gives an entry a number (or one for a name alone) less those that dial the same.
TEST(Vcard, SamplesOfOtherProgramsRead) {
  struct Case {
    const char* file;
    int contacts, added, present;
  } cases[] = {
      {"phone_cr_cr_lf.vcf", 1, 7, 0},
      {"outlook_numbers_as_words.vcf", 1, 4, 0},
      {"one_card_letters_and_digits.vcf", 1, 4, 2},
      {"email_only_cards.vcf", 6, 4, 1},
      {"android_quoted_printable.vcf", 2, 4, 1},
      {"rfc4_tel_uris.vcf", 1, 2, 0},
      {"khard_like_v3_and_v4.vcf", 4, 4, 0},
  };
  for (const Case& c : cases) {
    const std::string bytes = ReadFileBytes(std::string(DOLVANE_SOURCE_DIR) + "/tests/samples/vcards/" + c.file);
    // Stops here when no bytes were read, so a sample that is not found is not mistaken for one
    // that reads differently.
    ASSERT_FALSE(bytes.empty()) << c.file;
    const ContactsRead whole = Vcf(bytes);
    ASSERT_TRUE(whole.ok) << c.file << ":" << whole.error.line << ": " << whole.error.message;
    DirectoryTable table;
    const Merged m = ImportInto(table, whole);
    EXPECT_EQ(m.contacts, c.contacts) << c.file;
    EXPECT_EQ(m.added, c.added) << c.file;
    EXPECT_EQ(m.present, c.present) << c.file;
    // A few bytes at a time, the same contacts.
    for (const size_t step : {1u, 2u, 3u, 7u}) {
      // Each step needs a new source and a new reader, because both are used up by one pass.
      TrickleBytes source(bytes, step);
      const RegionChoice region("US");
      VcardContacts reader(source, region);
      const ContactsRead trickled = ReadAllContacts(reader);
      ASSERT_TRUE(trickled.ok) << c.file << " by " << step;
      ASSERT_EQ(trickled.contacts.size(), whole.contacts.size()) << c.file << " by " << step;
      for (size_t i = 0; i < whole.contacts.size(); ++i) {
        EXPECT_EQ(trickled.contacts[i].name, whole.contacts[i].name) << c.file;
        EXPECT_EQ(trickled.contacts[i].notes, whole.contacts[i].notes) << c.file;
        EXPECT_EQ(trickled.contacts[i].numbers.size(), whole.contacts[i].numbers.size()) << c.file;
        // Line numbers are compared too: a CR LF split between two reads must still count as one
        // line end.
        EXPECT_EQ(trickled.contacts[i].line, whole.contacts[i].line) << c.file;
      }
    }
  }
  const ContactsRead broken =
      Vcf(ReadFileBytes(std::string(DOLVANE_SOURCE_DIR) + "/tests/samples/vcards/not_ended.vcf"));
  EXPECT_FALSE(broken.ok);
  // As with any card that does not end, the error names the line of its BEGIN.
  EXPECT_EQ(broken.error.line, 1);
}

// Damage in the line after a line is told before anything of that line, and a card is given
// only when what follows it can be read: the same error and no contact whatever pieces the input
// came in.
TEST(Vcard, DamageRightAfterALineIsToldFirst) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    int line;
    const char* words;
  } cases[] = {
      {"BEGIN:VCARD\nFN:A\nno colon\n\0\n"s, 4, "binary"},
      {"BEGIN:VCARD\nFN:A\nTEL:1\nEND:VCARD\nX\0\n"s, 5, "binary"},
      {"BEGIN:VCARD\r\nFN:A\r\n B\r\nBEGIN:VCARD\r\n\0"s, 5, "binary"},
      {"BEGIN:VCARD\nFN:A\nEND:VCARD\n\x01\x02\x03\x04\x05\x06\x07\x08\x0e\n", 4, "binary"},
      {"BEGIN:VCARD\nFN:A\nEND:VCARD\nhello\n", 4, "outside a card"},
  };
  for (const Case& c : cases) {
    // Steps of 1 to 7 split line ends and words between reads; 1000 is more than any of the texts,
    // so that run gets its input in one piece.
    for (const size_t step : {1u, 2u, 3u, 7u, 1000u}) {
      TrickleBytes source(c.text, step);
      const RegionChoice region("US");
      VcardContacts reader(source, region);
      Contact contact;
      int given = 0;
      while (reader.Next(contact)) ++given;
      // Next returns false both at the end and at damage; only Failed tells the two apart.
      EXPECT_TRUE(reader.Failed()) << c.text << " by " << step;
      EXPECT_EQ(reader.Error().line, c.line) << c.text << " by " << step;
      EXPECT_NE(reader.Error().message.find(c.words), std::string::npos) << reader.Error().message;
      // Only the last case's card can be given: its damage is a line of its own, after it.
      EXPECT_EQ(given, c.words == std::string("outside a card") ? 1 : 0) << c.text << " by " << step;
    }
  }
}

TEST(Vcard, ACardOfEndlessNumbersKeepsWhatAPhonebookCanTake) {
  std::string card = "BEGIN:VCARD\nFN:Many\n";
  for (int i = 0; i < 1500; ++i) card += "TEL:555-" + std::to_string(10000 + i) + "\n";
  card += "END:VCARD\n";
  const ContactsRead r = Vcf(card);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.contacts.size(), 1u);
  EXPECT_EQ(r.contacts[0].numbers.size(), static_cast<size_t>(kMaxNumbersOfContact));
  // 1500 numbers less the 1000 kept. Numbers over the limit are counted instead of failing the
  // read, so a caller can report them.
  EXPECT_EQ(r.contacts[0].numbersLeftOut, 500);
}

// The headers Google Contacts and Outlook export today: every number with its kind, the company
// for a name where no person's name is given.
TEST(Csv, GoogleAndOutlookHeadersGiveKindsAndCompanies) {
  struct Case {
    const char* what;
    const char* text;
    // Pairs in column order, so the comparison below checks the order of the numbers as well as
    // each text and kind. A label that is no known kind, such as Grandma's, is expected unchanged.
    std::vector<std::pair<std::string, std::string>> numbers;  // text, kind
    const char* name;
  } cases[] = {
      {"Google",
       "First Name,Middle Name,Last Name,Phonetic First Name,Nickname,Organization Name,Organization Title,Notes,"
       "E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,Phone 1 - Value,Phone 2 - Label,Phone 2 - Value,"
       "Phone 3 - Label,Phone 3 - Value\n"
       "Ann,Marie,Lee,,,Acme,,,* Home,ann@example.com,* Mobile,555-0101 ::: 555-0102,Work Fax,555-0103,Grandma's,"
       "555-0104\n",
       {{"555-0101", "cell"}, {"555-0102", "cell"}, {"555-0103", "work fax"}, {"555-0104", "Grandma's"}},
       "Ann Marie Lee"},
      {"Google, a company alone",
       "First Name,Middle Name,Last Name,Organization Name,Phone 1 - Label,Phone 1 - Value\n,,,Acme Tools,Main,555-0105\n",
       {{"555-0105", "main"}},
       "Acme Tools"},
      {"Outlook",
       "Title,First Name,Middle Name,Last Name,Suffix,Company,Department,Job Title,Business Fax,Business Phone,"
       "Business Phone 2,Callback,Car Phone,Company Main Phone,Home Fax,Home Phone,Home Phone 2,ISDN,Mobile Phone,"
       "Other Fax,Other Phone,Pager,Primary Phone,Radio Phone,TTY/TDD Phone,Telex,E-mail Address,Notes\n"
       "Dr.,Bo,,Kim,,Kim & Co,,,555-0110,555-0111,,,,555-0112,,555-0113,,,555-0114,,,555-0115,,,,,bo@example.com,"
       "met at the fair\n",
       {{"555-0110", "work fax"}, {"555-0111", "work"}, {"555-0112", "main"}, {"555-0113", "home"},
        {"555-0114", "cell"}, {"555-0115", "pager"}},
       "Bo Kim"},
  };
  for (const Case& c : cases) {
    const ContactsRead r = ReadCsvContacts(c.text);
    ASSERT_TRUE(r.ok) << c.what << ": " << r.error.message;
    ASSERT_EQ(r.contacts.size(), 1u) << c.what;
    // The company stands in only when the person's name columns are all empty: Kim & Co is passed
    // over for Bo Kim, and the title Dr. is left out.
    EXPECT_EQ(r.contacts[0].name, c.name) << c.what;
    std::vector<std::pair<std::string, std::string>> numbers;
    // Empty phone columns give no number, so the long header with many blank cells yields just the
    // six that are filled.
    for (const ContactNumber& n : r.contacts[0].numbers) numbers.emplace_back(n.text, n.kind);
    EXPECT_EQ(numbers, c.numbers) << c.what;
  }
}
