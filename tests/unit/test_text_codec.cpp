// UTF-8 to code page 437, the numbers module and the data-directory lock, against the real system.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/data_dir_lock.h"
#include "platform/phone_numbers.h"
#include "platform/text_codec.h"
#include "support/temp_dir.h"

// Pins the three fates of a single character: code page 437 has it, a plain ASCII spelling
// replaces it, or nothing does and the bytes stay empty. A spelling can be longer than one byte,
// as with the euro sign becoming EUR, so output length does not follow from character count.
TEST(TextCodec, EachCharacterExactTransliteratedOrRefused) {
  struct Case {
    const char* utf8;
    Cp437Fate fate;
    const char* bytes;
  } cases[] = {
      {"A", Cp437Fate::kExact, "A"},
      {"\u00E9", Cp437Fate::kExact, "\x82"},        // é
      {"\u00FC", Cp437Fate::kExact, "\x81"},        // ü
      {"\u00F1", Cp437Fate::kExact, "\xA4"},        // ñ
      {"\u00DF", Cp437Fate::kExact, "\xE1"},        // ß
      {"\u00A3", Cp437Fate::kExact, "\x9C"},        // £
      {"\u00BD", Cp437Fate::kExact, "\xAB"},        // ½
      {"\u0141", Cp437Fate::kTransliterated, "L"},  // Ł
      {"\u0151", Cp437Fate::kTransliterated, "o"},  // ő
      {"\u201C", Cp437Fate::kTransliterated, "\""},
      {"\u20AC", Cp437Fate::kTransliterated, "EUR"},
      {"\u0418", Cp437Fate::kRefused, ""},  // Cyrillic: refused in every locale
      {"\u4E2D", Cp437Fate::kRefused, ""},
      {"\U0001F600", Cp437Fate::kRefused, ""},
      {"\x07", Cp437Fate::kRefused, ""},  // a control character is no text
  };
  for (const Case& c : cases) {
    size_t pos = 0;
    const Cp437Character got = ConvertToCp437(NextUtf8(c.utf8, pos));
    EXPECT_EQ(got.fate, c.fate) << c.utf8;
    EXPECT_EQ(got.bytes, c.bytes) << c.utf8;
  }
}

TEST(TextCodec, WholeTextsSayWhatWasLost) {
  const Cp437Text plain = Utf8ToCp437("Jos\u00E9 M\u00FCller");
  EXPECT_EQ(plain.bytes, "Jos\x82 M\x81ller");
  EXPECT_FALSE(plain.transliterated || plain.refused);

  // The two flags are independent, so one text can raise both: the first letter is respelled as L,
  // while the two Cyrillic letters become a question mark each and are collected in
  // refusedCharacters.
  const Cp437Text mixed = Utf8ToCp437("\u0141ukasz \u0418\u0432\nok");
  EXPECT_EQ(mixed.bytes, "Lukasz ?? ok");  // line end to a blank, the rest kept in order
  EXPECT_TRUE(mixed.transliterated);
  EXPECT_TRUE(mixed.refused);
  EXPECT_EQ(mixed.refusedCharacters, "\u0418\u0432");

  // The literal is split after \xFF because the hex escape would otherwise swallow the b. Each bad
  // byte costs one question mark, so the unfinished E2 82 gives two, and refusedCharacters spells
  // such bytes as escape text.
  const Cp437Text broken = Utf8ToCp437("a\xFF" "b\xE2\x82");  // not UTF-8; cut off at the end
  EXPECT_EQ(broken.bytes, "a?b??");
  EXPECT_EQ(broken.refusedCharacters, "\\xFF\\xE2\\x82");
}

TEST(TextCodec, Utf8Validity) {
  EXPECT_TRUE(IsValidUtf8("plain \u00E9 \uFFFD \U0001F600"));
  // In order: an overlong spelling of a slash, the surrogate U+D800, U+110000 just past the last
  // code point, a sequence cut short, and a continuation byte with no lead.
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80"})
    EXPECT_FALSE(IsValidUtf8(bad)) << bad;
  std::string utf8;
  ASSERT_TRUE(ConvertToUtf8("Pe\xF1" "a", "ISO-8859-1", utf8));
  EXPECT_EQ(utf8, "Pe\u00F1a");
  EXPECT_FALSE(ConvertToUtf8("x", "NO-SUCH-SET", utf8));
}

namespace {
// DefaultRegion takes its variable lookup as a function, so these getters give each case its own
// environment without touching the process's. An empty answer means the variable has no value.
std::string NoEnv(const char*) { return ""; }
std::string GbLocale(const char* name) { return std::string(name) == "LANG" ? "en_GB.UTF-8" : ""; }
std::string ChosenDe(const char* name) {
  return std::string(name) == "DOLVANE_REGION" ? "de" : std::string(name) == "LANG" ? "en_GB.UTF-8" : "";
}
std::string CLocale(const char* name) { return std::string(name) == "LC_ALL" ? "C.UTF-8" : "en_GB.UTF-8"; }
}  // namespace

TEST(PhoneNumbers, DefaultRegionFromVariableThenLocaleThenUs) {
  EXPECT_EQ(DefaultRegion(NoEnv), "US");
  EXPECT_EQ(DefaultRegion(GbLocale), "GB");
  // The region variable beats the GB that LANG would give, and its lower-case value comes back in
  // capitals.
  EXPECT_EQ(DefaultRegion(ChosenDe), "DE");
  EXPECT_EQ(DefaultRegion(CLocale), "US");  // LC_ALL=C.UTF-8 decides, and names no country
}

// The region only matters for numbers without a plus: 020 7946 0958 read in GB loses its leading 0
// and gains +44, while +44 20 7946 0958 gives the same result even when read in US.
TEST(PhoneNumbers, PlainValidNumbersOnlyBecomeE164) {
  struct Case {
    const char* text;
    const char* region;
    const char* e164;  // "" when it stays text
    const char* ext;
  } cases[] = {
      {"(212) 555-0100", "US", "+12125550100", ""},
      {"1-212-555-0100", "US", "+12125550100", ""},
      {"212.555.0100 x12", "US", "+12125550100", "12"},
      {"+44 20 7946 0958", "US", "+442079460958", ""},
      {"020 7946 0958", "GB", "+442079460958", ""},
      {"555-0100", "US", "", ""},           // no area code: not a whole number
      {"X1-212-555-0100", "US", "", ""},    // dialled without the prefix
      {"9,,212-555-0100", "US", "", ""},    // pauses
      {"*67 212 555 0100", "US", "", ""},
      {"1-800-FLOWERS", "US", "", ""},
      {"", "US", "", ""},
  };
  for (const Case& c : cases) {
    const auto got = ReadAsE164(c.text, c.region);
    if (*c.e164 == 0) {
      EXPECT_FALSE(got.has_value()) << c.text;
      // A refused text holds no value, so the field checks below must not be reached.
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(got->e164, c.e164) << c.text;
    EXPECT_EQ(got->extension, c.ext) << c.text;
  }
}

TEST(PhoneNumbers, TelUrisAndRegionalForms) {
  const E164Number n{"+12125550100", "12"};
  EXPECT_EQ(TelUri(n), "tel:+12125550100;ext=12");
  const auto back = ReadTelUri("tel:+1-212-555-0100;ext=12");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->e164, "+12125550100");
  EXPECT_EQ(back->extension, "12");
  // A number that is only local to a phone-context has no E.164 form, so it is refused rather than
  // completed.
  EXPECT_FALSE(ReadTelUri("tel:555-0100;phone-context=example.com"));
  EXPECT_FALSE(ReadTelUri("mailto:a@b"));
  // Texts no number is as long as never reach libphonenumber, whose first regex took 37 s over
  // 100 kB of digits and did not end over 1 MB (this test's timeout is its guard).
  const std::string digits(1 << 20, '5');
  EXPECT_FALSE(ReadTelUri("tel:+1" + digits));
  EXPECT_FALSE(ReadTelUri("tel:+1-212-555-0100;ext=" + digits));
  EXPECT_FALSE(ReadAsE164("+1" + digits, "US"));
  // FormatForRegion reports an oversized number or extension with an empty string, where the
  // readers return no value.
  EXPECT_EQ(FormatForRegion({"+1" + digits, ""}, "US"), "");
  EXPECT_EQ(FormatForRegion({"+12125550100", digits}, "US"), "");
  // The part after the scheme is 15 characters, and 49 dashes bring it to exactly 64. The dashes
  // are separators and vanish from the result; one more makes 65 and is refused.
  const std::string longest = "tel:+1-212-555-0100" + std::string(49, '-');  // 64 after "tel:"
  ASSERT_TRUE(ReadTelUri(longest));
  EXPECT_EQ(ReadTelUri(longest)->e164, "+12125550100");
  EXPECT_FALSE(ReadTelUri(longest + "-"));
  // A number of the region itself gets the national form; one from elsewhere keeps its country
  // code.
  EXPECT_EQ(FormatForRegion({"+12125550100", ""}, "US"), "(212) 555-0100");
  EXPECT_EQ(FormatForRegion({"+442079460958", ""}, "US"), "+44 20 7946 0958");
}

// NumberDigitsKey drops punctuation and the leading country code 1, so 11 digits become 10.
// SameNumber also needs a region, since 020 7946 0958 equals the +44 form only when read in GB.
// Two empty texts are not the same number.
TEST(PhoneNumbers, SameLineWhateverTheWriting) {
  EXPECT_EQ(NumberDigitsKey("+1 (212) 555-0100"), "2125550100");
  EXPECT_TRUE(SameNumber("+1 (212) 555-0100", "212.555.0100", "US"));
  EXPECT_TRUE(SameNumber("1 212 555 0100", "2125550100", "US"));
  EXPECT_TRUE(SameNumber("020 7946 0958", "+44 20 7946 0958", "GB"));
  EXPECT_FALSE(SameNumber("212-555-0100", "212-555-0101", "US"));
  EXPECT_FALSE(SameNumber("", "", "US"));
}

// The module is found through the run path; a missing or foreign file is named, never a crash.
TEST(PhoneNumbers, ModuleLoadsAndAForeignFileIsToldApart) {
  EXPECT_EQ(CheckPhoneNumberModule("libdolvane-phonenumbers.so"), "");
  EXPECT_NE(CheckPhoneNumberModule("libdolvane-no-such-module.so").find("libdolvane-no-such-module.so"),
            std::string::npos);
  // This library can be loaded but is not the module, so loading alone must not count as success.
  EXPECT_EQ(CheckPhoneNumberModule("libz.so.1"), "libz.so.1 is not a telephone-number module of this program's version");
  EXPECT_EQ(PhoneNumbersProblem(), "");  // the module in use loaded
}

// Both locks live in one process, so the second must be refused even there; POSIX record locks,
// which belong to the process, would let it through. That is also why the reported holder is this
// process's own id.
TEST(DataDirLock, OneHolderAndTheSecondToldWho) {
  TempDir dir;
  DataDirLock first, second;
  std::string error;
  ASSERT_TRUE(first.Acquire(dir.path(), error)) << error;
  EXPECT_FALSE(second.Acquire(dir.path(), error));
  EXPECT_NE(error.find(dir.path()), std::string::npos) << error;
  EXPECT_NE(error.find("process " + std::to_string(getpid())), std::string::npos) << error;
  EXPECT_EQ(DataDirLock::HolderPid(dir.path()), getpid());
  first.Release();
  EXPECT_TRUE(second.Acquire(dir.path(), error)) << error;
}

TEST(DataDirLock, WorksWhereNothingCanBeWrittenAndNamesAMissingFolder) {
  TempDir dir;
  // The relative name must land inside dir.path(), which works because the temporary folder is the
  // current directory. Mode 0555 lets the folder be opened but no file be created in it.
  ASSERT_EQ(::mkdir("ro", 0555), 0);
  DataDirLock lock;
  std::string error;
  EXPECT_TRUE(lock.Acquire(dir.path() + "/ro", error)) << error;
  EXPECT_FALSE(DataDirLock().Acquire(dir.path() + "/missing", error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

// --dir, else DOLVANE_HOME, else the current directory, always as a whole path.
TEST(DataDir, ChosenOnceAsAWholePath) {
  // The current directory is the temporary one, which is why empty choices and relative names are
  // expected below dir.path().
  TempDir dir;
  struct Case {
    std::string commandLine, environment, chosen;
  } cases[] = {
      {"", "", dir.path()},
      {"", "/home/ann/phone", "/home/ann/phone"},
      {"/x", "/home/ann/phone", "/x"},
      {"book", "/home/ann/phone", dir.path() + "/book"},
      {"", "./book/", dir.path() + "/book"},
      {"/srv//phone/./", "", "/srv/phone"},
      {"link/..", "", dir.path() + "/link/.."},  // behind a link, ".." is not the folder above
      {"/", "", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseDataDir(c.commandLine, c.environment), c.chosen) << c.commandLine;
  EXPECT_EQ(DataFilePath("/home/ann", "phonelis"), "/home/ann/phonelis");
  EXPECT_EQ(DataFilePath("/", "phonelis"), "/phonelis");
  // A current-directory path adds no "./" in front, just as the root case above adds no second
  // slash.
  EXPECT_EQ(DataFilePath(".", "phonelis"), "phonelis");
}
