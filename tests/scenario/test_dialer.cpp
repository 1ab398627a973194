/*
 * Plays scripted keys, waits and checks against the program on a fake terminal, serial port and
 * clock, and pins down what the dialer shows, what it sends to the modem and when it hangs up.
 * Each test first queues its steps; they are played by s.Run(""), so variables the lambdas capture
 * by reference must live until then. ScriptEmpty() afterwards proves the script was played to its
 * end, since a check in a step that was never reached would otherwise go unnoticed. A dial passes
 * from the Ready screen through one write of the dial line to a watch on the modem, while the call
 * timer and the log line may outlast that watch.
 */
#include <gtest/gtest.h>

#include "screen/clock_text.h"
#include "screen/text.h"
#include "support/coloured_text.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace {

// Window 1 of the dialer stands at screen column 40, row 2: buffer (r, c) is screen (r+1, c+39).
std::string DialerText(const FakeTerminal& t, int row, int col, int len) {
  // Buffer (8, 12), for example, is screen (9, 51), so checks that call Attr or GlyphAt directly
  // use the larger numbers. The offsets hold only while the window has not been dragged.
  return t.Text(row + 1, col + 39, len);
}

// The two leading blanks in the number are deliberate input: both the Ready screen and the dial
// line must show it without them.
const std::string kAnn = Entry("Ann Smith", "  555-1234", "friend");

TEST(Dialer, ReadyScreenThenDialAndWatch) {
  Scenario s;
  // The checks after "q" expect the hangup string as the last write and a closed port. With caller
  // ID on, the end of a dial leaves the port open and AT+VCID=1 written last.
  s.NoCallerId();
  s.Directory({Entry("Bob", "111"), kAnn});
  // Start-up writes to the port too, so the dial is measured against the count taken once the
  // title has passed.
  size_t setupWrites = 0;
  bool hangingUpShown = false;
  // The hangup notice is up only while the program sleeps and is gone by the next scripted step,
  // so it has to be caught from inside the sleep.
  s.clock.onSleep = [&](int) {
    if (DialerText(s.term, 8, 12, 17) == "Hanging Up Modem!") {
      hangingUpShown = true;
      EXPECT_EQ(s.term.Attr(9, 51), MakeAttr(31, 0));
    }
  };
  // Bob is the first entry, so the Down key is what brings Ann to the dialer. The clock is set
  // before the dial to make the start time and every elapsed time below exact.
  s.PassTitle()
      .Then([&] {
        setupWrites = s.serial.writes.size();
        s.clock.Set("09:00:00", "01-15-1994");
      })
      .Ext(keys::kDown)
      .Press(keys::Enter)
      .Then([&] {
        const FakeTerminal& t = s.term;
        EXPECT_EQ(DialerText(t, 2, 1, 39), "                 DIALER                ") << t.Dump();
        EXPECT_EQ(t.Attr(3, 45), MakeAttr(15, 1));
        EXPECT_EQ(GlyphAt(t, 1, 39), "╔");  // frame corner
        EXPECT_EQ(DialerText(t, 4, 8, 25), " Ready to Dial: Ann Smith");
        // Screen (5, 48) is buffer (4, 9), the R of "Ready", and (5, 63) is buffer (4, 24), the A
        // of "Ann": the label and the name differ in colour.
        EXPECT_EQ(t.Attr(5, 48), MakeAttr(14, 0));
        EXPECT_EQ(t.Attr(5, 63), MakeAttr(15, 0));
        EXPECT_EQ(DialerText(t, 7, 3, 12), "At: 555-1234");
        EXPECT_EQ(DialerText(t, 10, 4, 33), "Pick up the telephone handset and");
        EXPECT_EQ(DialerText(t, 11, 4, 28), "press the Enter key to dial.");
        EXPECT_EQ(t.Attr(12, 53), MakeAttr(15, 0));  // "Enter"
        EXPECT_EQ(DialerText(t, 13, 5, 31), "Press the Escape key to cancel.");
        EXPECT_EQ(DialerText(t, 15, 4, 32), "(Remember to hang up the handset");
        EXPECT_EQ(t.Attr(16, 43), MakeAttr(12, 0));
        EXPECT_EQ(DialerText(t, 16, 5, 30), "after you complete this call.)");
        EXPECT_EQ(s.serial.writes.size(), setupWrites);  // nothing sent before Enter
      })
      .Press(keys::Enter)
      .Then([&] {
        const FakeTerminal& t = s.term;
        // The whole dial line must go out as a single write. This is an ASSERT because the next
        // check reads the last write.
        ASSERT_EQ(s.serial.writes.size(), setupWrites + 1);
        // The number is sent as a field of 30 characters less its leading blanks: 10 stored
        // characters and 20 of padding, minus 2, leave "555-1234" and 20 blanks.
        EXPECT_EQ(s.serial.writes.back().bytes, "ATDT555-1234" + std::string(20, ' ') + "\r");
        EXPECT_TRUE(s.serial.IsOpen());
        EXPECT_EQ(DialerText(t, 6, 8, 23), " Now Dialing: Ann Smith") << t.Dump();
        // On this screen "At:" is followed by the running clock, not by the number as on the Ready
        // screen; after the wait below it reads 09:00:08.
        EXPECT_EQ(DialerText(t, 8, 15, 12), "At: 09:00:00");
        EXPECT_EQ(DialerText(t, 10, 10, 17), "Elapsed: 00:00:00");
        EXPECT_EQ(DialerText(t, 12, 7, 27), "Press any key to exit dial.");
        EXPECT_EQ(DialerText(t, 14, 2, 11), "Modem Says:");
        EXPECT_EQ(s.app->dial.callStartTime, "09:00:00");
        EXPECT_TRUE(s.app->dial.callTimerShown);
        s.serial.Reply("CONNECT", 400);
      })
      .Wait(8000)
      .Then([&] {
        const FakeTerminal& t = s.term;
        // The blank after the T shows that nothing else was put behind the reply. Screen (15, 53)
        // in the next check is the same cell as buffer (14, 14), where the reply starts.
        EXPECT_EQ(DialerText(t, 14, 14, 8), "CONNECT ") << t.Dump();
        EXPECT_EQ(t.Attr(15, 53), MakeAttr(15, 0));
        EXPECT_EQ(DialerText(t, 8, 15, 12), "At: 09:00:08");
        EXPECT_EQ(DialerText(t, 10, 10, 17), "Elapsed: 00:00:08");
        // Row 25 belongs to the screen below the dialer, which keeps its own count of the same
        // call and goes on with it when the window closes.
        EXPECT_EQ(t.Text(25, 2, 24), " Elapsed Time:  00:00:08");
        EXPECT_EQ(t.Text(25, 56, 24), " H - Force Modem Hangup ");
      })
      .Type("q")
      .Then([&] {
        EXPECT_TRUE(hangingUpShown);
        // Hanging up writes an escape character and a carriage return, then closes the port.
        EXPECT_EQ(s.serial.writes.back().bytes, "\x1b\r");
        EXPECT_FALSE(s.serial.IsOpen());
        EXPECT_TRUE(s.app->win.Hidden(1));
        EXPECT_TRUE(s.app->dial.callTimerShown);  // the call goes on over the handset
        // A wakeFd of -1 means that the key wait has no port to wake for; it must be reset when
        // the watch ends, as the port is closed by then.
        EXPECT_EQ(s.app->dialWait.wakeFd, -1);
      })
      .Wait(2000)
      .Then([&] {
        // Still counting from the dial while the user talks.
        EXPECT_EQ(s.term.Text(25, 2, 24),
                  " Elapsed Time:  " + ElapsedClockTime("09:00:00", s.clock.TimeText()));
        // Comparing the texts compares the times, because HH:MM:SS has fixed width and leading
        // zeros. The bound is "at least" since the hangup notice also takes clock time on top of 8
        // + 2 seconds.
        EXPECT_GE(s.clock.TimeText(), "09:00:10");
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(Dialer, ReadyAndDialingScreensInTheirColours) {
  Scenario s;
  s.Directory({Entry("Ann Smith", "555-1234")});
  s.PassTitle()
      .Then([&] { s.clock.Set("09:00:00", "01-15-1994"); })
      .Press(keys::Enter)
      .Then([&] {
        // Each item gives buffer row, column, text colour, background and text; the 1 and 39 at
        // the end are the same window offsets that DialerText adds. So {11, 14, 15, 0, "Enter"}
        // covers the cell checked as Attr(12, 53) in the test above.
        ExpectColouredTexts(s.term,
                     {{2, 1, 15, 1, "                 DIALER                "},
                      {4, 9, 14, 0, "Ready to Dial: "},
                      {4, 24, 15, 0, "Ann Smith       "},
                      {7, 3, 14, 0, "At: "},
                      {7, 7, 15, 0, "555-1234"},
                      {10, 4, 11, 0, "Pick up the telephone handset and"},
                      {11, 4, 11, 0, "press the"},
                      {11, 14, 15, 0, "Enter"},
                      {11, 20, 11, 0, "key to dial."},
                      {13, 5, 11, 0, "Press the"},
                      {13, 15, 15, 0, "Escape"},
                      {13, 22, 11, 0, "key to cancel."},
                      {15, 4, 12, 0, "(Remember to hang up the handset"},
                      {16, 5, 12, 0, "after you complete this call.)"}},
                     1, 39, "Ready");
      })
      .Press(keys::Enter)
      .Then([&] {
        ExpectColouredTexts(s.term,
                     {{2, 1, 15, 1, "                 DIALER                "},
                      {6, 9, 14, 0, "Now Dialing: "},
                      {6, 22, 15, 0, "Ann Smith         "},
                      {8, 15, 11, 0, "At: "},
                      {8, 19, 15, 0, "09:00:00"},
                      {10, 10, 11, 0, "Elapsed:"},
                      {10, 18, 15, 0, " 00:00:00"},
                      {12, 7, 11, 0, "Press any key to exit dial."},
                      {14, 2, 11, 0, "Modem Says:"}},
                     1, 39, "Dialing");
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

// Control codes in a hand-edited directory or configuration file show as blanks; they must not
// act on the window (a form feed would clear it, a line feed move the rest of the line down).
TEST(Dialer, ControlCodesFromFilesShowAsBlanks) {
  Scenario s;
  // One code sits in the name and one in the number, so both fields are tried on both dialer
  // screens. The \x0C escape ends before the S, which is not a hexadecimal digit.
  s.Directory({Entry("Ann\x0CSmith", "555\n1234")});
  s.PassTitle()
      .Press(keys::Enter)
      .Then([&] {
        ExpectColouredTexts(s.term,
                     {{2, 1, 15, 1, "                 DIALER                "},
                      {4, 9, 14, 0, "Ready to Dial: "},
                      {4, 24, 15, 0, "Ann Smith"},
                      {7, 3, 14, 0, "At: "},
                      {7, 7, 15, 0, "555 1234"},
                      {8, 7, 14, 0, "        "}},  // nothing pushed onto the next row
                     1, 39, "Ready");
      })
      .Press(keys::Enter)
      .Then([&] {
        ExpectColouredTexts(s.term,
                     {{2, 1, 15, 1, "                 DIALER                "},
                      {6, 22, 15, 0, "Ann Smith"},
                      {8, 15, 11, 0, "At: "}},
                     1, 39, "Dialing");
        // The modem gets the blank as well: a raw line feed would otherwise travel inside the
        // command. The field is still 30 wide, 8 characters and 22 blanks.
        EXPECT_EQ(s.serial.writes.back().bytes, "ATDT555 1234" + std::string(22, ' ') + "\r");
      })
      .Type("q")
      .Then([&] {
        // The codes are put straight into the running configuration, so the setup menu opened next
        // has to blank them when it draws.
        s.app->config.dialPrefix = "ATDT9,\x0C";
        s.app->config.modemSetup = "AT\tZ\n1";
      })
      .Type("x")
      .Then([&] {
        // Both settings fill 31 columns: "ATDT9, " is 7 and 24 blanks, "AT Z 1" is 6 and 25
        // blanks. Each control code therefore takes exactly one cell, the tab included.
        ExpectColouredTexts(s.term,
                     {{1, 2, 15, 0, "F2"},
                      {17, 15, 15, 0, "ATDT9, " + std::string(24, ' ')},
                      {18, 15, 15, 0, "AT Z 1" + std::string(25, ' ')},
                      {19, 2, 15, 1, "S"}},
                     3, 14, "Setup menu");
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(Dialer, EscapeOnTheReadyScreenSendsNothing) {
  Scenario s;
  s.Directory({kAnn});
  size_t setupWrites = 0;
  s.PassTitle()
      .Then([&] { setupWrites = s.serial.writes.size(); })
      .Press(keys::Enter)
      .Ext(keys::kLeft)  // the dialer can be dragged
      .Then([&] { EXPECT_EQ(GlyphAt(s.term, 1, 38), "╔"); })
      .Type("x")  // ignored
      .Press(keys::Esc)
      .Then([&] {
        // Leaving before the second Enter must have no lasting effect: no byte to the modem, no
        // running timer and no log file, as all three begin with the dial itself.
        EXPECT_EQ(s.serial.writes.size(), setupWrites);
        EXPECT_TRUE(s.app->win.Hidden(1));
        EXPECT_FALSE(s.app->dial.callTimerShown);
        EXPECT_FALSE(FileExists("diallog.log"));
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(Dialer, DialLineFromTheSettings) {
  // Row 7 shows the prefix if one is used and the number otherwise; with a prefix the number moves
  // down to row 8. For "x5551234" the x is dropped from the 30-character field and the prefix is
  // skipped, so ATDT, 7 digits and 22 blanks are sent. A prefix replaces the ATDT or ATDP that the
  // dial method would put in front.
  struct Case {
    const char* what;
    std::string number, prefix;
    DialMethod method;
    std::string sent, shownPrefixOrNumber, shownNumberAfterPrefix;
  } cases[] = {
      {"small x ignores the prefix", "x5551234", "ATDT9,", DialMethod::Tone, "ATDT5551234" + std::string(22, ' '),
       "5551234", ""},
      {"prefix with pulse: no ATDP", "555-1234", "ATDP9,", DialMethod::Pulse,
       "ATDP9,555-1234" + std::string(22, ' '), "ATDP9,", "555-1234"},
      {"pulse without prefix", "555-1234", "", DialMethod::Pulse, "ATDP555-1234" + std::string(22, ' '),
       "555-1234", ""},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Directory({Entry("Ann", c.number)});
    AppConfig cfg;
    cfg.dialPrefix = c.prefix;
    cfg.dialMethod = c.method;
    s.UseConfig(cfg);
    s.PassTitle().Press(keys::Enter).Then([&] {
      // One column more than the text is read, so a leftover character behind it would fail the
      // check.
      EXPECT_EQ(DialerText(s.term, 7, 7, static_cast<int>(c.shownPrefixOrNumber.size()) + 1), c.shownPrefixOrNumber + " ")
          << c.what;
      // Without a prefix the expected text is ten blanks, which proves that row 8 stays empty.
      EXPECT_EQ(DialerText(s.term, 8, 7, 10), Padded(c.shownNumberAfterPrefix, 10)) << c.what;
    });
    s.term.Press(keys::Enter).Then([&] {
      EXPECT_EQ(s.serial.writes.back().bytes, c.sent + "\r") << c.what;
    });
    s.Run("");
    EXPECT_TRUE(s.term.ScriptEmpty()) << c.what;
  }
}

TEST(Dialer, AutomaticHangupAfterTheWait) {
  // Zero is included as the edge case: the dial line must still go out before the hangup.
  for (int wait : {0, 3, 10}) {
    Scenario s;
  s.NoCallerId();
    s.Directory({kAnn});
    AppConfig cfg;
    cfg.hangupWaitSeconds = wait;
    s.UseConfig(cfg);
    double dialedAt = 0;
    s.PassTitle().Press(keys::Enter).Press(keys::Enter).Then([&] { dialedAt = s.serial.writes.back().atMs; });
    // The extra 3000 ms reach past the latest moment the checks below accept, so the hangup has
    // happened by the time they run.
    s.term.Wait(wait * 1000.0 + 3000).Then([&] {
      ASSERT_EQ(s.serial.writes.back().bytes, "\x1b\r") << wait;
      // Measured from the moment the dial pause (10 x 10 units) ended.
      const double after = s.serial.writes.back().atMs - (dialedAt + 100);
      EXPECT_GE(after, wait * 1000.0) << wait;
      // With a wait of 3 the hangup must come from 3100 up to, but not including, 4200 ms after
      // the dial line was written: the 100 ms pause, the wait, and at most 1100 ms of lateness.
      EXPECT_LT(after, wait * 1000.0 + 1100) << wait;
      EXPECT_FALSE(s.serial.IsOpen());
      EXPECT_TRUE(s.app->win.Hidden(1));
      EXPECT_TRUE(s.app->dial.callTimerShown);
    });
    s.Run("");
    EXPECT_TRUE(s.term.ScriptEmpty()) << wait;
  }
}

TEST(Dialer, CallAcrossMidnight) {
  Scenario s;
  s.NoCallerId();
  s.Directory({kAnn});
  AppConfig cfg;
  // Thirty seconds keep the line up at the first check, 20 seconds into the call, and let it drop
  // before the second at 31.
  cfg.hangupWaitSeconds = 30;
  s.UseConfig(cfg);
  s.PassTitle()
      .Then([&] { s.clock.Set("23:59:50", "01-15-1994"); })
      .Press(keys::Enter)
      .Press(keys::Enter)
      .Wait(20000)
      .Then([&] {
        // The clock has gone from 23:59:50 to 00:00:10. Plain subtraction gives 10 - 86390 =
        // -86380 seconds; only with a day of 86400 added does it come to 20.
        EXPECT_EQ(DialerText(s.term, 10, 10, 17), "Elapsed: 00:00:20") << s.term.Dump();
        EXPECT_EQ(DialerText(s.term, 8, 15, 12), "At: 00:00:10");
        EXPECT_EQ(s.term.Text(25, 2, 24), " Elapsed Time:  00:00:20");
        EXPECT_TRUE(s.serial.IsOpen());
      })
      .Wait(11000)
      .Then([&] {
        // The wait counts on past midnight: the modem is hung up 30 seconds after the dial.
        EXPECT_FALSE(s.serial.IsOpen());
        EXPECT_EQ(s.serial.writes.back().bytes, "\x1b\r");
        EXPECT_TRUE(s.app->win.Hidden(1));
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(Dialer, ClockSetBackDuringTheDialIsNoDayGoneBy) {
  Scenario s;
  s.NoCallerId();
  s.Directory({kAnn});
  // After 3 seconds the clock is put one second before the dial. Taken for a passed midnight, that
  // would be 86399 seconds elapsed, far over the hangup wait, and the call would be cut at once.
  // Two seconds later the clock reads 09:00:01 and the line must still be up.
  s.PassTitle()
      .Then([&] { s.clock.Set("09:00:00", "01-15-1994"); })
      .Press(keys::Enter)
      .Press(keys::Enter)
      .Wait(3000)
      .Then([&] { s.clock.Set("08:59:59", "01-15-1994"); })  // a correction to before the dial
      .Wait(2000)
      .Then([&] { EXPECT_TRUE(s.serial.IsOpen()) << "hung up in the middle of dialing"; })
      .Wait(10000)
      .Then([&] {
        // The clock has reached 09:00:11 here, 11 seconds after the recorded start.
        EXPECT_FALSE(s.serial.IsOpen());  // the wait of 10 seconds, by the clock as it now reads
        EXPECT_EQ(s.serial.writes.back().bytes, "\x1b\r");
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(Dialer, ModemReplyKeepsItsFirst26Characters) {
  // Row 14 has room for exactly 26 characters, from column 14 to the last column, 39. The first
  // reply fills it, and its ten digits must appear neither there nor on row 15.
  struct Case {
    std::string reply;
    std::string kept;
    std::string row14, row15;  // buffer rows 14 and 15 from column 14 / column 1
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ", std::string(13, ' ')},
      // Carriage return and line feed act as in any window: the rest goes on the next row.
      {"OK\r\nRING", "OK\r\nRING", "OK" + std::string(24, ' '), "RING" + std::string(9, ' ')},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Directory({kAnn});
    AppConfig cfg;
    // The hangup wait must be longer than the 45 seconds below, or the port would close before the
    // slow reads are through; the longest reply has 36 characters.
    cfg.hangupWaitSeconds = 60;
    s.UseConfig(cfg);
    s.PassTitle().Press(keys::Enter).Press(keys::Enter).Then([&] { s.serial.Reply(c.reply); });
    // Without a port descriptor to wake on, the fake reads about one character a second.
    s.term.Wait(45000).Then([&] {
      // The stored reply keeps its carriage return and line feed; they take effect only when it is
      // drawn.
      EXPECT_EQ(s.app->dial.routeReply, c.kept);
      EXPECT_EQ(DialerText(s.term, 14, 14, 26), c.row14) << s.term.Dump();
      EXPECT_EQ(DialerText(s.term, 15, 1, 13), c.row15);
      EXPECT_FALSE(s.serial.HasChar());  // the rest was read and dropped
    });
    s.Run("");
    EXPECT_TRUE(s.term.ScriptEmpty());
  }
}

TEST(Dialer, F10StopsTheTimerButTheDialGoesOn) {
  Scenario s;
  s.Directory({kAnn});
  s.PassTitle().Press(keys::Enter).Press(keys::Enter).Wait(2000).Ext(keys::kF10).Then([&] {
    EXPECT_FALSE(s.app->dial.callTimerShown);
    EXPECT_FALSE(s.app->callLog.pending);
    const std::string log = ReadFileBytes("diallog.log");
    // The size is asserted first because size() - 2 on a shorter log would wrap round and make
    // substr throw.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    EXPECT_FALSE(s.app->win.Hidden(1));
    EXPECT_TRUE(s.serial.IsOpen());
  });
  s.term.Wait(1500).Then([&] {
    // With the timer stopped, the frame line shows again where the elapsed time stood.
    EXPECT_EQ(ScreenText(s.term.Text(25, 2, 10)), Repeated("═", 10));
    EXPECT_EQ(DialerText(s.term, 14, 2, 11), "Modem Says:");
  });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(Dialer, HelpFromBothScreens) {
  Scenario s;
  s.Directory({kAnn});
  WriteFileBytes("README.DOC", "help\n");
  // The first F1 is pressed on the Ready screen, the second while dialing, so two runs must be
  // recorded.
  s.PassTitle().Press(keys::Enter).Ext(keys::kF1).Press(keys::Enter).Ext(keys::kF1).Then([&] {
    ASSERT_EQ(s.process.runs.size(), 2u);
    for (const auto& run : s.process.runs) EXPECT_EQ(run[1], "+/│Using the");
    EXPECT_TRUE(s.serial.IsOpen());  // still watching the dial
  });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(Dialer, HangUpClosesThePortEvenWhenTheModemStopsTakingCommands) {
  Scenario s;
  s.Directory({kAnn});
  bool message = false;
  // Error notices in this program are held for 3000 ms, so a sleep of that length stands for a
  // notice. The "or" keeps an earlier one from being forgotten at the next sleep.
  s.clock.onSleep = [&](int ms) { message = message || ms == 3000; };
  s.PassTitle()
      .Press(keys::Enter)
      .Press(keys::Enter)
      .Then([&] { s.serial.failWriteAfter = static_cast<int>(s.serial.writes.size()); })
      .Type("q")
      .Then([&] {
        EXPECT_FALSE(s.serial.IsOpen());  // closing is what hangs the modem up
        EXPECT_FALSE(message);
        EXPECT_TRUE(s.app->win.Hidden(1));
        // A port that fails to open at the dial leads to the setup menu; a write that fails at the
        // hangup must not.
        EXPECT_FALSE(s.term.Contains(" SETUP MENU "));
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(Dialer, KeyReaderWakesForThePortOnlyWhileWatching) {
  Scenario s;
  // The number only has to differ from -1, so that the value can be recognised when it turns up in
  // wakeFd.
  s.serial.waitFd = 42;
  s.Directory({kAnn});
  s.PassTitle()
      .Press(keys::Enter)
      .Then([&] { EXPECT_EQ(s.app->dialWait.wakeFd, -1); })  // the Ready screen does not watch the port
      .Press(keys::Enter)
      .Wait(1500)
      .Then([&] { EXPECT_EQ(s.app->dialWait.wakeFd, 42); })
      .Type("q")
      .Then([&] { EXPECT_EQ(s.app->dialWait.wakeFd, -1); });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(Dialer, PortThatWakesWithNothingToReadIsNoLongerWaitedOn) {
  Scenario s;
  s.serial.waitFd = 42;
  s.Directory({kAnn});
  s.PassTitle().Press(keys::Enter).Press(keys::Enter).Wait(1500).Then([&] { EXPECT_EQ(s.app->dialWait.wakeFd, 42); });
  // Wake-ups that come back at once with neither a key nor a character.
  for (int i = 0; i < 4; ++i) s.term.Wait(0.5);
  // Left in the key wait, such a port would end each wait at once and turn the watch into a busy
  // loop. After a few empty wake-ups it is taken out, though the dial itself goes on until "q".
  s.term.Then([&] { EXPECT_EQ(s.app->dialWait.wakeFd, -1); }).Type("q");
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(Dialer, PortFailureStartsNoLogLine) {
  Scenario s;
  s.Directory({kAnn});
  bool message = false;
  s.clock.onSleep = [&](int ms) {
    if (ms == 3000 && s.term.Contains("The Modem Is Not Responding.")) message = true;
  };
  // The failure is switched on after the title, so start-up runs normally and it is the dial that
  // cannot open the port. The timer and the log line must wait for that open to succeed.
  s.PassTitle().Then([&] { s.serial.failOpen = true; }).Press(keys::Enter).Press(keys::Enter).Then([&] {
    EXPECT_TRUE(message);
    EXPECT_TRUE(s.term.Contains(" SETUP MENU "));
    EXPECT_FALSE(s.app->dial.callTimerShown);
    EXPECT_FALSE(s.app->callLog.pending);
    EXPECT_FALSE(FileExists("diallog.log"));
  });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

// A log that cannot be written must not leave the line off hook: the call is hung up and the port
// closed before the disk-error notice appears.
TEST(Dialer, DiskErrorAtTheLogLineHangsUpBeforeTheNotice) {
  Scenario s;
  s.NoCallerId();
  s.Directory({kAnn});
  bool notice = false;
  s.clock.onSleep = [&](int ms) {
    if (ms == 3000 && s.term.Contains("  There Has Been A Disk Error!   ")) {
      notice = true;
      // The order can only be checked here, while the notice is up; by the next step the port
      // would be closed in either order.
      EXPECT_FALSE(s.serial.IsOpen()) << "the port is still open under the notice";
      EXPECT_EQ(s.serial.writes.back().bytes, "\x1b\r");
    }
  };
  size_t before = 0;
  s.PassTitle()
      .Then([&] {
        s.files.failAppends = true;
        before = s.serial.writes.size();
      })
      .Press(keys::Enter)
      .Press(keys::Enter)
      .Then([&] {
        EXPECT_TRUE(notice);
        // Exactly two writes, the dial line and the hangup string. With caller ID on, its setup
        // line could follow and spoil the count.
        ASSERT_EQ(s.serial.writes.size(), before + 2);
        EXPECT_EQ(s.serial.writes[before].bytes.substr(0, 12), "ATDT555-1234");
        EXPECT_FALSE(s.app->dial.callTimerShown);
        EXPECT_FALSE(s.app->callLog.pending);
        EXPECT_FALSE(s.serial.IsOpen());
        EXPECT_TRUE(s.app->win.Hidden(1));
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

}  // namespace
