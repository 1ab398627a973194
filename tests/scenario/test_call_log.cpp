/*
 * Drives the whole program with scripted keys and checks the bytes it leaves in diallog.log, then
 * checks the V command that hands that log to a pager. Steps are queued on the fake terminal and
 * played during Run, so expectations about a moment in mid-call sit in Then callbacks, which
 * capture local variables by reference. A call reaches the log in two parts: 71 bytes when it is
 * dialed, then 10 more, the elapsed time and the line end, when F10, the next dial or the exit
 * completes it.
 */
#include <gtest/gtest.h>

#include "modem/call_log.h"
#include "screen/clock_text.h"
#include "screen/text.h"
#include "support/scenario.h"

namespace {

// Its size is the base of the offsets below. A finished line is as wide as the dashes: 79 columns
// plus CRLF make 81 bytes.
const std::string kHeader =
    "        NAME                 NUMBER             DATE         TIME      ELAPSED\r\n" +
    std::string(79, '-') + "\r\n";

// Enter on the directory screen, Enter on the Ready screen, then a key ends the dial.
FakeTerminal& DialAndHangUp(FakeTerminal& t) { return t.Press(keys::Enter).Press(keys::Enter).Type("q"); }

// Captures the clock text at this point of the script.
FakeTerminal& Note(Scenario& s, std::string& into) {
  // The assignment happens when the script gets here, so the string must outlive Run and is still
  // empty while the script is being built.
  return s.term.Then([&s, &into] { into = s.clock.TimeText(); });
}

TEST(CallLog, FirstCallWritesHeaderAndPendingLineUntilF10) {
  struct Case {
    std::string number;
    // The number is fitted to 17 characters: leading blanks and the x mark go, short ones are
    // padded, and the 19-character one loses its last two.
    std::string logged;  // columns 26-42
  } cases[] = {
      {"  555-1234", "555-1234         "},
      {"1-800-555-1234-5678", "1-800-555-1234-56"},
      {"x 5551234", "5551234          "},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Directory({Entry("Ann Smith", c.number)});
    std::string start, end;
    s.PassTitle().Then([&] { s.clock.Set("10:15:30", "03-04-1995"); });
    Note(s, start);
    DialAndHangUp(s.term).Then([&] {
      EXPECT_TRUE(s.app->callLog.pending);
      // The pending line adds up to 24 (name) + 1 (#) + 17 + 3 + 10 (date) + 4 + 8 (time) + 4 = 71
      // bytes, with no line end yet.
      EXPECT_EQ(ReadFileBytes("diallog.log"),
                kHeader + "Ann Smith               #" + c.logged + "   03-04-1995    " + start +
                    "    ")
          << c.number;
    });
    s.term.Wait(75000);
    Note(s, end).Ext(keys::kF10).Then([&] {
      EXPECT_FALSE(s.app->callLog.pending);
      const std::string log = ReadFileBytes("diallog.log");
      // An ASSERT leaves just this callback, which keeps substr from running past the end of a
      // short log.
      ASSERT_EQ(log.size(), kHeader.size() + 81) << c.number;
      EXPECT_EQ(log.substr(kHeader.size() + 71), ElapsedClockTime(start, end) + "\r\n");
      // 75 seconds is 00:01:15; comparing hours and minutes leaves room for a few seconds spent
      // elsewhere in the script.
      EXPECT_EQ(ElapsedClockTime(start, end).substr(0, 5), "00:01");
    });
    s.Run("");
    // A step that was never reached would skip its expectations silently, so the script must have
    // been used up.
    EXPECT_TRUE(s.term.ScriptEmpty()) << c.number;
  }
}

TEST(CallLog, NextDialAndExitCompleteThePendingLine) {
  Scenario s;
  s.Directory({Entry("Ann", "111"), Entry("Bob", "222")});
  std::string start1, start2, end2;
  s.PassTitle();
  Note(s, start1);
  DialAndHangUp(s.term).Wait(30000).Ext(keys::kDown);
  Note(s, start2);  // the first line's duration is taken when the second dial begins
  DialAndHangUp(s.term).Wait(5000).Then([&] {
    const std::string log = ReadFileBytes("diallog.log");
    // One finished line (81) is followed by one still pending (71).
    ASSERT_EQ(log.size(), kHeader.size() + 81 + 71);
    EXPECT_EQ(log.substr(kHeader.size() + 71, 10), ElapsedClockTime(start1, start2) + "\r\n");
    EXPECT_EQ(log.substr(kHeader.size() + 81, 25), "Bob                     #");
  });
  Note(s, end2).Press(keys::Esc);
  EXPECT_EQ(s.Run(""), 0);
  const std::string log = ReadFileBytes("diallog.log");
  ASSERT_EQ(log.size(), kHeader.size() + 2 * 81);
  EXPECT_EQ(log.substr(log.size() - 10), ElapsedClockTime(start2, end2) + "\r\n");
}

TEST(CallLog, KeypadDialsAreLoggedAsManualDial) {
  for (const char* key : {"\r", "\t"}) {
    Scenario s;
    s.Directory({Entry("Ann", "111")});
    AppConfig cfg;
    // A prefix is set to show that it stays out of the logged number.
    cfg.dialPrefix = "ATDT9,";
    s.UseConfig(cfg);
    s.PassTitle().Type("m").Type("555-ABC").Type(key).Press(keys::Enter).Type("q").Then([&] {
      const std::string log = ReadFileBytes("diallog.log");
      ASSERT_EQ(log.size(), kHeader.size() + 71);
      // The letters ABC are logged as the digits 222 and the hyphen is dropped.
      EXPECT_EQ(log.substr(kHeader.size(), 42), "Manual Dial             #555222           ");
    });
    s.Run("");
    EXPECT_TRUE(s.term.ScriptEmpty());
  }
}

TEST(CallLog, LoggingOffStillCompletesThePendingLine) {
  Scenario s;
  s.Directory({Entry("Ann", "111")});
  s.PassTitle();
  // The first call is logged before these keys turn logging off, so its line is still open
  // afterwards.
  DialAndHangUp(s.term).Type("x").Type("n").Type("u").Then([&] {
    EXPECT_FALSE(s.app->config.logCalls);
    EXPECT_TRUE(s.app->callLog.pending);
  });
  s.term.Ext(keys::kF10);
  DialAndHangUp(s.term).Press(keys::Esc);
  EXPECT_EQ(s.Run(""), 0);
  EXPECT_EQ(ReadFileBytes("diallog.log").size(), kHeader.size() + 81);  // one whole line
}

TEST(CallLog, FailedCompletionDoesNotStopTheProgramOrBreakTheLog) {
  Scenario s;
  s.Directory({Entry("Ann", "111")});
  bool notice = false;
  // A 3000 ms sleep is the pause of an on-screen notice; the flag latches if one occurs.
  s.clock.onSleep = [&](int ms) { notice = notice || ms == 3000; };
  s.PassTitle();
  // Appends start failing after the 71 bytes are written, so it is the completion that is lost.
  DialAndHangUp(s.term).Then([&] { s.files.failAppends = true; }).Ext(keys::kF10).Then([&] {
    EXPECT_FALSE(notice);
    // The pending flag is dropped even though the append failed.
    EXPECT_FALSE(s.app->callLog.pending);
    s.files.failAppends = false;
  });
  DialAndHangUp(s.term).Then([&] {
    const std::string log = ReadFileBytes("diallog.log");
    // The unfinished line is ended before the next one starts.
    ASSERT_EQ(log.size(), kHeader.size() + 71 + 2 + 71);
    EXPECT_EQ(log.substr(kHeader.size() + 71, 5), "\r\nAnn");
  });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(CallLog, LineLeftOpenByAKilledRunIsEndedFirst) {
  Scenario s;
  s.Directory({Entry("Ann", "111")});
  // 71 bytes without a line end imitate a pending line; this run can learn of it just from the
  // file.
  const std::string old = kHeader + std::string(71, 'o');
  WriteFileBytes("diallog.log", old);
  s.PassTitle();
  DialAndHangUp(s.term).Then([&] {
    const std::string log = ReadFileBytes("diallog.log");
    ASSERT_EQ(log.size(), old.size() + 2 + 71);
    EXPECT_EQ(log.substr(0, old.size() + 5), old + "\r\nAnn");
  });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(CallLog, LogDeletedWhilePendingIsNotRecreatedWithoutHeader) {
  Scenario s;
  s.Directory({Entry("Ann", "111")});
  s.PassTitle();
  // Completing a call must not create the file anew; the next dial does that, header first.
  DialAndHangUp(s.term).Then([&] { std::remove("diallog.log"); }).Ext(keys::kF10).Then([&] {
    EXPECT_FALSE(FileExists("diallog.log"));
  });
  DialAndHangUp(s.term).Then([&] {
    EXPECT_EQ(ReadFileBytes("diallog.log").substr(0, kHeader.size()), kHeader);
  });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(ViewLog, RunsThePagerOnTheLog) {
  struct Case {
    const char* viewerEnv;
    std::string program;
  } cases[] = {{"", "/usr/bin/less"}, {"cat", "/usr/bin/cat"}};
  for (const Case& c : cases) {
    Scenario s;
    s.Directory({Entry("Ann", "111")});
    WriteFileBytes("diallog.log", kHeader);
    if (*c.viewerEnv) s.env["DOLVANE_VIEWER"] = c.viewerEnv;
    s.process.installed = {"less", "cat"};
    // The terminal has to be given up while the pager runs and taken back afterwards.
    s.process.onRun = [&](const std::vector<std::string>&) { EXPECT_TRUE(s.term.suspended); };
    s.PassTitle().Type("v").Then([&] {
      ASSERT_EQ(s.process.runs.size(), 1u);
      EXPECT_EQ(s.process.runs[0], (std::vector<std::string>{c.program, "diallog.log"}));
      EXPECT_FALSE(s.term.suspended);
      EXPECT_EQ(s.term.Text(1, 16, 14), " Dolvane V1.3 ");
    });
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty());
  }
}

TEST(ViewLog, MissingLogOrPagerShowsTheNotice) {
  struct Case {
    bool log, viewer;
    const char* notice;
  } cases[] = {
      {false, true, " The File DIALLOG.LOG Is Missing."},
      {false, false, " The File DIALLOG.LOG Is Missing."},
      {true, false, "  The File VIEW.COM Is Missing.  "},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Directory({Entry("Ann", "111")});
    if (c.log) WriteFileBytes("diallog.log", kHeader);
    if (!c.viewer) s.process.installed.clear();
    std::string shown;
    s.clock.onSleep = [&](int ms) {
      // The notice is gone by the next script step, so its text is taken during its pause.
      if (ms == 3000) shown = s.term.Text(8, 22, 33);
    };
    s.PassTitle().Type("v").Then([&] {
      EXPECT_EQ(shown, c.notice);
      EXPECT_FALSE(s.term.Contains(c.notice));
    });
    s.Run("/N");
    EXPECT_TRUE(s.process.runs.empty());
    EXPECT_TRUE(s.term.ScriptEmpty());
  }
}

}  // namespace
