// The configuration file "confdat.dat" byte for byte.
#include <gtest/gtest.h>

#include "config/config_file.h"

using namespace std::string_literals;

namespace {

// The defaults with a speed of 2400, spelled out zone by zone.
const std::string kDefaults2400 =
    " 14           "
    " 0            "
    " 15           "
    " 1            "
    " 15           "
    " 0            "
    " 11           "
    " 0            "
    " 2            "
    " 1            "
    " 1            "
    " 10           "
    "none\r"
    "              "
    "none\r"
    "              "
    " 10           "
    " 3            "
    " 2400 \r\n";

// FormatConfig takes the speed from modemSpeed, so setting it here is what makes the record end in
// 2400, as kDefaults2400 does.
AppConfig With2400() {
  AppConfig c;
  c.modemSpeed = 2400;
  return c;
}

// What one ParseConfig call left behind. The config and speed are kept even when ok is false, so a
// test can check what a failed read did to them.
struct Parsed {
  bool ok;
  AppConfig config;
  long speed;
};

// Seeds both outputs with values the test records do not hold, so that a field left alone can be
// told from one that was read: -1 for the speed and 777 for modemSpeed.
Parsed Parse(std::string_view data) {
  Parsed p{false, AppConfig{}, -1};
  p.config.modemSpeed = 777;  // the record's speed goes to `speed`, never here
  p.ok = ParseConfig(data, p.config, p.speed);
  return p;
}

}  // namespace

// Checks both directions against one literal: the formatter must produce exactly these bytes, and
// the parser must get the default settings back from them.
TEST(ConfigFile, DefaultsWith2400ByteForByte) {
  EXPECT_EQ(FormatConfig(With2400()), kDefaults2400);
  // Twelve numeric fields of 14 bytes, two texts of 5 bytes with 14 blanks after each, two more
  // numeric fields and the 8 bytes of the speed: 242 in all.
  EXPECT_EQ(kDefaults2400.size(), 12u * 14 + 5 + 14 + 5 + 14 + 28 + 8);
  const Parsed p = Parse(kDefaults2400);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.speed, 2400);
  AppConfig expected;
  expected.modemSpeed = 777;
  expected.dialPrefix = expected.modemSetup = "none";  // "none" becomes empty only in LoadConfig
  EXPECT_EQ(p.config, expected);
}

// A minus sign takes the place of the leading blank, so "-5" with 12 blanks, " 20" with 11 and
// "-32768" with 8 each fill 14 bytes. The speed is not padded to that width; one blank and CR LF
// follow it.
TEST(ConfigFile, FormatTextsNegativesAndWideNumbers) {
  AppConfig c;
  c.screenLinesColor = Color{-5};
  c.screenBackColor = Color{20};
  c.titleTextColor = Color{-32768};
  c.dialPrefix = "ATDT9,,,";
  c.modemSetup = "NONE";
  c.commandDelay = 99;
  c.speakerVolume = 0;
  c.modemSpeed = -300;
  const std::string bytes = FormatConfig(c);
  const std::string blanks14(14, ' ');
  EXPECT_EQ(bytes.substr(0, 42), "-5" + std::string(12, ' ') + " 20" + std::string(11, ' ') + "-32768" + std::string(8, ' '));
  // Offset 168 is 12 * 14, the first byte after the twelve numeric fields. The 14 blanks after a
  // text's CR are a fixed run, not padding to a width: they stay 14 for both "ATDT9,,," and
  // "NONE".
  EXPECT_EQ(bytes.substr(168), "ATDT9,,,\r" + blanks14 + "NONE\r" + blanks14 + " 99" + std::string(11, ' ') + " 0" +
                                   std::string(12, ' ') + "-300 \r\n");
}

// Uses values at and beyond the usual limits, since the record must carry them unchanged. Only
// modemSpeed differs afterwards, because ParseConfig hands the speed back separately.
TEST(ConfigFile, ValuesSurviveARoundTrip) {
  AppConfig c;
  c.screenLinesColor = Color{20};  // out of the menu's range: kept as it is
  c.screenBackColor = Color{-1};
  c.comPort = ComPort::Com4;
  c.logCalls = false;
  c.dialMethod = DialMethod::Pulse;
  c.hangupWaitSeconds = 60;
  c.titleTextColor = Color{32767};
  c.titleBackColor = Color{-32768};
  c.dialPrefix = "ATDP9,,W,";  // commas are the modem's pause, not separators here
  c.modemSetup = "NONE";       // capital letters: not the empty marker
  c.commandDelay = 0;
  c.speakerVolume = 1;
  c.modemSpeed = 9600;
  const Parsed p = Parse(FormatConfig(c));
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.speed, 9600);
  AppConfig expected = c;
  expected.modemSpeed = 777;
  EXPECT_EQ(p.config, expected);
}

TEST(ConfigFile, ACutBeforeTheSpeedFails) {
  // Cut after field 5, or anywhere else before the speed has begun: a read failure. The end of
  // the file ends the speed's digits like any separator.
  const size_t speedStart = kDefaults2400.find("2400");
  // The speed's digits start at offset 235. A cut at 235 leaves only the blank before them and
  // fails; a cut at 236 reads 2, at 237 reads 24, and from 239 on the full 2400.
  for (size_t len = 0; len <= kDefaults2400.size(); ++len) {
    const Parsed p = Parse(kDefaults2400.substr(0, len));
    EXPECT_EQ(p.ok, len > speedStart) << "cut at " << len;
    if (p.ok) {
      EXPECT_EQ(p.speed, std::stol(kDefaults2400.substr(speedStart, std::min<size_t>(4, len - speedStart))));
    } else {
      // Fields read before the cut must not leak into the caller's configuration: even a record
      // that breaks off at the speed, with fourteen numbers and both texts complete, changes
      // nothing.
      AppConfig untouched;
      untouched.modemSpeed = 777;
      EXPECT_EQ(p.config, untouched) << "a failed read leaves the configuration alone, cut at " << len;
    }
  }
  EXPECT_FALSE(Parse(kDefaults2400.substr(0, 5 * 14)).ok);
}

// Blanks before a comma belong to the same separator ("1  ,2"), while two commas in a row enclose
// an empty value and fail. LF is accepted after CR but not alone. Leading blanks of a text are
// dropped, which also disposes of the 14 blanks FormatConfig writes after the first text.
TEST(ConfigFile, SeparatorsAsRead) {
  struct Case {
    const char* what;
    // A std::string and not a char pointer, because the binary case contains NUL bytes that would
    // end a C string early.
    std::string data;
    bool ok;
    int first, twelfth;
    const char *prefix, *setup;
    int delay, volume;
    long speed;
  } cases[] = {
      {"commas", "1,2,3,4,5,6,7,8,9,10,11,12,ATDT9,,W\rATZ\r13,14,1200\r\n", true, 1, 12, "ATDT9,,W", "ATZ", 13, 14, 1200},
      {"CR LF after each", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\nP\r\nS\r\n13\r\n14\r\n9600",
       true, 1, 12, "P", "S", 13, 14, 9600},
      {"blanks only", "1 2 3 4 5 6 7 8 9 10 11 12 P\r   lead kept out\r 13 14 300", true, 1, 12, "P",
       "lead kept out", 13, 14, 300},
      {"blanks then a comma", "1  ,2 , 3,4,5,6,7,8,9,10,11,12,\r\r13,14,2400,junk after", true, 1, 12, "", "", 13,
       14, 2400},
      {"sign and extremes", "+1,2,3,4,5,6,7,8,9,10,11,-32768,a\rb\r32767,-0,2147483647", true, 1, -32768, "a", "b",
       32767, 0, 2147483647},
      {"empty value", "1,,3,4,5,6,7,8,9,10,11,12,a\rb\r13,14,300", false, 0, 0, "", "", 0, 0, 0},
      {"not a number", "1,2x,3,4,5,6,7,8,9,10,11,12,a\rb\r13,14,300", false, 0, 0, "", "", 0, 0, 0},
      {"LF is no separator", "1\n2,3,4,5,6,7,8,9,10,11,12,a\rb\r13,14,300", false, 0, 0, "", "", 0, 0, 0},
      {"16-bit overflow", "32768,2,3,4,5,6,7,8,9,10,11,12,a\rb\r13,14,300", false, 0, 0, "", "", 0, 0, 0},
      {"16-bit underflow", "1,2,3,4,5,6,7,8,9,10,11,-32769,a\rb\r13,14,300", false, 0, 0, "", "", 0, 0, 0},
      {"32-bit overflow", "1,2,3,4,5,6,7,8,9,10,11,12,a\rb\r13,14,2147483648", false, 0, 0, "", "", 0, 0, 0},
      {"huge number", "1,2,3,4,5,6,7,8,9,10,11,12,a\rb\r13,14,99999999999999999999999999", false, 0, 0, "", "",
       0, 0, 0},
      {"text without its CR", "1,2,3,4,5,6,7,8,9,10,11,12,a", false, 0, 0, "", "", 0, 0, 0},
      {"binary bytes", "1,2,3,4,5,6,7,8,9,10,11,12,\x00\xff\r\x01\r13,\x00"s, false, 0, 0, "", "", 0,
       0, 0},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.data);
    EXPECT_EQ(p.ok, c.ok) << c.what;
    // A failed parse has no values to compare, and the expected ones in the failing rows are only
    // fillers.
    if (!p.ok || !c.ok) continue;
    // The first and twelfth numbers bracket the numeric run, so a separator counted twice or
    // missed would show as a shifted twelfth value.
    EXPECT_EQ(p.config.screenLinesColor, c.first) << c.what;
    EXPECT_EQ(p.config.hangupWaitSeconds, c.twelfth) << c.what;
    EXPECT_EQ(p.config.dialPrefix, c.prefix) << c.what;
    EXPECT_EQ(p.config.modemSetup, c.setup) << c.what;
    EXPECT_EQ(p.config.commandDelay, c.delay) << c.what;
    EXPECT_EQ(p.config.speakerVolume, c.volume) << c.what;
    EXPECT_EQ(p.speed, c.speed) << c.what;
  }
}

// Only CR ends a text: NUL, 0xFF, LF and a comma inside it are content. The s suffix keeps the
// literal's length past its NUL byte.
TEST(ConfigFile, BinaryTextsAreKeptAsBytes) {
  const std::string data = "1,2,3,4,5,6,7,8,9,10,11,12,\x00\xff\n,\r\x01\r13,14,300"s;
  const Parsed p = Parse(data);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.config.dialPrefix, "\x00\xff\n,"s);
  EXPECT_EQ(p.config.modemSetup, "\x01");
}

// Fields 9-11 hold numbers in the file and typed settings in the program: 1 is yes and tone, any
// other number no and pulse, written back as 2; a port outside 1-4 is kept as it was written.
TEST(ConfigFile, TypedSettingsFromTheFileNumbers) {
  const struct {
    int port, log, method;
    bool logCalls;
    DialMethod dialMethod;
    const char* writtenBack;  // fields 9-11
  } cases[] = {
      {1, 1, 1, true, DialMethod::Tone, " 1             1             1            "},
      {4, 2, 2, false, DialMethod::Pulse, " 4             2             2            "},
      {7, 0, 3, false, DialMethod::Pulse, " 7             2             2            "},
      {-1, -1, 0, false, DialMethod::Pulse, "-1             2             2            "},
  };
  for (const auto& c : cases) {
    // Fields 1-8 and 12 onwards are fillers that parse; only the port, log and method vary.
    const std::string file = "1,2,3,4,5,6,7,8," + std::to_string(c.port) + "," + std::to_string(c.log) + "," +
                             std::to_string(c.method) + ",12,a\rb\r13,14,300";
    const Parsed p = Parse(file);
    ASSERT_TRUE(p.ok) << file;
    EXPECT_EQ(PortNumber(p.config.comPort), c.port) << file;
    EXPECT_EQ(p.config.logCalls, c.logCalls) << file;
    EXPECT_EQ(p.config.dialMethod, c.dialMethod) << file;
    // Skips eight 14-byte fields and compares the next three. For 7, 0, 3 the port comes back as
    // 7, but 0 and 3 both come back as 2, so writing a file again can change those two numbers.
    EXPECT_EQ(FormatConfig(p.config).substr(8 * 14, 3 * 14), c.writtenBack) << file;
  }
}
