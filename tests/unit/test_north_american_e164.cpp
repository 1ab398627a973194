#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "interchange/vcard.h"
#include "numbering/e164.h"

namespace {

// Each case through libphonenumber first, then our own table where it reads no valid number.
TEST(NorthAmericanE164, NewAreaCodesByOurTableOthersAsLibphonenumberReadsThem) {
  struct Case {
    const char* text;
    const char* region;
    const char* e164;  // "" when it stays text
  } cases[] = {
      {"(942) 555-0123", "US", "+19425550123"},  // Toronto, 2025
      {"942.555.0123", "CA", "+19425550123"},
      {"1-324-555-0123", "US", "+13245550123"},  // Florida
      {"+1 324 555 0123", "GB", "+13245550123"},  // the country code written: any region
      {"(942) 555-0123", "GB", ""},              // no country code, read for Britain
      {"1 942 555 0123", "GB", ""},
      {"(286) 555-0123", "US", ""},              // a code no one has
      {"(942) 411-0123", "US", ""},              // N11: a service code, no exchange
      {"(942) 155-0123", "US", ""},              // an exchange begins with 2 to 9
      {"(942) 555-012", "US", ""},
      {"(942) 555-01234", "US", ""},
      {"+942 555 0123", "US", ""},               // "+" and another country's code
      {"942-555-0123 x12", "US", ""},            // an extension stays with libphonenumber
      {"9,,942-555-0123", "US", ""},             // a pause
      {"X942-555-0123", "US", ""},
      {"942-JAM-0123", "US", ""},
      {"call Bob", "US", ""},
      {"", "US", ""},
      {"(212) 555-0100", "US", "+12125550100"},  // libphonenumber's own, as before
      {"020 7946 0958", "GB", "+442079460958"},
  };
  for (const Case& c : cases) {
    const std::optional<E164Number> got = ReadNumberAsE164(c.text, c.region);
    if (*c.e164 == 0) {
      EXPECT_FALSE(got.has_value()) << c.text << " in " << c.region << ": " << got.value_or(E164Number{}).e164;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.text << " in " << c.region;
    EXPECT_EQ(got->e164, c.e164) << c.text;
    EXPECT_EQ(got->extension, "") << c.text;
  }
  // Our table alone, whatever libphonenumber knows: every code it has, and nothing else.
  EXPECT_EQ(NorthAmericanE164("(942) 555-0123", true), "+19425550123");
  EXPECT_EQ(NorthAmericanE164("(212) 555-0100", true), "+12125550100");
  EXPECT_EQ(NorthAmericanE164("(942) 555-0123", false), std::nullopt);
  EXPECT_EQ(NorthAmericanE164("(286) 555-0123", true), std::nullopt);
}

TEST(NorthAmericanE164, ANewCodeExportsAsATelUriAndComesBackAsWritten) {
  VcardOut out;
  out.name = "Toronto Office";
  out.numbers = {{"(942) 555-0123", ""}, {"+1 324 555 0123", "cell"}};
  const std::string card = WriteVcard(out, 4, "US");
  EXPECT_NE(card.find("TEL;VALUE=uri;X-DOLVANE-TEXT=\"(942) 555-0123\":tel:+19425550123\r\n"), std::string::npos)
      << card;
  EXPECT_NE(card.find("TEL;VALUE=uri;TYPE=cell;X-DOLVANE-TEXT=\"+1 324 555 0123\":tel:+13245550123\r\n"),
            std::string::npos)
      << card;
  const ContactsRead back = ReadVcardContacts(card, "US");
  ASSERT_TRUE(back.ok) << back.error.message;
  ASSERT_EQ(back.contacts.size(), 1u);
  ASSERT_EQ(back.contacts[0].numbers.size(), 2u);
  EXPECT_EQ(back.contacts[0].numbers[0].text, "(942) 555-0123");
  EXPECT_EQ(back.contacts[0].numbers[1].text, "+1 324 555 0123");
}

}  // namespace
