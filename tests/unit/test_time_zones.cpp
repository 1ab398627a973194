/*
 * Checks the city table, the time-zone readings behind it and the search that lists cities by
 * prefix. A search yields positions in kCities; ReadCity turns one such city and an instant into a
 * zone column, relative to New York, and a local time, using offsets that ZoneUtcOffset reads from
 * the system's zone files. The instants are fixed, so results depend on the installed zone rules
 * and not on today's date. TZ and TZDIR are process-wide state: tests that change them must put
 * them back before they end, or later tests would read other zones.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "accessories/city_table.h"
#include "accessories/time_zones.h"
#include "numbering/zone_clock.h"
#include "platform/zone_db.h"

namespace {

using Listing = std::vector<std::pair<std::string, std::string>>;

// Instants (seconds since 1970, UTC) the cases below are read at.
constexpr std::int64_t kJan15Noon = 1736960400;    // 2025-01-15 12:00 in New York (EST)
// This is 16:00 UTC, while the January instant is 17:00 UTC, because New York is four hours behind
// in summer and five in winter.
constexpr std::int64_t kJul15Noon = 1752595200;    // 2025-07-15 12:00 in New York (EDT)
// 07:30 UTC: New York changed at 07:00, but Chicago does not until 08:00.
constexpr std::int64_t kSpringForward = 1741505400;  // 2025-03-09 03:30 EDT, half an hour in
// 06:30 UTC: New York changed at 06:00, while Chicago still has half an hour to go.
constexpr std::int64_t kFallBack = 1762065000;     // 2025-11-02 01:30 EST, the second 01:30

// For an empty or all-blank string the search gives npos, and npos + 1 wraps to 0, so the result
// is empty.
std::string Trimmed(std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

// The cities and zone columns listed for a prefix, on 15 January.
Listing List(std::string_view prefix, std::size_t limit = kCityListRows) {
  Listing out;
  // FindCities returns indexes, not cities, so each has to be looked up in kCities.
  for (std::size_t i : FindCities(prefix, limit))
    out.emplace_back(kCities[i].name, Trimmed(ReadCity(kCities[i], kJan15Noon).zone));
  return out;
}

const City& CityNamed(std::string_view name) {
  for (const City& c : kCities)
    if (c.name == name) return c;
  // ADD_FAILURE does not stop the test, so a reference to a real city is still returned and the
  // caller can go on.
  ADD_FAILURE() << "no city " << name;
  return kCities.front();
}

TEST(CityTable, HoldsEveryCityWithItsZone) {
  ASSERT_EQ(kCities.size(), 304u);
  std::map<char, int> perZone;
  for (const City& c : kCities) ++perZone[c.zone];
  // The counts add up to 304. Comparing whole maps also catches a letter that is not listed here,
  // which would appear as an extra key.
  const std::map<char, int> expected = {{'E', 149}, {'C', 88}, {'P', 29}, {'M', 28},
                                        {'F', 5},   {'K', 3},  {'H', 1},  {'N', 1}};
  EXPECT_EQ(perZone, expected);

  EXPECT_EQ(kCities.front().name, "ABILENE, TX");
  EXPECT_EQ(kCities[179].name, "NEW CASTLE, NEW BRUNSWICK");
  EXPECT_EQ(kCities[179].zone, 'F');
  EXPECT_EQ(kCities.back().name, "YUMA, AZ");
  EXPECT_EQ(kCities.back().tz, "America/Phoenix");
}

TEST(CityTable, EveryZoneIsInTheSystemDatabase) {
  for (const City& c : kCities) {
    // A mere existence check would also accept a directory such as America, so a regular file is
    // required.
    EXPECT_TRUE(std::filesystem::is_regular_file("/usr/share/zoneinfo/" + std::string(c.tz)))
        << c.name << ": " << c.tz;
    EXPECT_TRUE(ZoneUtcOffset(c.tz, kJan15Noon).has_value()) << c.name << ": " << c.tz;
  }
}

// The letter names the zone's standard time, which northern winter shows.
TEST(CityTable, EveryLetterIsItsZonesStandardTime) {
  // Minutes east of UTC, so E at -300 is five hours behind. Minutes are needed because of N, whose
  // -210 is three and a half hours.
  const std::map<char, int> standardMinutes = {{'E', -300}, {'C', -360}, {'M', -420},
                                               {'P', -480}, {'K', -540}, {'H', -600},
                                               {'F', -240}, {'N', -210}};
  for (const City& c : kCities) {
    const std::optional<int> offset = ZoneUtcOffset(c.tz, kJan15Noon);
    // Stops before an absent offset is dereferenced on the next line.
    ASSERT_TRUE(offset.has_value()) << c.tz;
    EXPECT_EQ(*offset / 60, standardMinutes.at(c.zone)) << c.name << " (" << c.zone << ")";
  }
}

// Any letter outside the eight known ones, including NUL and a lower-case c, falls back to
// EASTERN.
TEST(CityTable, ZoneWordsByLetter) {
  const std::pair<char, const char*> cases[] = {
      {'E', "EASTERN"}, {'C', "CENTRAL"},  {'M', "MOUNTAIN"}, {'P', "PACIFIC"},
      {'K', "ALASKA"},  {'H', "HAWAII"},   {'F', "ATLANTIC"}, {'N', "NEWFNDLD"},
      {'X', "EASTERN"}, {'\0', "EASTERN"}, {'c', "EASTERN"},
  };
  for (const auto& [letter, word] : cases) EXPECT_EQ(CityZoneWord(letter), word) << int(letter);
}

// Offsets and local times come from the zone's rules at the instant: Arizona, Hawaii, Puerto
// Rico, Saskatchewan and Mexico keep one time all year; Newfoundland is half an hour off; and on
// the days the clocks change, each zone changes at its own 2 a.m.
TEST(CityReadings, FollowEachZonesRulesThroughTheYear) {
  // The zone text is the zone word padded to eight characters, a blank, and the difference from
  // New York at that same instant; no difference leaves the word alone. Phoenix stays at UTC-7, so
  // it reads -2 in January, when New York is at -5 hours, and -3 in July, when New York is at -4.
  struct Case {
    std::int64_t at;
    const char* city;
    const char* zone;
    const char* time;
  };
  const Case cases[] = {
      {kJan15Noon, "NEW YORK, NY", "EASTERN", "12:00"},
      {kJan15Noon, "PHOENIX, AZ", "MOUNTAIN -2", "10:00"},
      {kJan15Noon, "HONOLULU, HI", "HAWAII   -5", "07:00"},
      {kJan15Noon, "GANDER, NEWFOUNDLAND", "NEWFNDLD +1:30", "13:30"},
      {kJan15Noon, "REGINA, SASKATCHEWAN", "CENTRAL  -1", "11:00"},
      {kJan15Noon, "MEXICO CITY, MX", "CENTRAL  -1", "11:00"},
      {kJan15Noon, "SAN JUAN, PR", "ATLANTIC +1", "13:00"},
      {kJan15Noon, "ANCHORAGE, AK", "ALASKA   -4", "08:00"},
      {kJul15Noon, "NEW YORK, NY", "EASTERN", "12:00"},
      {kJul15Noon, "PHOENIX, AZ", "MOUNTAIN -3", "09:00"},
      {kJul15Noon, "TUCSON, AZ", "MOUNTAIN -3", "09:00"},
      {kJul15Noon, "DENVER, CO", "MOUNTAIN -2", "10:00"},
      {kJul15Noon, "HONOLULU, HI", "HAWAII   -6", "06:00"},
      {kJul15Noon, "GANDER, NEWFOUNDLAND", "NEWFNDLD +1:30", "13:30"},
      {kJul15Noon, "REGINA, SASKATCHEWAN", "CENTRAL  -2", "10:00"},
      {kJul15Noon, "MEXICO CITY, MX", "CENTRAL  -2", "10:00"},
      {kJul15Noon, "SAN JUAN, PR", "ATLANTIC", "12:00"},
      {kJul15Noon, "CHARLOTTE AMALIE, VI", "ATLANTIC", "12:00"},
      {kJul15Noon, "ANCHORAGE, AK", "ALASKA   -4", "08:00"},
      {kJul15Noon, "ALEXANDRIA, VA", "EASTERN", "12:00"},
      {kJul15Noon, "EVANSVILLE, IN", "CENTRAL  -1", "11:00"},
      // New York has sprung forward; Chicago and Anchorage have not yet.
      {kSpringForward, "NEW YORK, NY", "EASTERN", "03:30"},
      {kSpringForward, "CHICAGO, IL", "CENTRAL  -2", "01:30"},
      {kSpringForward, "ANCHORAGE, AK", "ALASKA   -5", "22:30"},
      {kSpringForward, "GANDER, NEWFOUNDLAND", "NEWFNDLD +1:30", "05:00"},
      {kSpringForward, "PHOENIX, AZ", "MOUNTAIN -3", "00:30"},
      // New York has fallen back; Chicago not yet, so both read 01:30.
      {kFallBack, "NEW YORK, NY", "EASTERN", "01:30"},
      {kFallBack, "CHICAGO, IL", "CENTRAL", "01:30"},
      {kFallBack, "ANCHORAGE, AK", "ALASKA   -3", "22:30"},
      {kFallBack, "SAN JUAN, PR", "ATLANTIC +1", "02:30"},
      {kFallBack, "HONOLULU, HI", "HAWAII   -5", "20:30"},
  };
  for (const Case& c : cases) {
    const CityReading r = ReadCity(CityNamed(c.city), c.at);
    // The width is checked before trimming, since the column keeps its blanks to stay aligned even
    // when no offset is shown.
    EXPECT_EQ(r.zone.size(), kZoneColumnWidth) << c.city;
    EXPECT_EQ(Trimmed(r.zone), c.zone) << c.city << " at " << c.at;
    EXPECT_EQ(r.localTime, c.time) << c.city << " at " << c.at;
  }
}

TEST(CityReadings, AZoneTheDatabaseLacksShowsNoOffsetOrTime) {
  const City lost{"ATLANTIS, XX", 'C', "Atlantic/Atlantis"};
  // The word comes from the letter alone, so it survives a missing zone; only the offset and the
  // time are replaced, by marks that keep the column widths.
  EXPECT_EQ(ReadCity(lost, kJan15Noon), (CityReading{"CENTRAL  ?    ", "--:--"}));
  EXPECT_FALSE(ZoneUtcOffset("Atlantic/Atlantis", kJan15Noon).has_value());
  EXPECT_FALSE(ZoneUtcOffset("", kJan15Noon).has_value());
  EXPECT_FALSE(ReadZone("Atlantic/Atlantis", kJan15Noon).has_value());
}

// Only a zone file of the database is read: the C library would take UTC for anything else.
TEST(ZoneDatabase, ReadsOnlyZonesOfTheDatabase) {
  // Etc names carry the POSIX sign, so Etc/GMT+5 is five hours behind UTC, not ahead.
  const std::pair<const char*, int> zones[] = {
      {"Etc/GMT+5", -18000}, {"UTC", 0}, {"America/Argentina/Buenos_Aires", -10800},
      {"America/St_Johns", -12600}, {"Asia/Kolkata", 19800},
  };
  for (const auto& [zone, offset] : zones) EXPECT_EQ(ZoneUtcOffset(zone, kJan15Noon), offset) << zone;
  // Names are judged as written, not only by where they lead: America/../America/Phoenix would
  // reach a real zone file and is still refused. zone.tab is a real file of the database directory
  // but holds no zone, and America is a directory.
  const char* notZones[] = {
      "zone.tab", "America", "America/", "America//Phoenix", "./America/Phoenix",
      "America/../America/Phoenix", "/usr/share/zoneinfo/America/Phoenix", "../../../etc/passwd",
      "America/Phoenix ", ":America/Phoenix", "EST5EDT,M3.2.0,M11.1.0",
  };
  for (const char* zone : notZones) EXPECT_FALSE(ZoneUtcOffset(zone, kJan15Noon).has_value()) << zone;
}

// A reading switches TZ to the zone; the user's own setting, or its absence, is back afterwards
// and local times are the user's again.
TEST(ZoneDatabase, TheUsersOwnZoneStandsAfterAReading) {
  const char* before = std::getenv("TZ");
  // The text is copied because the pointer from getenv may no longer be valid once setenv has run.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  // localtime_r need not look at TZ again, so this shows the zone the C library last loaded.
  // Restoring the variable without a tzset would be caught here.
  auto localOffset = [] {
    const std::time_t at = kJan15Noon;
    std::tm tm{};
    localtime_r(&at, &tm);
    return tm.tm_gmtoff;
  };
  const std::pair<const char*, long> users[] = {
      {"America/Los_Angeles", -28800}, {":Europe/Berlin", 3600}, {"", 0}, {"CST6CDT", -21600},
  };
  for (const auto& [tz, offset] : users) {
    setenv("TZ", tz, 1);
    tzset();
    EXPECT_EQ(ZoneUtcOffset("Asia/Tokyo", kJan15Noon), 32400) << tz;
    // A lookup that fails must restore the user's zone as well.
    EXPECT_FALSE(ZoneUtcOffset("Atlantic/Atlantis", kJan15Noon).has_value());
    EXPECT_STREQ(std::getenv("TZ"), tz);
    EXPECT_EQ(localOffset(), offset) << tz;
  }
  // Unset differs from empty: empty means UTC, unset means the system's own zone. The reading must
  // therefore leave the variable absent, not set it to "".
  unsetenv("TZ");
  tzset();
  // The machine's zone is not known in advance, so its offset is taken before the reading and
  // compared after it.
  const long system = localOffset();
  EXPECT_EQ(ZoneUtcOffset("Asia/Tokyo", kJan15Noon), 32400);
  EXPECT_EQ(std::getenv("TZ"), nullptr);
  EXPECT_EQ(localOffset(), system);

  // TZ is already unset at this point, so only a saved value needs to be put back.
  if (saved) setenv("TZ", saved->c_str(), 1);
  tzset();
}

// The database is where the C library looks: TZDIR when it is set.
TEST(ZoneDatabase, FollowsTzdir) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "dolvane-tzdir";
  std::filesystem::create_directories(dir / "Test");
  // The Phoenix rules get a name the system database does not have, so finding Test/Desert proves
  // that TZDIR was used.
  std::filesystem::copy_file("/usr/share/zoneinfo/America/Phoenix", dir / "Test" / "Desert",
                             std::filesystem::copy_options::overwrite_existing);
  setenv("TZDIR", dir.c_str(), 1);
  EXPECT_EQ(ZoneUtcOffset("Test/Desert", kJan15Noon), -25200);
  // TZDIR replaces the system database and does not add to it.
  EXPECT_FALSE(ZoneUtcOffset("America/Phoenix", kJan15Noon).has_value());
  unsetenv("TZDIR");
  // The variable counts at each call: an answer remembered from before would still find
  // Test/Desert here.
  EXPECT_FALSE(ZoneUtcOffset("Test/Desert", kJan15Noon).has_value());
  EXPECT_EQ(ZoneUtcOffset("America/Phoenix", kJan15Noon), -25200);
  std::filesystem::remove_all(dir);
}

// A damaged zone file is no zone: the C library would silently take UTC for it, so its cities
// show "?" as for a zone the database lacks. A FIFO in its place is not waited on.
TEST(ZoneDatabase, ADamagedZoneFileIsNoZone) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "dolvane-tzdir-damaged";
  std::filesystem::create_directories(dir / "Test");
  std::string whole;
  {
    std::ifstream in("/usr/share/zoneinfo/America/New_York", std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Guarantees that the cuts below, to 100 bytes and by 40 bytes, really remove something.
  ASSERT_GT(whole.size(), 200u);
  const auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir / "Test" / name, std::ios::binary) << bytes;
  };
  // The first transition's type, past the types there are (the first part: 4-byte times).
  const auto byte = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(whole[i])); };
  // The count of transition times, stored big-endian in the 44-byte header. The times follow the
  // header at four bytes each, then one type byte per transition, so the first type sits at 44 + 4
  // * times.
  const size_t times = byte(32) << 24 | byte(33) << 16 | byte(34) << 8 | byte(35);
  // Zone files can be built with an empty first part; the byte changed below would then not be a
  // transition type.
  ASSERT_GT(times, 0u);
  std::string badType = whole;
  badType[44 + 4 * times] = '\x7f';
  std::string noTypes = whole;
  noTypes[36] = noTypes[37] = noTypes[38] = noTypes[39] = '\0';  // the type count
  write("Whole", whole);
  write("Cut", whole.substr(0, 100));
  write("CutInTheSecondPart", whole.substr(0, whole.size() - 40));
  write("BadType", badType);
  write("NoTypes", noTypes);
  write("Magic", "TZif2");
  ASSERT_EQ(mkfifo((dir / "Test" / "Fifo").c_str(), 0644), 0);
  setenv("TZDIR", dir.c_str(), 1);
  // The undamaged copy has to work, or the refusals below could come from the setup instead of the
  // damage.
  EXPECT_EQ(ZoneUtcOffset("Test/Whole", kJan15Noon), -18000);
  for (const char* damaged : {"Test/Cut", "Test/CutInTheSecondPart", "Test/BadType", "Test/NoTypes", "Test/Magic",
                              "Test/Fifo"})
    EXPECT_FALSE(ZoneUtcOffset(damaged, kJan15Noon).has_value()) << damaged;
  const City city{"TESTVILLE, XX", 'E', "Test/Cut"};
  EXPECT_EQ(ReadCity(city, kJan15Noon).localTime, "--:--");
  unsetenv("TZDIR");
  // Removal also matters for the next run, because mkfifo fails on a name that already exists.
  std::filesystem::remove_all(dir);
}

// TZ naming a FIFO or a device would make the C library wait for ever, or read it: the clock
// then shows UTC and the user is told. A zone's name, a file, a rule stay as they are.
TEST(ZoneDatabase, AUserZoneThatIsNoFileIsReplacedByUtc) {
  const char* before = std::getenv("TZ");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "dolvane-tz-fifo";
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "zone").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& tz : {fifo, ":" + fifo, std::string("/dev/zero")}) {
    // Set again for each case, since the call before has replaced the variable with UTC0.
    setenv("TZ", tz.c_str(), 1);
    // The leading colon that TZ allows is left out of the path shown to the user.
    EXPECT_EQ(KeepUserZoneFromHanging(), "TZ names " + (tz[0] == ':' ? tz.substr(1) : tz) +
                                             ", which is no time-zone file; the clock shows UTC");
    EXPECT_STREQ(std::getenv("TZ"), "UTC0");
  }
  // The value stays even when it is empty or names a zone that does not exist, as neither can make
  // the C library wait.
  for (const char* tz : {"America/Chicago", ":Europe/Berlin", "/usr/share/zoneinfo/Asia/Tokyo", "EST5EDT,M3.2.0,M11.1.0",
                         "", "Nowhere/Else"}) {
    setenv("TZ", tz, 1);
    EXPECT_EQ(KeepUserZoneFromHanging(), "") << tz;
    EXPECT_STREQ(std::getenv("TZ"), tz);
  }
  std::filesystem::remove_all(dir);
  // The loop leaves its last value in TZ, so a variable that was absent at the start has to be
  // unset explicitly.
  if (saved)
    setenv("TZ", saved->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(ZoneClock, OffsetAndClockTexts) {
  // Whole hours show no minutes, and the sign stands once in front: -9000 seconds is -2:30.
  // Seconds short of a minute are dropped, so 45 gives the empty text of a zero offset.
  const std::pair<int, const char*> offsets[] = {
      {0, ""},        {3600, "+1"},      {-3600, "-1"},     {-10800, "-3"},   {5400, "+1:30"},
      {-9000, "-2:30"}, {-21600, "-6"},  {45, ""},          {12 * 3600, "+12"},
  };
  for (const auto& [seconds, text] : offsets) EXPECT_EQ(OffsetText(seconds), text) << seconds;

  struct Clock {
    std::int64_t at;
    int offset;
    const char* text;
  };
  // Seconds are cut off, not rounded, and the day wraps both ways. Times before 1970 need a
  // remainder that is never negative: -1 reads 23:59, and 30 seconds before a midnight plus one
  // hour is 00:59:30, shown as 00:59.
  const Clock clocks[] = {
      {kJan15Noon, -18000, "12:00"},      {kJan15Noon, -12600, "13:30"},
      {kJan15Noon + 59, -18000, "12:00"}, {kJan15Noon - 1, -18000, "11:59"},
      {kJan15Noon, 43200, "05:00"},       {0, -36000, "14:00"},
      {-1, 0, "23:59"},                   {-86400 * 400 - 30, 3600, "00:59"},
  };
  for (const Clock& c : clocks) EXPECT_EQ(ClockText(c.at, c.offset), c.text) << c.at;
}

TEST(CitySearch, ListsPrefixMatchesInTableOrder) {
  EXPECT_EQ(List("SAN"), (Listing{{"SAN ANTONIO, TX", "CENTRAL  -1"},
                                  {"SAN BERNADINO, CA", "PACIFIC  -3"},
                                  {"SAN DIEGO, CA", "PACIFIC  -3"},
                                  {"SAN FRANCISCO, CA", "PACIFIC  -3"},
                                  {"SAN JOSE, CA", "PACIFIC  -3"},
                                  {"SAN JUAN, PR", "ATLANTIC +1"},
                                  {"SANTA BARBARA, CA", "PACIFIC  -3"},
                                  {"SANTA FE, NM", "MOUNTAIN -2"}}));

  // The blank after NEW keeps out the cities whose name only starts with those letters.
  const Listing newSpace = List("NEW ");
  // Stops here on a wrong count, because the loop below indexes names by the size of the list.
  ASSERT_EQ(newSpace.size(), 5u);
  const char* names[] = {"NEW BEDFORD, MA", "NEW CASTLE, NEW BRUNSWICK", "NEW HAVEN, CT",
                         "NEW ORLEANS, LA", "NEW YORK, NY"};
  for (std::size_t i = 0; i < newSpace.size(); ++i) EXPECT_EQ(newSpace[i].first, names[i]);
  EXPECT_EQ(List("NEW").size(), 7u);

  // Table order, not sorted order.
  EXPECT_EQ(List("MIAMI"), (Listing{{"MIAMI BEACH, FL", "EASTERN"}, {"MIAMI, FL", "EASTERN"}}));

  EXPECT_EQ(List("HONOLULU"), (Listing{{"HONOLULU, HI", "HAWAII   -5"}}));
  // An empty prefix lists nothing, although every name would match it.
  EXPECT_TRUE(List("").empty());
  EXPECT_TRUE(List("Q U").empty());
  EXPECT_TRUE(List("YUMAS").empty());
  EXPECT_TRUE(List("san").empty());  // the screen upper-cases before searching
}

TEST(CitySearch, StopsAfterThirteenRows) {
  const Listing m = List("M");
  ASSERT_EQ(m.size(), 13u);
  EXPECT_EQ(m.front().first, "MACON, GA");
  EXPECT_EQ(m.back().first, "MISSOULA, MT");
  // There are 21 matches in all, so the 13 rows are a real cut, and the comparison below shows
  // that it keeps the first ones in order.
  EXPECT_EQ(FindCities("M", kCities.size()).size(), 21u);
  const auto firstThirteen = FindCities("M", kCities.size());
  EXPECT_EQ(FindCities("M"), std::vector<std::size_t>(firstThirteen.begin(),
                                                      firstThirteen.begin() + 13));
}
TEST(CitySearch, PrefixTakesLettersAndBlanksOnly) {
  struct Case {
    const char* before;
    char key;
    PrefixEdit edit;
    const char* after;
  };
  // The characters @ and [ sit directly before A and after Z in ASCII, so they test the edges of
  // the letter range. A backspace on an empty prefix still reports kRemoved and leaves it empty.
  const Case cases[] = {
      {"", 's', PrefixEdit::kAppended, "S"},
      {"SA", 'N', PrefixEdit::kAppended, "SAN"},
      {"NEW", ' ', PrefixEdit::kAppended, "NEW "},
      {"", 'z', PrefixEdit::kAppended, "Z"},
      {"SAN", '1', PrefixEdit::kNone, "SAN"},
      {"SAN", ',', PrefixEdit::kNone, "SAN"},
      {"SAN", '.', PrefixEdit::kNone, "SAN"},
      {"SAN", '-', PrefixEdit::kNone, "SAN"},
      {"SAN", '@', PrefixEdit::kNone, "SAN"},
      {"SAN", '[', PrefixEdit::kNone, "SAN"},
      {"SAN", '\r', PrefixEdit::kNone, "SAN"},
      {"SAN", '\xE1', PrefixEdit::kNone, "SAN"},
      {"SAN", '\b', PrefixEdit::kRemoved, "SA"},
      {"", '\b', PrefixEdit::kRemoved, ""},
  };
  for (const Case& c : cases) {
    std::string prefix = c.before;
    // The prefix is edited in place, so both the reported edit and the resulting text are checked.
    EXPECT_EQ(EditCityPrefix(prefix, c.key), c.edit) << int(c.key);
    EXPECT_EQ(prefix, c.after) << int(c.key);
  }

  // One below the limit of 29: the next letter still fits, and the one after it is refused without
  // changing the length.
  std::string prefix(28, 'A');
  EXPECT_EQ(EditCityPrefix(prefix, 'B'), PrefixEdit::kAppended);
  EXPECT_EQ(prefix.size(), kCityPrefixMax);
  EXPECT_EQ(EditCityPrefix(prefix, 'C'), PrefixEdit::kNone);
  EXPECT_EQ(prefix.size(), 29u);
}

}  // namespace
