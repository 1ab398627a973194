// The Dialing screen over the other routes: a command (on a fake background program) and the
// softphone's control socket (on a fake connection), the modem's voice and GSM modes, a faulty
// dolvane.conf, and the hang-up coming when its wait is over.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <deque>
#include <utility>

#include "config/config_file.h"
#include "modem/baresip_protocol.h"
#include "platform/tcp_connection.h"
#include "support/scenario.h"

namespace {

// Window 1 of the dialer stands at screen column 40, row 2.
std::string DialerText(const FakeTerminal& t, int row, int col, int len) {
  // Window cells count from 1, so window row 1, column 1 is screen row 2, column 40. The reply at
  // window row 14, column 14 is therefore read from screen row 15, column 53.
  return t.Text(row + 1, col + 39, len);
}
std::string Reply(const FakeTerminal& t) { return DialerText(t, 14, 14, 26); }
// Pads with blanks to the width that Reply reads, so a comparison also proves that nothing is left
// over from a longer earlier message. A text longer than n is cut: only its first 26 characters
// would then be compared.
std::string Padded(std::string s, size_t n = 26) {
  s.resize(n, ' ');
  return s;
}

// The settings go both into the file and, as a script step, straight into the running app. The
// step copies c because it runs later, when a temporary such as WithWait(5) is already gone; s is
// held by reference and must outlive the script.
void UseConfig(Scenario& s, const AppConfig& c) {
  WriteFileBytes("confdat.dat", FormatConfig(c));
  s.MakeApp();
  s.term.Then([&s, c] { s.app->config = c; });
}

AppConfig WithWait(int seconds) {
  AppConfig c;
  c.hangupWaitSeconds = seconds;
  return c;
}

// The quotes, apostrophe, semicolon and $(x) would all mean something to a shell, so they show
// whether a name reaches the command as plain text. The name is 22 characters long and the tests
// expect its first 21, without the closing bracket. The two blanks before the number must not
// reach the command either.
const std::string kAnn = Entry("Ann \"Nan\" O'Hara; $(x)", "  (212) 555-0100", "friend");

// Queues a process for a coming start of a command. The list owns it; the raw pointer is taken
// before the move empties p, and callers use it just to set up output or the stopped flag. An
// endsAtMs of -1 is used for a command that does not end by itself.
FakeBackgroundProcess* AddProcess(Scenario& s, double endsAtMs, int status) {
  auto p = std::make_unique<FakeBackgroundProcess>(s.clock, endsAtMs, status);
  FakeBackgroundProcess* raw = p.get();
  s.process.background.push_back(std::move(p));
  return raw;
}

// Returns the log without its two header lines, by looking for the second CRLF. With no CRLF at
// all, npos + 2 wraps round to 1, the second search finds nothing either, and the result is empty.
std::string LogBody() {
  const std::string log = ReadFileBytes("diallog.log");
  const size_t header = log.find("\r\n", log.find("\r\n") + 2);
  return header == std::string::npos ? "" : log.substr(header + 2);
}

TEST(CommandRoute, FirstLineShownArgumentsFilledCallTimed) {
  Scenario s;
  s.Directory({kAnn});
  // Quotes in the template group words and are then dropped, while the quotes and blanks inside a
  // filled-in value split nothing. That is why exactly five arguments are expected, the last being
  // "for " and the whole name.
  s.env["DOLVANE_DIAL"] = "phone call --number={digits} '{number}' \"for {name}\"";
  UseConfig(s, WithWait(5));
  FakeBackgroundProcess* p = nullptr;
  s.PassTitle()
      .Then([&] {
        // The first line comes in two pieces, at 200 and 400, and must be shown joined. What
        // follows its newline must not replace it, and the command ending at 1500 must not close
        // the screen before the 5 second wait is over.
        p = AddProcess(s, 1500, 0);
        p->Print("Calling +12125550100", 200);
        p->Print(" now\nsecond line\n", 400);
      })
      .Press(keys::Enter)
      .Press(keys::Enter)
      .Then([&] {
        ASSERT_EQ(s.process.starts.size(), 1u);
        EXPECT_EQ(s.process.starts[0],
                  (std::vector<std::string>{"phone", "call", "--number=2125550100", "(212) 555-0100",
                                            "for Ann \"Nan\" O'Hara; $(x"}));
        EXPECT_TRUE(s.app->dial.callTimerShown);
        EXPECT_TRUE(s.app->callLog.pending);
        // The modem may have been written to for other reasons, but the last write must not be a
        // dial line. The test for empty comes first because back() needs an element.
        EXPECT_TRUE(s.serial.writes.empty() || s.serial.writes.back().bytes.substr(0, 4) != "ATDT");
      })
      .Wait(2000)
      .Then([&] {
        EXPECT_EQ(Reply(s.term), Padded("Calling +12125550100 now")) << s.term.Dump();
        EXPECT_TRUE(s.app->dial.callTimerShown);
        EXPECT_FALSE(s.app->win.Hidden(1));  // the screen stays for its wait
      })
      .Wait(4000)
      .Then([&] {
        // By now 6000 ms have passed, beyond the 5 second wait: the screen has closed, but the
        // call goes on being timed on row 25.
        EXPECT_TRUE(s.app->win.Hidden(1));
        EXPECT_TRUE(s.app->dial.callTimerShown);
        EXPECT_EQ(s.term.Text(25, 2, 16), " Elapsed Time:  ");
      })
      .Ext(keys::kF10)
      .Then([&] { EXPECT_EQ(LogBody().substr(0, 42), "Ann \"Nan\" O'Hara; $(x   #(212) 555-0100   "); });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

// A command that cannot be started, and one that starts but exits non-zero, both count as no call.
// The reply is the last line of the output, or the exit status when there was no output.
TEST(CommandRoute, FailuresShowTheirErrorAndAreNotTimed) {
  const struct {
    const char* what;
    // When false, no process is queued, so the start itself fails.
    bool starts;
    int status;
    std::string output, reply;
  } cases[] = {
      {"not installed", false, 0, "", "Not found: xdg-open"},
      {"exits non-zero", true, 1, "Starting call\nerror: no device\n", "Failed: error: no device"},
      {"exits non-zero, silent", true, 4, "", "Failed: exit status 4"},
  };
  for (const auto& c : cases) {
    Scenario s;
    s.Directory({kAnn});
    s.env["DOLVANE_DIAL"] = "xdg-open {tel}";
    UseConfig(s, WithWait(10));
    s.PassTitle().Then([&] {
      // Set by hand, so that finding it false later proves the failed call cleared it and not
      // merely that it was never set.
      s.app->dial.callTimerShown = true;  // still showing an earlier call
      if (c.starts) AddProcess(s, 300, c.status)->Print(c.output, 100);
    });
    s.term.Press(keys::Enter).Press(keys::Enter).Wait(1500).Then([&] {
      EXPECT_EQ(Reply(s.term), Padded(c.reply)) << c.what << "\n" << s.term.Dump();
      EXPECT_FALSE(s.app->dial.callTimerShown) << c.what;
      EXPECT_FALSE(s.app->callLog.pending) << c.what;
      EXPECT_NE(s.term.Text(25, 2, 16), " Elapsed Time:  ") << c.what;
      EXPECT_FALSE(s.app->win.Hidden(1)) << c.what;  // the error stays up for the wait
    });
    s.Run("");
    EXPECT_TRUE(s.term.ScriptEmpty()) << c.what;
    if (c.starts) {
      // A record is 81 characters: the duration stands at 71 to 78 and CRLF ends it.
      const std::string body = LogBody();  // the attempt is logged and closed at once
      ASSERT_EQ(body.size(), 81u) << c.what;
      // Comparing as text works because the duration has a fixed width. The CRLF still attached
      // makes "00:00:03" itself compare greater, so 00:00:02 is the longest that passes.
      EXPECT_LT(body.substr(71), "00:00:03") << c.what;  // up to the second it was seen failing
      EXPECT_EQ(body.substr(79), "\r\n") << c.what;
    } else {
      // A command that never started leaves no record, not even a log file with its header.
      EXPECT_FALSE(FileExists("diallog.log")) << c.what;
    }
  }
}

// The two waits stand on either side of the 3 second limit: at 2999 ms the command must still run,
// at 3001 ms it must have been stopped.
TEST(CommandRoute, AHangingCommandIsStoppedWhenTheWaitIsOver) {
  Scenario s;
  s.Directory({kAnn});
  s.env["DOLVANE_DIAL"] = "hang forever";
  UseConfig(s, WithWait(3));
  bool stopped = false;
  s.PassTitle()
      .Then([&] { AddProcess(s, -1, 0)->stopped = &stopped; })
      .Press(keys::Enter)
      .Press(keys::Enter)
      .Wait(2999)
      .Then([&] { EXPECT_FALSE(stopped); })
      .Wait(2)
      .Then([&] {
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(s.app->win.Hidden(1));
        EXPECT_TRUE(s.app->dial.callTimerShown);  // it ran: the call may well be up
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

// With the log not writable, the command must be stopped first and the user told afterwards, or it
// would go on running for the 3 seconds that the notice stays up.
TEST(CommandRoute, ALogThatCannotBeWrittenStopsTheCommandBeforeTheNotice) {
  Scenario s;
  s.Directory({kAnn});
  s.env["DOLVANE_DIAL"] = "hang forever";
  bool stopped = false, notice = false;
  // The hook runs while the notice is on the screen, which is the one moment where the order can
  // be seen. The notice flag is checked later because, if the text never appeared, the check in
  // here would be skipped without a word.
  s.clock.onSleep = [&](int ms) {
    if (ms == 3000 && s.term.Contains("  There Has Been A Disk Error!   ")) {
      notice = true;
      EXPECT_TRUE(stopped);
    }
  };
  s.PassTitle()
      .Then([&] {
        s.files.failAppends = true;
        AddProcess(s, -1, 0)->stopped = &stopped;
      })
      .Press(keys::Enter)
      .Press(keys::Enter)
      .Then([&] {
        EXPECT_TRUE(notice);
        EXPECT_TRUE(stopped);
        EXPECT_FALSE(s.app->dial.callTimerShown);
        EXPECT_TRUE(s.app->win.Hidden(1));
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

// H is pressed twice after a dial: first with a hang-up command that succeeds and says nothing,
// then with one that exits with 1 and has its output shown in a message.
TEST(CommandRoute, HRunsTheHangupCommandAndTellsItsFailure) {
  Scenario s;
  s.Directory({kAnn});
  s.env["DOLVANE_DIAL"] = "call {digits}";
  s.env["DOLVANE_HANGUP"] = "end-call {digits}";
  bool problemShown = false;
  s.clock.onSleep = [&](int ms) {
    // Its UTF-8 shown as the dial line is, in the screen's code page (é is 0x82).
    if (ms == 3000 && s.term.Contains("The hang-up command failed: no call to end, d\x82j\x85 raccroch\x82?"))
      problemShown = true;
  };
  s.PassTitle()
      .Then([&] { AddProcess(s, 100, 0); })
      .Press(keys::Enter)
      .Press(keys::Enter)
      .Type("q")
      .Then([&] { AddProcess(s, 50, 0); })
      .Type("h")
      .Then([&] {
        ASSERT_EQ(s.process.starts.size(), 2u);
        EXPECT_EQ(s.process.starts[1], (std::vector<std::string>{"end-call", "2125550100"}));
        EXPECT_FALSE(problemShown);
        // The escape byte at the end of the output must not reach the screen as it is: the
        // expected message has a question mark in its place.
        AddProcess(s, 50, 1)->Print("no call to end, d\xc3\xa9j\xc3\xa0 raccroch\xc3\xa9\x1b\n", 10);
      })
      .Type("h")
      .Then([&] {
        EXPECT_TRUE(problemShown);
        EXPECT_TRUE(s.serial.writes.empty());  // the modem is never touched on this route
        EXPECT_EQ(s.serial.opens, 0);
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(DialConf, AFaultySettingIsToldAndNothingIsDialed) {
  Scenario s;
  s.Directory({kAnn});
  WriteFileBytes("dolvane.conf", "dial = call {digits}\nhangpu = x\n");
  int told = 0;
  s.clock.onSleep = [&](int ms) {
    if (ms == 3000 && s.term.Contains("dolvane.conf, line 2: no setting called \"hangpu\"")) ++told;
  };
  s.PassTitle()
      .Press(keys::Enter)
      .Then([&] {
        EXPECT_EQ(told, 1);
        EXPECT_FALSE(s.term.Contains("Ready to Dial:"));
      })
      .Type("h")
      .Then([&] {
        EXPECT_EQ(told, 2);
        EXPECT_TRUE(s.process.starts.empty());
        EXPECT_EQ(s.serial.opens, 0);  // not even the set-up at start
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

// A dolvane.conf anyone else may write could make the user run any command: its dial and hangup
// lines are used only from a file of the user's own that no one else can write (as ssh holds its
// configuration), and said otherwise; its other settings stay in force.
TEST(DialConf, ACommandIsTakenOnlyFromAFileNoOneElseCanWrite) {
  const struct {
    // 0664 lets the group write and 0646 lets everyone else; either is enough to have the command
    // refused. In the last case the mode is fine but the owner is another user.
    mode_t mode;
    uid_t owner;
    const char* told;  // nullptr: the command runs
  } cases[] = {
      {0644, geteuid(), nullptr},
      {0600, geteuid(), nullptr},
      {0664, geteuid(), "dolvane.conf, line 2: dial is not used: others may write this file"},
      {0646, geteuid(), "dolvane.conf, line 2: dial is not used: others may write this file"},
      {0644, 65534, "dolvane.conf, line 2: dial is not used: others may write this file"},
  };
  for (const auto& c : cases) {
    // The mode is printed in decimal, so 0644 appears as 420 in a failure message.
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.owner));
    Scenario s;
    s.Directory({kAnn});
    WriteFileBytes("dolvane.conf", "modem = voice\ndial = call {digits}\nhangup = end-call\n");
    // The mode is set explicitly because the one a new file gets depends on the umask.
    ASSERT_EQ(chmod("dolvane.conf", c.mode), 0);
    // Giving a file to another user takes privilege, so the last case needs the test to run as
    // root. A group of -1 leaves the group unchanged.
    ASSERT_EQ(chown("dolvane.conf", c.owner, static_cast<gid_t>(-1)), 0);
    int told = 0;
    s.clock.onSleep = [&](int ms) {
      if (ms == 3000 && c.told != nullptr && s.term.Contains(c.told)) ++told;
    };
    s.PassTitle().Then([&] { AddProcess(s, 5000, 0); }).Press(keys::Enter);
    // A refused command is reported at the first Enter, so the second Enter is pressed just in the
    // cases where the dialing screen opens.
    if (c.told == nullptr) s.term.Press(keys::Enter).Wait(200);
    s.term.Then([&] {
      EXPECT_EQ(s.process.starts.empty(), c.told != nullptr);
      EXPECT_EQ(told, c.told != nullptr ? 1 : 0);
    });
    s.Run("");
  }
}

TEST(ModemModes, VoiceAndGsmDialLinesAndHangups) {
  ::setenv("DOLVANE_REGION", "US", 1);  // the number is a New York one whatever the locale says
  const struct {
    const char* conf;
    // The voice and GSM lines end in a semicolon, which asks the modem for a voice call. GSM takes
    // the number in international form; the standard line has it padded with blanks to 28
    // characters.
    std::string dialLine;
    std::vector<std::string> hangup;
  } cases[] = {
      {"modem = voice\n", "ATDT(212) 555-0100;\r", {"ATH\r"}},
      {"modem = gsm\n", "ATD+12125550100;\r", {"AT+CHUP\r", "ATH\r"}},
      {"modem = standard\n", "ATDT(212) 555-0100" + std::string(14, ' ') + "\r", {"\x1b\r"}},
  };
  for (const auto& c : cases) {
    Scenario s;
    s.Directory({kAnn});
    s.NoCallerId(c.conf);
    AppConfig cfg = WithWait(2);
    cfg.dialPrefix = "ATDT9,";  // a modem command: GSM has no use for it, the others send it
    UseConfig(s, cfg);
    size_t before = 0;
    // The count is taken just before dialing, so whatever was written to the modem during start-up
    // is left out of the comparison.
    s.PassTitle().Then([&] { before = s.serial.writes.size(); }).Press(keys::Enter).Press(keys::Enter);
    s.term.Wait(3000).Then([&] {
      std::vector<std::string> sent;
      for (size_t i = before; i < s.serial.writes.size(); ++i) sent.push_back(s.serial.writes[i].bytes);
      // One dial line and then the hang-up lines, so GSM has three writes. The assertion also
      // guards sent[0] and begin() + 1 below, as it leaves this step when it fails.
      ASSERT_EQ(sent.size(), 1 + c.hangup.size()) << c.conf;
      const bool gsm = std::string(c.conf) == "modem = gsm\n";
      // The prefix takes the place of the line's own ATDT: for voice the result is "ATDT9,(212)
      // 555-0100;" and a carriage return.
      EXPECT_EQ(sent[0], gsm ? c.dialLine : "ATDT9," + c.dialLine.substr(4)) << c.conf;
      EXPECT_EQ(std::vector<std::string>(sent.begin() + 1, sent.end()), c.hangup) << c.conf;
      EXPECT_FALSE(s.serial.IsOpen());
    });
    s.Run("");
    EXPECT_TRUE(s.term.ScriptEmpty()) << c.conf;
  }
}

TEST(DialTiming, TheHangupComesWhenItsWaitIsOver) {
  for (int wait : {0, 1, 3}) {
    Scenario s;
    s.NoCallerId();
    s.Directory({kAnn});
    UseConfig(s, WithWait(wait));
    double dialedAt = 0;
    s.PassTitle()
        .Then([&] {
          s.clock.Set("09:00:00", "01-15-1994");
          // Starting 400 ms into a second shows up a wait that counts changes of the clock's
          // seconds: such a wait of 1 second would be over after 600 ms.
          s.clock.Advance(400);  // part-way through a second
        })
        .Press(keys::Enter)
        .Press(keys::Enter)
        .Then([&] { dialedAt = s.serial.writes.back().atMs; });
    s.term.Wait(wait * 1000.0 + 2000).Then([&] {
      ASSERT_EQ(s.serial.writes.back().bytes, "\x1b\r") << wait;
      // From the end of the dial pause (10 x 10 units) to the hang-up line.
      const double late = s.serial.writes.back().atMs - (dialedAt + 100) - wait * 1000.0;
      EXPECT_GE(late, 0) << wait;
      EXPECT_LE(late, 2) << wait;
    });
    s.Run("");
    EXPECT_TRUE(s.term.ScriptEmpty()) << wait;
  }
}

// --- the softphone's control socket, on a fake connection ---

// What a connection did and what it is to do next; it outlives the connection, which the program
// drops at the end of a dial.
struct ConnectionRecord {
  TcpConnection::State state = TcpConnection::State::Connecting;
  std::string error;
  std::string sent;      // everything sent
  std::string incoming;  // what the next Receive returns
  bool closed = false;
};

// A connection with no state of its own: the test changes the record to open it, fail it or
// deliver bytes, and reads there what was sent. The record and the clock are held by reference, so
// both must outlive the connection.
class FakeConnection : public TcpConnection {
 public:
  FakeConnection(FakeClock& clock, ConnectionRecord& r) : clock_(clock), r_(r) {}
  State Poll() override { return r_.state; }
  std::string Error() const override { return r_.error; }
  int WaitFd() override { return -1; }
  bool Send(std::string_view bytes) override {
    r_.sent += bytes;
    // A hangup command is answered at once, the reply being ready for the next Receive. The token
    // in the reply is the same whatever token the command carried.
    if (bytes.find("\"hangup\"") != std::string_view::npos)
      r_.incoming += Netstring(R"({"response":true,"ok":true,"data":"","token":"dolvane-hangup"})");
    // The bytes are recorded even when the connection is closed and the send is reported as
    // failed.
    return r_.state != State::Closed;
  }
  // Emptying the buffer as it is returned makes sure that nothing is delivered twice.
  std::string Receive() override { return std::exchange(r_.incoming, ""); }
  bool WaitReadable(int ms) override {
    // Fake time moves on only when there is nothing to read, so a wait for a reply that never
    // comes reaches its limit without any real delay.
    if (r_.incoming.empty()) clock_.Advance(ms);
    return !r_.incoming.empty();
  }
  void Close() override {
    r_.closed = true;
    r_.state = State::Closed;
  }

 private:
  FakeClock& clock_;
  ConnectionRecord& r_;
};

class FakeNetwork : public Network {
 public:
  explicit FakeNetwork(FakeClock& clock) : clock_(clock) {}
  // A deque keeps references to its elements valid when more are added at the end. The connections
  // and the tests both hold on to these records, which a growing vector would move.
  std::deque<ConnectionRecord> made;
  std::string refuse;  // set: no attempt can be made
  // When false, a new connection stays in Connecting until the test changes its record.
  bool openAtOnce = false;
  std::string last;
  std::unique_ptr<TcpConnection> Connect(const std::string& host, int port, std::string& err) override {
    last = host + ":" + std::to_string(port);
    // A refused attempt leaves no record in made, so a test must check that made is not empty
    // before it uses the first one.
    if (!refuse.empty()) {
      err = refuse;
      return nullptr;
    }
    made.emplace_back();
    if (openAtOnce) made.back().state = TcpConnection::State::Open;
    return std::make_unique<FakeConnection>(clock_, made.back());
  }

 private:
  FakeClock& clock_;
};

std::string Event(const std::string& type, const std::string& param, const std::string& id = "c1",
                  const std::string& peer = "sip:2125550100@pbx") {
  const std::string json = R"({"event":true,"class":"call","type":")" + type +
                           R"(","direction":"outgoing","id":")" + id + R"(","peeruri":")" + peer +
                           R"(","param":")" + param + "\"}";
  // A netstring is the byte count, a colon, the bytes and a comma: "hello" would become
  // "5:hello,". The values are put into the JSON unescaped, so they must hold no quotes or
  // backslashes.
  return std::to_string(json.size()) + ":" + json + ",";
}

TEST(BaresipRoute, TheCallsStatesAndTheHangupAtTheEnd) {
  Scenario s;
  FakeNetwork net(s.clock);
  s.Directory({kAnn});
  s.env["DOLVANE_DIAL"] = "baresip://127.0.0.1:4444";
  UseConfig(s, WithWait(4));
  s.term.Then([&] { s.app->platform.network = &net; });
  ConnectionRecord* c = nullptr;
  s.PassTitle()
      .Press(keys::Enter)
      .Press(keys::Enter)
      .Then([&] {
        ASSERT_EQ(net.made.size(), 1u);
        c = &net.made[0];
        EXPECT_EQ(net.last, "127.0.0.1:4444");
        EXPECT_EQ(c->sent, "");  // not before the connection is up
        c->state = TcpConnection::State::Open;
      })
      .Wait(1000)
      .Then([&] {
        EXPECT_EQ(c->sent, Netstring(R"({"command":"dial","params":"2125550100","token":"dolvane-dial"})"));
        EXPECT_EQ(Reply(s.term), Padded("Calling"));
        // Three messages arrive in one read and must be taken apart. The first has another peer
        // and id and must be passed over; the last has the dialed number as its peer, and its id
        // c1 is the one the hangup must name later.
        c->incoming = Event("CALL_RINGING", "sip:x", "other-call", "sip:x@pbx") +  // someone else's call
                      Netstring(R"({"response":true,"ok":true,"data":"","token":"dolvane-dial"})") +
                      Event("CALL_RINGING", "sip:2125550100@pbx");
      })
      .Wait(1000)
      .Then([&] {
        EXPECT_EQ(Reply(s.term), Padded("Ringing"));
        c->incoming = Event("CALL_ESTABLISHED", "sip:2125550100@pbx");
      })
      .Wait(1000)
      .Then([&] {
        EXPECT_EQ(Reply(s.term), Padded("Established"));
        // Cleared so that the next comparison sees only what is sent from here on. The steps add
        // up to 4500 ms, past the wait of 4 seconds.
        c->sent.clear();
      })
      .Wait(1500)
      .Then([&] {
        EXPECT_EQ(c->sent, Netstring(R"({"command":"hangup","params":"c1","token":"dolvane-hangup"})"));
        EXPECT_FALSE(c->closed);  // kept: the same connection watches for incoming calls
        EXPECT_TRUE(s.app->win.Hidden(1));
        EXPECT_TRUE(s.app->dial.callTimerShown);
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

// Each case stops the call at a different stage: before any attempt, while connecting, by a closed
// call, by a refused dial command, and by an answer that is not a netstring. None of them may
// start the timer or leave a log record pending.
TEST(BaresipRoute, CallsThatDoNotComeAboutAreNotTimed) {
  const struct {
    const char* what;
    std::string refuse;         // no attempt possible
    bool refusedLater = false;  // the connect fails
    std::string incoming, reply;
  } cases[] = {
      {"no such host", "Name or service not known", false, "", "Name or service not known"},
      {"refused", "", true, "", "Connection refused"},
      {"busy", "", false, Event("CALL_CLOSED", "486 Busy Here"), "Closed: 486 Busy Here"},
      {"dial refused", "", false,
       Netstring(R"({"response":true,"ok":false,"data":"invalid URI","token":"dolvane-dial"})"),
       "Dial failed: invalid URI"},
      {"not baresip", "", false, "HTTP/1.0 400 Bad Request\r\n", "Not a baresip control port"},
  };
  for (const auto& k : cases) {
    Scenario s;
    FakeNetwork net(s.clock);
    net.refuse = k.refuse;
    s.Directory({kAnn});
    s.env["DOLVANE_DIAL"] = "baresip://pbx.invalid:4444";
    UseConfig(s, WithWait(5));
    s.term.Then([&] { s.app->platform.network = &net; });
    s.PassTitle().Press(keys::Enter).Press(keys::Enter).Then([&] {
      // In the first case no connection was made, so there is nothing to steer.
      if (net.made.empty()) return;
      ConnectionRecord* c = &net.made[0];
      if (k.refusedLater) {
        c->state = TcpConnection::State::Closed;
        c->error = "Connection refused";
      } else {
        c->state = TcpConnection::State::Open;
        c->incoming = k.incoming;
      }
    });
    s.term.Wait(1500).Then([&] {
      EXPECT_EQ(Reply(s.term), Padded(k.reply)) << k.what << "\n" << s.term.Dump();
      EXPECT_FALSE(s.app->dial.callTimerShown) << k.what;
      EXPECT_FALSE(s.app->callLog.pending) << k.what;
    });
    s.Run("");
    EXPECT_TRUE(s.term.ScriptEmpty()) << k.what;
  }
}

}  // namespace

namespace {

// The first H finds a connection that never opens and gives up with "no answer"; the second cannot
// even make an attempt and shows the network's own error.
TEST(BaresipRoute, HHangsUpTheCurrentCallAndTellsAFailure) {
  Scenario s;
  FakeNetwork net(s.clock);
  s.Directory({kAnn});
  s.env["DOLVANE_DIAL"] = "baresip://127.0.0.1:4444";
  s.MakeApp();
  std::string told;  // the message row while a message is up
  s.clock.onSleep = [&](int ms) {
    if (ms == 3000) told = s.term.Text(8, 4, 70);
  };
  s.PassTitle()
      .Then([&] { s.app->platform.network = &net; })
      .Type("h")
      .Then([&] {
        ASSERT_EQ(net.made.size(), 1u);
        EXPECT_EQ(net.made[0].sent, "");  // the connection never came up: nothing was sent
        EXPECT_EQ(told, Padded("  The hang-up through baresip failed: no answer", 70));
        // Without this, the old message could not be told from a new one.
        told.clear();
        net.refuse = "Connection refused";
      })
      .Type("h")
      .Then([&] {
        EXPECT_EQ(told, Padded("  The hang-up through baresip failed: Connection refused", 70));
        EXPECT_EQ(s.serial.opens, 0);
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

// H through an open connection: a hangup for baresip's current call, no message.
TEST(BaresipRoute, HSendsAHangupForTheCurrentCall) {
  Scenario s;
  FakeNetwork net(s.clock);
  s.Directory({kAnn});
  s.env["DOLVANE_DIAL"] = "baresip://127.0.0.1:4444";
  s.MakeApp();
  bool told = false;
  // The flag stays set once any 3000 ms sleep has happened, so a message that has already gone is
  // still noticed.
  s.clock.onSleep = [&](int ms) { told = told || ms == 3000; };
  s.PassTitle()
      .Then([&] { s.app->platform.network = &net; })
      .Then([&] { net.openAtOnce = true; })
      .Type("h")
      .Then([&] {
        ASSERT_EQ(net.made.size(), 1u);
        // Nothing was dialed here, so there is no call id to name and the command goes out without
        // params.
        EXPECT_EQ(net.made[0].sent, Netstring(R"({"command":"hangup","token":"dolvane-hangup"})"));
        EXPECT_FALSE(net.made[0].closed);  // the program's one connection, kept for incoming calls
        EXPECT_FALSE(told);
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(CommandRoute, TheKeypadDialsAsManualDialWithoutThePrefix) {
  Scenario s;
  s.Directory({kAnn});
  s.env["DOLVANE_DIAL"] = "call {number} {name}";
  AppConfig cfg = WithWait(1);
  cfg.dialPrefix = "ATDT9,";
  UseConfig(s, cfg);
  s.PassTitle().Then([&] { AddProcess(s, 10, 0); }).Type("m").Type("555-0100").Press(keys::Tab);
  s.term.Then([&] { EXPECT_FALSE(s.term.Contains("ATDT9,")) << s.term.Dump(); }).Press(keys::Enter).Wait(1500).Then([&] {
    ASSERT_EQ(s.process.starts.size(), 1u);
    // The typed hyphen is dropped from the number, and "Manual Dial" stays one argument although
    // {name} has no quotes round it in the template.
    EXPECT_EQ(s.process.starts[0], (std::vector<std::string>{"call", "5550100", "Manual Dial"}));
  });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

}  // namespace

namespace {

// Like Event, but for a call coming in: it adds the caller's display name and leaves param empty.
// The values are not escaped here either.
std::string Incoming(const std::string& type, const std::string& id, const std::string& peer,
                     const std::string& name) {
  const std::string json = R"({"event":true,"class":"call","type":")" + type +
                           R"(","direction":"incoming","id":")" + id + R"(","peeruri":")" + peer +
                           R"(","peerdisplayname":")" + name + R"(","param":""})";
  return std::to_string(json.size()) + ":" + json + ",";
}

// One connection to the softphone from the start: it dials, and it brings the calls that come in.
TEST(BaresipIncoming, ThePopupAnswersRejectsAndStaysOneInAFlood) {
  Scenario s;
  FakeNetwork net(s.clock);
  net.openAtOnce = true;
  s.Directory({Entry("Ann Smith", "(212) 555-0100", "met at the fair")});
  s.env["DOLVANE_DIAL"] = "baresip://127.0.0.1:4444";
  UseConfig(s, WithWait(4));
  s.term.Then([&] { s.app->platform.network = &net; });
  s.PassTitle().Wait(1100).Then([&] {
    ASSERT_EQ(net.made.size(), 1u);  // kept from the start-up on
    std::string flood;
    // All 200 events arrive in one read. The first two share the id in1, since i = 1 also gives
    // "in1", but only the first has the name "Ann at home".
    for (int i = 0; i < 200; ++i)
      flood += Incoming("CALL_INCOMING", i == 0 ? "in1" : "in" + std::to_string(i), "sip:2125550100@10.0.0.1:5060",
                        i == 0 ? "Ann at home" : "Someone else");
    net.made[0].incoming = flood;
  });
  s.term.Wait(1100).Then([&] {
    EXPECT_TRUE(s.term.Contains("INCOMING CALL")) << s.term.Dump();
    // The name comes from the directory entry, found by its number although it is written
    // differently there, and goes before the display name that the caller sent.
    EXPECT_TRUE(s.term.Contains("Ann Smith"));
    EXPECT_TRUE(s.term.Contains("F5 - Answer"));
    EXPECT_FALSE(s.term.Contains("Someone else"));
    net.made[0].sent.clear();
  });
  s.term.Ext(keys::kF5).Then([&] {
    EXPECT_EQ(net.made[0].sent, Netstring(R"({"command":"accept","params":"in1","token":"dolvane-accept"})"));
    EXPECT_FALSE(s.term.Contains("INCOMING CALL"));
    EXPECT_TRUE(s.app->dial.callTimerShown);
    EXPECT_TRUE(s.app->callLog.pending);
  });
  s.term.Wait(1100).Then([&] { EXPECT_EQ(s.term.Text(25, 2, 16), " Elapsed Time:  "); });
  s.term.Ext(keys::kF10).Then([&] {
    const std::string line = LogBody();
    ASSERT_GE(line.size(), 81u);
    // Here "in " fills the three places between the 21 characters of the name and the number sign,
    // which are blank for a dialed call.
    EXPECT_EQ(line.substr(0, 42), "Ann Smith            in #2125550100       ");
    // A second call, rejected with F6; the softphone's CALL_CLOSED for it changes nothing more.
    net.made[0].incoming = Incoming("CALL_CLOSED", "in1", "sip:2125550100@10.0.0.1:5060", "") +
                           Incoming("CALL_INCOMING", "in2", "sip:3125550177@10.0.0.1", "ACME");
  });
  s.term.Wait(1100).Then([&] {
    EXPECT_TRUE(s.term.Contains("3125550177")) << s.term.Dump();
    EXPECT_TRUE(s.term.Contains("ACME"));
    net.made[0].sent.clear();
  });
  s.term.Ext(keys::kF6).Then([&] {
    // Rejecting uses the hangup command with the id of the waiting call; only the token tells it
    // from ending a call.
    EXPECT_EQ(net.made[0].sent, Netstring(R"({"command":"hangup","params":"in2","token":"dolvane-reject"})"));
    EXPECT_FALSE(s.term.Contains("INCOMING CALL"));
    net.made[0].incoming = Incoming("CALL_INCOMING", "in3", "sip:anonymous@anonymous.invalid", "") ;
  });
  s.term.Wait(1100).Then([&] {
    EXPECT_TRUE(s.term.Contains("Private")) << s.term.Dump();
    net.made[0].incoming = Incoming("CALL_CLOSED", "in3", "sip:anonymous@anonymous.invalid", "");
  });
  s.term.Wait(1100).Then([&] {
    EXPECT_FALSE(s.term.Contains("INCOMING CALL"));  // the caller gave up
    const std::string log = LogBody();
    // One line each for the answered, the rejected and the abandoned call. The rest of the flood
    // must leave nothing in the log.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
  });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

}  // namespace
