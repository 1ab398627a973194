// Incoming calls on the modem route: the port watched between calls, the caller's entry in a
// pop-up over whatever screen is up, gone when the ringing stops or on Esc, and the call logged.
#include <gtest/gtest.h>

#include "config/config_file.h"
#include "modem/call_log.h"
#include "modem/caller_id.h"
#include "modem/incoming_call.h"
#include "support/file_bytes.h"
#include "support/scenario.h"

namespace {

constexpr const char* kSpaced =
    "\r\nRING\r\n\r\nDATE = 0103\r\nTIME = 0441\r\nNMBR = 2125550100\r\nNAME = SMITH ANN\r\n\r\nRING\r\n";
// No RING comes before the fields here, and NDID carries a second number that must not be taken
// for the caller: the entry has to be found from NMBR.
constexpr const char* kIaxmodem =
    "\r\nDATE=0103\r\n\r\nTIME=0441\r\n\r\nNAME=Caller Modem\r\n\r\nNMBR=2125550100\r\n\r\nANID=<NONE>\r\n"
    "\r\nNDID=3125550199\r\n\r\nRING\r\n";

// The settings go in twice, as the file before MakeApp and straight into the app as a script step.
// That step runs after this function has returned, so c is captured by value, while s must outlive
// the run. Call this before PassTitle, so that the step comes ahead of the rest.
void UseConfig(Scenario& s, const AppConfig& c) {
  WriteFileBytes("confdat.dat", FormatConfig(c));
  s.MakeApp();
  s.term.Then([&s, c] { s.app->config = c; });
}

// With commandDelay at 0 the short scripted waits need no allowance for it; the other settings
// stay at their defaults.
AppConfig Quick() {
  AppConfig c;
  c.commandDelay = 0;
  return c;
}

// Returns what follows the two header lines: in "A\r\nB\r\nC" the second line end is at 4, so the
// result starts at 6, "C". Without any line end, npos + 2 wraps to 1, the second search fails as
// well and the result is empty.
std::string LogLines() {
  const std::string log = ReadFileBytes("diallog.log");
  const size_t header = log.find("\r\n", log.find("\r\n") + 2);
  return header == std::string::npos ? "" : log.substr(header + 2);
}

// The punctuation differs on purpose from the modem's 2125550100, so a match has to compare
// digits.
const std::string kAnn = Entry("Ann Smith", "(212) 555-0100", "met at the fair");
const std::string kBob = Entry("Bob Jones", "555-0199", "");

TEST(IncomingCalls, EachFormOfCallerIdShowsTheEntryAndIsLogged) {
  const struct {
    const char* what;
    const char* conf;
    std::string bytes;
    std::string setupLine;
  } cases[] = {
      {"hardware modem, spaced, after RING", "", kSpaced, "AT+VCID=1\r"},
      {"iaxmodem, unspaced, before RING", "", kIaxmodem, "AT+VCID=1\r"},
      {"GSM", "modem = gsm\n", "\r\nRING\r\n\r\n+CLIP: \"+12125550100\",145,\"\",,\"\",0\r\n", "AT+CLIP=1\r"},
      {"GSM, +CRING", "modem = gsm\n", "\r\n+CRING: VOICE\r\n\r\n+CLIP: \"2125550100\",129\r\n", "AT+CLIP=1\r"},
      {"a command of one's own", "callerid = AT#CID=1\n", kSpaced, "AT#CID=1\r"},
  };
  for (const auto& c : cases) {
    Scenario s;
    s.Directory({kBob, kAnn});
    // This has to be written before UseConfig, which builds the app.
    WriteFileBytes("dolvane.conf", c.conf);
    UseConfig(s, Quick());
    s.PassTitle().Then([&] {
      EXPECT_TRUE(s.serial.IsOpen()) << c.what;
      // The caller ID command is the last write but one of start-up. If there were fewer than two
      // writes the index would wrap, and at() throws instead of reading out of bounds.
      EXPECT_EQ(s.serial.writes.at(s.serial.writes.size() - 2).bytes, c.setupLine) << c.what;
      s.serial.Reply(c.bytes, 500);
    });
    s.term.Wait(1000).Then([&] {
      EXPECT_TRUE(s.term.Contains("INCOMING CALL")) << c.what << s.term.Dump();
      EXPECT_TRUE(s.term.Contains("Ann Smith")) << c.what;
      EXPECT_TRUE(s.term.Contains("(212) 555-0100")) << c.what;
      EXPECT_TRUE(s.term.Contains("met at the fair")) << c.what;
      EXPECT_TRUE(s.term.Contains("Local time there: ")) << c.what;
      EXPECT_TRUE(s.term.Contains("New York, NY")) << c.what;  // where the number rings
      EXPECT_FALSE(FileExists("diallog.log")) << c.what;  // still ringing
    });
    // No RING for 8 s: the ringing is over.
    s.term.Wait(7000).Then([&] { EXPECT_TRUE(s.term.Contains("INCOMING CALL")) << c.what; });
    // The checks fall 8 and 9.5 seconds after the reply was queued, on either side of the moment
    // when 8 seconds have passed since the last RING.
    s.term.Wait(1500).Then([&] {
      EXPECT_FALSE(s.term.Contains("INCOMING CALL")) << c.what;
      const std::string line = LogLines();
      // A full log line is 71 characters, an 8-character duration and the line end: 71 + 8 + 2 =
      // 81. The duration stays at zero because the call was not answered here.
      ASSERT_EQ(line.size(), 81u) << c.what << "[" << line << "]";
      EXPECT_EQ(line.substr(0, 25), "Ann Smith            in #") << c.what;
      EXPECT_EQ(line.substr(71), "00:00:00\r\n") << c.what;
    });
    s.Run("");
    EXPECT_TRUE(s.term.ScriptEmpty()) << c.what;
  }
}

TEST(IncomingCalls, NoEntryShowsTheNetworkOrWhyNot) {
  const struct {
    const char* what;
    const char* bytes;
    std::vector<const char*> shown;
    // The logged text is 42 characters: 21 for the name column, 4 for "in #" and 17 for the
    // number. With no caller ID the pop-up says "Ringing", but the log says "Unknown caller".
    const char* logged;
  } cases[] = {
      {"unknown number", "RING\r\nNMBR = 3125550177\r\nNAME = ACME CORP\r\n", {"3125550177", "Chicago, IL", "ACME CORP"},
       "ACME CORP            in #3125550177       "},
      {"private", "RING\r\nNMBR = P\r\nNAME = P\r\n", {"Private"}, "Private              in #                 "},
      {"out of area", "RING\r\nNMBR = O\r\n", {"Out of area"}, "Out of area          in #                 "},
      {"no caller ID at all", "RING\r\n", {"Ringing"}, "Unknown caller       in #                 "},
  };
  for (const auto& c : cases) {
    Scenario s;
    s.Directory({kAnn});
    UseConfig(s, Quick());
    s.PassTitle().Then([&] { s.serial.Reply(c.bytes); }).Wait(300).Then([&] {
      for (const char* text : c.shown) EXPECT_TRUE(s.term.Contains(text)) << c.what << s.term.Dump();
      const std::string first = c.shown[0];
      EXPECT_EQ(s.term.Text(16, 20, static_cast<int>(first.size())), first) << c.what;  // the pop-up's first line
    });
    s.term.Wait(9000).Then([&] { EXPECT_EQ(LogLines().substr(0, 42), c.logged) << c.what; });
    s.Run("");
  }
}

TEST(IncomingCalls, SeveralEntriesWithTheNumberAreAllNamed) {
  Scenario s;
  // The leading 1 of the office number must not prevent the match, while Bob must stay out of the
  // count.
  s.Directory({kAnn, kBob, Entry("Ann's office", "1-212-555-0100", "")});
  UseConfig(s, Quick());
  s.PassTitle().Then([&] { s.serial.Reply(kSpaced); }).Wait(300).Then([&] {
    EXPECT_TRUE(s.term.Contains("2 entries have 2125550100:")) << s.term.Dump();
    EXPECT_TRUE(s.term.Contains("Ann Smith"));
    EXPECT_TRUE(s.term.Contains("Ann's office"));
  });
  s.Run("");
}

TEST(IncomingCalls, OverAFormKeysGoOnBelowAndEscOnlyClosesThePopup) {
  Scenario s;
  s.Directory({kAnn});
  UseConfig(s, Quick());
  // "e" opens Ann's entry. The five backspaces typed later remove "Smith" and leave "Ann ", so
  // "Bolt" completes the name.
  s.PassTitle().Type("e").Wait(100).Then([&] { s.serial.Reply(kSpaced); });
  s.term.Wait(300).Then([&] { EXPECT_TRUE(s.term.Contains("INCOMING CALL")) << s.term.Dump(); });
  // Typed while the pop-up is up: the name field takes them.
  s.term.Type("\b\b\b\b\b").Type("Bolt").Press(keys::Esc).Wait(100).Then([&] {
    EXPECT_FALSE(s.term.Contains("INCOMING CALL"));
    EXPECT_TRUE(s.term.Contains("Ann Bolt")) << s.term.Dump();  // the form is still open, the keys in it
  });
  // A ring after Esc does not bring it back for this call.
  s.term.Then([&] { s.serial.Reply("\r\nRING\r\n"); }).Wait(300).Then([&] {
    // This RING comes well within 8 seconds of the last one, so it still belongs to the call that
    // Esc dismissed.
    EXPECT_FALSE(s.term.Contains("INCOMING CALL"));
  });
  s.Run("");
}

TEST(IncomingCalls, BadInputNeverReachesTheScreenRaw) {
  // Once the whole escape sequence and the bell are dropped, 21255 and 50100 join into Ann's
  // number; dropping the escape byte alone would leave the 2 of "[2J" among the digits. The
  // literal is split because \x07 would otherwise swallow the digits after it.
  std::string garbage = "RING\r\nNMBR = 21255\x1b[2J\x07" "50100\r\n";
  // The pattern has 13 bytes and no line end, so this makes one line of 10000 bytes.
  for (int i = 0; i < 10000; ++i) garbage += static_cast<char>("\x1b\x01\x7f\x9b\x80xyz=NAME"[i % 13]);
  // The empty and broken NMBR lines come after the good one and must not wipe out the number
  // already read.
  garbage += "\r\nNAME = " + std::string(300, 'Q') + "\r\nNMBR\r\nNMBR = \r\n=\r\n";
  Scenario s;
  s.Directory({kAnn});
  UseConfig(s, Quick());
  s.PassTitle().Then([&] { s.serial.Reply(garbage); }).Wait(500).Then([&] {
    EXPECT_TRUE(s.term.Contains("INCOMING CALL")) << s.term.Dump();
    EXPECT_TRUE(s.term.Contains("Ann Smith")) << s.term.Dump();  // the number could still be read
    for (int row = 1; row <= 25; ++row)
      for (const char ch : s.term.Row(row)) EXPECT_NE(ch, '\x1b');
  });
  s.Run("");
}

TEST(IncomingCalls, TheWatchStopsWhenTheModemGoesAndComesBackAfterADial) {
  Scenario s;
  s.Directory({kAnn});
  UseConfig(s, Quick());
  s.PassTitle().Then([&] {
    EXPECT_TRUE(s.app->dial.portWatched);
    s.serial.lineDown = true;
  });
  s.term.Wait(1100).Then([&] { EXPECT_FALSE(s.app->dial.portWatched); });
  // A dial opens the port again; its end leaves it watched, with caller ID on again.
  s.term.Then([&] { s.serial.lineDown = false; }).Press(keys::Enter).Press(keys::Enter).Wait(200).Press(keys::Esc);
  s.term.Wait(200).Then([&] {
    EXPECT_TRUE(s.app->dial.portWatched);
    EXPECT_TRUE(s.serial.IsOpen());
    // The end of the dial hangs up first, so caller ID has to be switched on again afterwards;
    // this line must therefore be the last write.
    EXPECT_EQ(s.serial.writes.back().bytes, "AT+VCID=1\r");
  });
  s.Run("");
}

TEST(IncomingCalls, ALinePendingKeepsTheIncomingCallBehindIt) {
  Scenario s;
  s.Directory({kAnn});
  UseConfig(s, Quick());
  s.PassTitle().Press(keys::Enter).Press(keys::Enter).Wait(200).Press(keys::Esc).Then([&] {
    // Esc ends the dial screen but not the call, so its log line stays open until F10 completes
    // it.
    EXPECT_TRUE(s.app->callLog.pending);
    s.serial.Reply(kSpaced);
  });
  // An open line lacks the duration and the line end, 81 - 10 = 71 characters. The ringing is over
  // by now, yet writing the incoming call would land in the middle of that line, so it is held
  // back.
  s.term.Wait(9000).Then([&] { EXPECT_EQ(LogLines().size(), 71u); });  // only the dial's open line
  s.term.Ext(keys::kF10).Wait(100).Then([&] {
    const std::string lines = LogLines();
    // F10 completes the dial's line and lets the held one follow: 2 x 81 = 162, with the second
    // starting at 81.
    ASSERT_EQ(lines.size(), 162u) << lines;
    EXPECT_EQ(lines.substr(0, 25), "Ann Smith               #");
    EXPECT_EQ(lines.substr(81, 25), "Ann Smith            in #");
  });
  s.Run("");
}

TEST(CallerId, LinesAsModemsPrintThem) {
  // A withheld number gives an empty value and a reason: P, or 1 as the last +CLIP field, is
  // private; O, or 2, is out of area. "<NONE>" is only an empty name, and an echoed command counts
  // as Other.
  const struct {
    const char* line;
    ModemLine::Kind kind;
    const char* value;
    Withheld withheld;
  } cases[] = {
      {"RING", ModemLine::Kind::Ring, "", Withheld::No},
      {"+CRING: VOICE", ModemLine::Kind::Ring, "", Withheld::No},
      {"NMBR = 2125550100", ModemLine::Kind::Number, "2125550100", Withheld::No},
      {"NMBR=2125550100", ModemLine::Kind::Number, "2125550100", Withheld::No},
      {"NMBR = P", ModemLine::Kind::Number, "", Withheld::Private},
      {"NMBR = O", ModemLine::Kind::Number, "", Withheld::OutOfArea},
      {"NAME = ANN SMITH", ModemLine::Kind::Name, "ANN SMITH", Withheld::No},
      {"NAME=<NONE>", ModemLine::Kind::Name, "", Withheld::No},
      {"+CLIP: \"+12125550100\",145,\"\",,\"\",0", ModemLine::Kind::Number, "+12125550100", Withheld::No},
      {"+CLIP: \"\",128,\"\",,\"\",1", ModemLine::Kind::Number, "", Withheld::Private},
      {"+CLIP: \"\",128,,,,2", ModemLine::Kind::Number, "", Withheld::OutOfArea},
      {"DATE = 0103", ModemLine::Kind::Other, "", Withheld::No},
      {"OK", ModemLine::Kind::Other, "", Withheld::No},
      {"AT+VCID=1", ModemLine::Kind::Other, "", Withheld::No},
  };
  for (const auto& c : cases) {
    const ModemLine m = ReadModemLine(c.line);
    EXPECT_EQ(m.kind, c.kind) << c.line;
    EXPECT_EQ(m.value, c.value) << c.line;
    EXPECT_EQ(m.withheld, c.withheld) << c.line;
  }
  ModemLineReader reader;
  // An unfinished line is kept inside the reader, so "NMB" and the "R = 1" of the next call join
  // up.
  EXPECT_TRUE(reader.Feed("NMB").empty());
  // The bell vanishes from the number, empty lines are not returned, and the 500 x's are cut to
  // kMaxLineKept. A lone carriage return ends a line just as a lone line feed does.
  EXPECT_EQ(reader.Feed("R = 1\x07" "2\r\n\r\n" + std::string(500, 'x') + "\rRING\n"),
            (std::vector<std::string>{"NMBR = 12", std::string(ModemLineReader::kMaxLineKept, 'x'), "RING"}));
}

}  // namespace
