/*
 * Checks what the program sends to the modem, in which order and with which pauses, against a fake
 * serial port. The step lists are compared directly; the sessions read the port's write log and
 * catch pauses through the clock's onSleep hook, which is also the moment to see notices that are
 * gone by the next key. Failures are switched on through failOpen and failWriteAfter, before the
 * run or from a script step. The last test feeds seeded random keys and bytes to the keypad, the
 * setup menu and a dial.
 */
#include <gtest/gtest.h>

#include <random>
#include <string_view>

#include "modem/modem_port.h"
#include "screen/text.h"
#include "support/scenario.h"

namespace {

// 70 characters with the leading blanks, the width that MessageThenSetupMenu reads from the
// screen; the two have to change together.
constexpr const char* kNotResponding =
    "  The Modem Is Not Responding.  Use Configure To Set Another COM Port.";

std::vector<std::string> Writes(const FakeSerial& serial, size_t from = 0) {
  std::vector<std::string> w;
  for (size_t i = from; i < serial.writes.size(); ++i) w.push_back(serial.writes[i].bytes);
  return w;
}

// Records the pauses from the moment the script reaches this point.
struct PauseRecorder {
  std::vector<int> pauses;
  bool on = false;
  // The hook keeps this object's address, so the recorder must neither move nor end while the
  // scenario can still sleep.
  void Attach(Scenario& s) {
    s.clock.onSleep = [this](int ms) {
      if (on) pauses.push_back(ms);
    };
  }
};

using Steps = std::vector<ModemStep>;
ModemStep P(int units) { return {ModemStep::Kind::Pause, units, {}}; }
ModemStep S(const std::string& line) { return {ModemStep::Kind::Send, 0, line}; }
const ModemStep kOpen{ModemStep::Kind::Open, 0, {}};
const ModemStep kClose{ModemStep::Kind::Close, 0, {}};

TEST(ModemSteps, SequencesAndTheirPauses) {
  AppConfig c;
  // Pauses scale with the delay: 2 gives 2 * 30 = 60 after opening and after the escape line, and
  // 2 * 45 = 90 after the speaker and set-up commands.
  c.commandDelay = 2;
  c.speakerVolume = 0;
  c.modemSetup = "ATX4";
  EXPECT_EQ(SetupSteps(c),
            (Steps{kOpen, P(60), S("ATM0"), P(90), S("ATX4"), P(90), S("\x1b"), P(60), kClose}));
  // Both this and the exit reset close the port before they open it, so they run the same whether
  // or not it was left open; the hang-up has one pause more, in front.
  EXPECT_EQ(ForceHangupSteps(c),
            (Steps{P(60), kClose, P(60), kOpen, P(60), S("\x1b"), P(60), kClose}));
  EXPECT_EQ(ExitResetSteps(c), (Steps{kClose, P(60), kOpen, P(60), S("\x1b"), P(60), kClose}));
}

TEST(ModemSteps, SpeakerCommandAndPauseRange) {
  const struct {
    int volume;
    const char* command;
  } speakers[] = {{0, "ATM0"}, {1, "ATM1L1"}, {2, "ATM1L2"}, {3, "ATM1L3"}, {12, "ATM1L12"}};
  for (const auto& v : speakers) EXPECT_EQ(SpeakerCommand(v.volume), v.command);
  EXPECT_EQ(CommandPause(0, 45), 0);
  EXPECT_EQ(CommandPause(10, 45), 450);
  // The delay is held to 0..99 before it is multiplied: 30000 counts as 99, giving 99 * 30 = 2970,
  // and -5 counts as 0.
  EXPECT_EQ(CommandPause(99, 30), 2970);
  EXPECT_EQ(CommandPause(30000, 30), 2970);  // a hand-edited file cannot freeze the program
  EXPECT_EQ(CommandPause(-5, 30), 0);
}

TEST(ModemSetUp, AtStartUpSendsTheSetUpBehindTheNotice) {
  // An empty set-up text still sends a bare carriage return. With caller ID in use the AT+VCID=1
  // line comes before the escape line, and a delay of 10 gives 10 * 30, three times 10 * 45, and
  // 10 * 30 again.
  struct Case {
    const char* what;
    const char* commandLine;
    int volume, delay, port;
    std::string setup;
    std::vector<std::string> writes;
    std::vector<int> pauses;
    long speed;
  } cases[] = {
      {"defaults", "", 3, 10, 2, "", {"ATM1L3\r", "\r", "AT+VCID=1\r", "\x1b\r"}, {300, 450, 450, 450, 300}, 300},
      {"silent, no pauses, COM3 at 2400", "/2400", 0, 0, 3, "ATX4&C1",
       {"ATM0\r", "ATX4&C1\r", "AT+VCID=1\r", "\x1b\r"}, {}, 2400},
      {"medium volume", "/9600", 2, 1, 1, "", {"ATM1L2\r", "\r", "AT+VCID=1\r", "\x1b\r"},
       {30, 45, 45, 45, 30}, 9600},
      {"volume from a file past the range", "", 7, 10, 4, "", {"ATM1L7\r", "\r", "AT+VCID=1\r", "\x1b\r"},
       {300, 450, 450, 450, 300}, 300},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Directory({Entry("Ann", "555-1234")});
    AppConfig cfg;
    cfg.speakerVolume = c.volume;
    cfg.commandDelay = c.delay;
    cfg.comPort = ComPort{c.port};
    cfg.modemSetup = c.setup;
    cfg.modemSpeed = c.speed;
    s.UseConfig(cfg);
    std::vector<int> pauses;
    // The notice can be seen only from within a pause, so the case with delay 0, which expects no
    // pauses, counts as seen from the start.
    bool noticeSeen = c.pauses.empty();
    s.clock.onSleep = [&](int ms) {
      pauses.push_back(ms);
      if (s.term.Contains(" Dolvane Is Setting Up The Modem. ")) noticeSeen = true;
    };
    s.term.Then([&] { pauses.clear(); });  // the title screen's pauses are over
    s.PassTitle().Then([&] {
      EXPECT_EQ(Writes(s.serial), c.writes) << c.what;
      EXPECT_EQ(pauses, c.pauses) << c.what;
      EXPECT_TRUE(s.serial.IsOpen()) << c.what;  // kept open: watched for incoming calls
      EXPECT_TRUE(s.app->dial.portWatched) << c.what;
      EXPECT_FALSE(s.term.Contains("Setting Up The Modem")) << c.what;
    });
    s.Run(c.commandLine);
    EXPECT_TRUE(noticeSeen) << c.what;
    EXPECT_EQ(s.serial.opens, 1) << c.what;
    EXPECT_EQ(s.serial.lastPort, c.port) << c.what;
    EXPECT_EQ(s.serial.lastSpeed, c.speed) << c.what;
    EXPECT_TRUE(s.term.ScriptEmpty()) << c.what;
  }
}

TEST(ModemSetUp, ForcedHangupSendsOnlyTheEscapeLine) {
  Scenario s;
  // Without caller ID the port is not kept open to watch for calls, so IsOpen() after the hang-up
  // shows the sequence's own close.
  s.NoCallerId();
  s.Directory({Entry("Ann", "555-1234")});
  PauseRecorder rec;
  rec.Attach(s);
  size_t before = 0;
  s.PassTitle()
      .Then([&] {
        before = s.serial.writes.size();
        s.app->dial.callTimerShown = true;  // as after a dial
        rec.on = true;
      })
      .Type("h")
      .Then([&] {
        EXPECT_EQ(Writes(s.serial, before), std::vector<std::string>{"\x1b\r"});
        // The default delay of 10 makes each of the four pauses 10 * 30 = 300; the second open
        // follows the one at start-up.
        EXPECT_EQ(rec.pauses, (std::vector<int>{300, 300, 300, 300}));
        EXPECT_EQ(s.serial.opens, 2);
        EXPECT_FALSE(s.serial.IsOpen());
        EXPECT_FALSE(s.app->dial.forceHangup);
        EXPECT_TRUE(s.app->dial.callTimerShown);  // F10's job, not H's
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(ModemSetUp, ExitResetsTheModem) {
  Scenario s;
  s.Directory({Entry("Ann", "555-1234")});
  PauseRecorder rec;
  rec.Attach(s);
  size_t before = 0;
  s.PassTitle()
      .Then([&] {
        before = s.serial.writes.size();
        rec.on = true;
      })
      .Press(keys::Esc);
  EXPECT_EQ(s.Run(""), 0);
  EXPECT_EQ(Writes(s.serial, before), std::vector<std::string>{"\x1b\r"});
  // One pause fewer than the hang-up, because the exit reset begins with the close.
  EXPECT_EQ(rec.pauses, (std::vector<int>{300, 300, 300}));
  EXPECT_FALSE(s.serial.IsOpen());
}

TEST(ModemSetUp, NoModemModeNeverTouchesThePort) {
  Scenario s;
  s.Directory({Entry("Ann", "555-1234")});
  s.PassTitle().Type("h").Press(keys::Enter).Type("m").Press(keys::Esc);
  EXPECT_EQ(s.Run("/N"), 0);
  EXPECT_EQ(s.serial.opens, 0);
  EXPECT_TRUE(s.serial.writes.empty());
}

// Where the port fails, the message, then the setup menu.
TEST(ModemFailure, MessageThenSetupMenu) {
  struct Case {
    const char* what;
    bool failOpen;
    int failWriteAfter;  // -1: writes work
    bool failLater;      // the failure is switched on after start-up, before H
  } cases[] = {
      {"open fails at start-up", true, -1, false},
      {"first write fails at start-up", false, 0, false},
      {"second write fails at start-up", false, 1, false},
      {"H with the modem gone", true, -1, true},
      {"H with writes refused", false, 0, true},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Directory({Entry("Ann", "555-1234")});
    int messages = 0;
    // The message is recognised by its 3000 ms pause and its exact text, as it is gone again when
    // the checks below run.
    s.clock.onSleep = [&](int ms) {
      if (ms == 3000 && s.term.Text(8, 4, 70) == kNotResponding) {
        ++messages;
        EXPECT_EQ(s.term.Attr(7, 3), MakeAttr(12, 0)) << c.what;  // light red frame
      }
    };
    auto fail = [&] {
      s.serial.failOpen = c.failOpen;
      // failWriteAfter counts writes from the start of the run, so those already made are added:
      // after the four lines of a normal start-up an offset of 0 becomes 4, and the next write
      // fails.
      if (c.failWriteAfter >= 0) s.serial.failWriteAfter = static_cast<int>(s.serial.writes.size()) + c.failWriteAfter;
    };
    if (!c.failLater) fail();
    s.PassTitle();
    if (c.failLater) s.term.Then(fail).Type("h");
    s.term.Then([&] {
      EXPECT_EQ(messages, 1) << c.what;
      EXPECT_TRUE(s.term.Contains(" SETUP MENU ")) << c.what << "\n" << s.term.Dump();
      EXPECT_FALSE(s.term.Contains("Not Responding")) << c.what;
      EXPECT_FALSE(s.serial.IsOpen()) << c.what;
    });
    s.Run("");
    EXPECT_TRUE(s.term.ScriptEmpty()) << c.what;
  }
}

// The notice keeps its text; the port's own reason follows on the setup menu and, while the port
// still fails, on standard error at the exit.
TEST(ModemFailure, TheReasonShowsOnTheSetupMenuAndAtTheExit) {
  // Longer than the menu row: "COM2: " takes 6 of its 49 cells and leaves 43 for the reason, while
  // the exit message holds it whole.
  const std::string reason = "/dev/ttyIAX0: in use by process 4711 (minicom), which holds the lock";
  for (const bool fixedOnTheWay : {false, true}) {
    SCOPED_TRACE(fixedOnTheWay ? "the port works again" : "the port stays busy");
    Scenario s;
    s.Directory({Entry("Ann", "555-1234")});
    s.serial.failOpen = true;
    s.serial.failure = reason;
    s.PassTitle().Then([&] {
      ASSERT_TRUE(s.term.Contains(" SETUP MENU "));
      // Row 9 of the menu (screen row 12), cut to the window.
      EXPECT_EQ(s.term.Text(12, 16, 49), ("COM2: " + reason).substr(0, 49));
      EXPECT_EQ(s.term.Attr(12, 16), MakeAttr(kLightRed, kBlack));
    });
    if (fixedOnTheWay) {
      // u tries again with the port working, and a menu opened afterwards shows the row blank:
      // success clears the reason there and leaves nothing to report at the exit.
      s.term.Then([&] { s.serial.failOpen = false; }).Type("u").Type("x").Then([&] {
        ASSERT_TRUE(s.term.Contains(" SETUP MENU "));
        EXPECT_EQ(s.term.Text(12, 16, 49), std::string(49, ' '));
      });
    }
    s.term.Press(keys::Esc).Press(keys::Esc);
    EXPECT_EQ(s.Run(""), 0);
    EXPECT_TRUE(s.term.ScriptEmpty());
    if (fixedOnTheWay)
      EXPECT_TRUE(s.app->exitMessages.Lines().empty());
    else
      EXPECT_EQ(s.app->exitMessages.Lines(),
                std::vector<std::string>{"the modem could not be used: COM2: " + reason});
  }
}

TEST(ModemFailure, RepeatedFailuresDoNotNest) {
  Scenario s;
  s.Directory({Entry("Ann", "555-1234")});
  s.serial.failOpen = true;
  int messages = 0;
  s.clock.onSleep = [&](int ms) {
    if (ms == 3000 && s.term.Contains(kNotResponding)) ++messages;
  };
  // Each Use fails again and opens a fresh menu, whose snapshot holds the changed port.
  s.PassTitle().Type("3").Type("u").Type("4").Type("u").Type("u").Then([&] {
    EXPECT_EQ(messages, 4);
    EXPECT_EQ(s.app->config.comPort, ComPort::Com4);
  });
  // Escape undoes the 1 and goes back to COM4, the port at the time this menu opened, not the one
  // the program began with.
  s.term.Type("1").Press(keys::Esc).Then([&] {
    EXPECT_EQ(s.app->config.comPort, ComPort::Com4);
    EXPECT_FALSE(s.term.Contains(" SETUP MENU "));
  });
  s.term.Press(keys::Esc);  // one Esc left the menu; this one ends the program
  EXPECT_EQ(s.Run(""), 0);
  EXPECT_TRUE(s.term.ScriptEmpty());
  EXPECT_EQ(messages, 4);  // the failing exit reset shows nothing
}

// `count` arbitrary keys from a generator seeded with `seed`, none of them a byte in `avoid`.
void TypeArbitraryKeys(Scenario& s, unsigned seed, int count, std::string_view avoid) {
  std::mt19937 gen(seed);
  for (int i = 0; i < count; ++i) s.term.Press(ArbitraryKey(gen, avoid, '7'));
}

TEST(ModemScreens, KeypadSetupMenuAndDialSurviveArbitraryInput) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Scenario s;
    s.Directory({Entry("Ann Smith", "555-1234")});
    s.NoCallerId();
    WriteFileBytes("README.DOC", "help\n");
    s.PassTitle().Type("m");
    // Enter and Tab can dial and Escape closes the keypad, so the storm leaves them out and the
    // window must still be open afterwards.
    TypeArbitraryKeys(s, seed, 300, "\r\t\x1b");
    s.term.Then([&] { EXPECT_FALSE(s.app->win.Hidden(1)); }).Press(keys::Esc).Type("x");
    // Left out are the keys that leave the menu: Escape, Save and Use.
    TypeArbitraryKeys(s, seed * 7, 300, "\x1b" "SsUu");
    // Enter ends a text field the storm may have left open; the menu itself ignores it.
    s.term.Press(keys::Enter).Then([&] { EXPECT_TRUE(s.term.Contains(" SETUP MENU ")); }).Press(keys::Esc);
    // The first Enter opens the dialer and the second dials. A wait of 60 seconds outlasts the 200
    // keys at 30 ms, 6 seconds together, so the port is still open when it is checked.
    s.term.Then([&] { s.app->config.hangupWaitSeconds = 60; }).Press(keys::Enter).Press(keys::Enter).Then([&] {
      std::mt19937 gen(seed);
      std::string noise;
      for (int i = 0; i < 200; ++i) noise += static_cast<char>(gen() & 0xFF);
      s.serial.Reply(noise);
    });
    std::mt19937 gen(seed * 13);
    // A plain q ends the call, so this storm uses extended codes alone.
    for (int i = 0; i < 200; ++i) s.term.Ext(static_cast<int>(gen() & 0xFF)).Wait(30);
    s.term.Then([&] { EXPECT_TRUE(s.serial.IsOpen()) << s.term.Dump(); }).Type("q").Then([&] {
      EXPECT_FALSE(s.serial.IsOpen());
    });
    s.Run("");
    EXPECT_TRUE(s.term.ScriptEmpty());
  }
}

}  // namespace
