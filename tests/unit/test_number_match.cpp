// The rule that --lookup and the incoming-call pop-up share, with the real telephone-number module.
#include <gtest/gtest.h>

#include "records/number_match.h"

// A display name, angle brackets and the host are dropped, %2B is read as "+", and an address with
// only a host gives an empty string. A phone-context that begins with "+" goes in front of the
// number, so 5550100 with +1212 gives +12125550100, while a domain as context adds nothing.
TEST(NumberMatch, CallerAddressesGiveTheirNumber) {
  const struct {
    const char* given;
    const char* number;
  } cases[] = {
      {"sip:2125550100@127.0.0.1:5060", "2125550100"},
      {"<sip:+12125550100@pbx.example.org;user=phone>", "+12125550100"},
      {"\"Ann\" <sips:%2B12125550100@host>", "+12125550100"},
      {"sip:pbx.example.org", ""},  // a host alone
      {"tel:+1-212-555-0100", "+1-212-555-0100"},
      {"TEL:+1-212-555-0100;ext=12", "+1-212-555-0100 ext. 12"},
      {"tel:5550100;phone-context=+1212", "+12125550100"},
      {"tel:7042;phone-context=example.com", "7042"},
      {"0049 30 1234567", "+49 30 1234567"},
      {"  2125550100 ", "2125550100"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberOfCaller(c.given), c.number) << c.given;
}

TEST(NumberMatch, TheSameLineHoweverItIsWritten) {
  const struct {
    const char* wanted;
    const char* entry;
    // The region decides what a number without a country code means: 020 7946 0958 equals
    // +442079460958 when read for GB, but not when read for US.
    const char* region;
    bool same;
  } cases[] = {
      {"2125550100", "(212) 555-0100", "US", true},
      {"+1 212 555 0100", "212.555.0100", "US", true},
      {"sip:2125550100@10.0.0.1:5060", "1-212-555-0100", "US", true},
      {"tel:+12125550100", "212 555 0100", "US", true},
      {"+15558675309", "555-867-5309", "US", true},  // not a valid area code, still the same number
      {"+49 30 1234567", "030 1234567", "DE", true},  // country code against the national form
      {"0049301234567", "030/1234567", "DE", true},
      {"+49301234567", "+49 (0)30 1234567", "DE", true},
      {"+442079460958", "020 7946 0958", "GB", true},
      {"+442079460958", "020 7946 0958", "US", false},  // read as a US number it is another
      {"2125550100", "212-555-0101", "US", false},
      {"+49301234567", "030 1234568", "DE", false},
      {"", "", "US", false},
      {"no digits", "555-0100", "US", false},
  };
  // Two sides without digits are no match, not even "" against "", so a call without a number
  // finds no entry.
  for (const auto& c : cases)
    EXPECT_EQ(NumberMatcher(c.wanted, c.region).Matches(c.entry), c.same) << c.wanted << " / " << c.entry;
}

// Slots 1 and 3 hold the same line, one without and one with the leading 1; slot 2 holds another
// number and must be passed over.
TEST(NumberMatch, EveryEntryWithTheNumberIsFound) {
  DirectoryTable table;
  table.At(1) = PadField("Ann", kNameWidth) + PadField("(212) 555-0100", kNumberWidth) + PadField("", kNotesWidth);
  table.At(2) = PadField("Bob", kNameWidth) + PadField("555-0199", kNumberWidth) + PadField("", kNotesWidth);
  table.At(3) = PadField("Ann's office", kNameWidth) + PadField("1 212 555 0100", kNumberWidth) +
                PadField("", kNotesWidth);
  table.SetCount(3);
  // The result lists slot numbers, counted from 1, in table order.
  EXPECT_EQ(MatchingEntries(table, NumberMatcher("sip:+12125550100@host", "US")), (std::vector<int>{1, 3}));
  EXPECT_TRUE(MatchingEntries(table, NumberMatcher("", "US")).empty());
}
