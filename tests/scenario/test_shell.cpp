// Start-up, the title screen, the directory screen, the clock line, the command loop, help and the
// ways out, on the whole App.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "platform/cp437.h"
#include "runtime/help_topics.h"
#include "screen/text.h"
#include "screen/windows.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace {

// Each case runs the whole App on a fresh Scenario and looks at the options once the title is
// passed. In the table the later toggle wins: "/c /m" ends in monochrome and "/M /C" in colour,
// each against the detected display. "/MONO" is expected to turn noModem on as well.
TEST(StartUp, DetectedDisplayCommandLineAndSavedSpeed) {
  struct Case {
    const char* line;
    bool terminalMono;
    long savedSpeed;  // 0: no configuration file
    bool mono, noModem;
    long speed;
  } cases[] = {
      {"", true, 0, true, false, 300},        // no toggle: the display as detected
      {"", false, 2400, false, false, 2400},  // the saved speed applies
      {"/C", true, 0, false, false, 300},
      {"/c /m", false, 0, true, false, 300},
      {"/M /C", true, 0, false, false, 300},
      {"/MONO", false, 0, true, true, 300},
      {"3000", false, 9600, false, false, 300},  // its "300" is a speed: the file's is not used
      {"/m /1200", false, 2400, true, false, 1200},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Directory({Entry("Ann")});
    // With 0 no confdat.dat is written, and the expected speed is then the default of 300 unless
    // the line names one.
    if (c.savedSpeed != 0) {
      AppConfig saved;
      saved.modemSpeed = c.savedSpeed;
      WriteFileBytes("confdat.dat", FormatConfig(saved));
    }
    s.term.monochrome = c.terminalMono;
    // The expectations sit in a script step, so a run that ended before reaching it would pass
    // without testing anything; the flag catches that.
    bool checked = false;
    s.PassTitle().Then([&] {
      checked = true;
      EXPECT_EQ(s.app->options.monochrome, c.mono) << c.line;
      EXPECT_EQ(s.app->win.Mono(), c.mono) << c.line;
      EXPECT_EQ(s.app->options.noModem, c.noModem) << c.line;
      EXPECT_EQ(s.app->config.modemSpeed, c.speed) << c.line;
    });
    s.Run(c.line);
    EXPECT_TRUE(checked) << c.line;
  }
}

// Two wrong letters must leave the prompt standing, and the right one is accepted in lower case
// although the prompt shows it in upper case.
TEST(TitleScreen, SlidesInAndWaitsForTheChosenLetter) {
  Scenario s;
  s.randomValue = 0.5;  // 0.5 x 25 = 12 -> code 78, "N"
  s.Directory(NumberedEntries(3));
  s.term.Then([&] {
          // The title and the keypad have slid in; the prompt comes after the pause.
          EXPECT_TRUE(s.term.Contains("Version 1.3")) << s.term.Dump();
          EXPECT_TRUE(s.term.Contains("Load Toggles: /M(Mono) /C(Color) /N(No Modem)"));
          // The text starts at column 4, which puts the letter at column 12: frame, blank,
          // "PRESS", blank, then N. The other title tests read the chosen letter from that cell.
          EXPECT_EQ(ScreenText(s.term.Text(16, 4, 23)), "║ PRESS N TO CONTINUE ║") << s.term.Dump();
          EXPECT_EQ(s.term.Attr(16, 12), MakeAttr(31, 0));
          EXPECT_EQ(GlyphAt(s.term, 1, 1), "▒");
        })
      .Type("A")
      .Type("x")
      .Then([&] { EXPECT_TRUE(s.term.Contains("PRESS N TO CONTINUE")); })
      .Type("n")
      .Then([&] { EXPECT_EQ(s.term.Text(1, 16, 14), " Dolvane V1.3 ") << s.term.Dump(); });
  // The script holds no key that leaves the program, so the run ends with the script and gives -1;
  // leaving with Esc gives 0.
  EXPECT_EQ(s.Run("/N"), -1);
  // An empty script shows that the last step was reached too; expectations in steps that were
  // never taken would otherwise go unnoticed.
  EXPECT_TRUE(s.term.ScriptEmpty());
}

// The two ends of the range: 0.0 gives code 66, "B", and 0.999999 x 25 = 24.99, cut to 24, gives
// code 90, "Z". A is never chosen, so typing it in either case must leave the prompt up.
TEST(TitleScreen, LetterRunsFromBToZAndANeverContinues) {
  struct Case {
    double random;
    char letter;
  } cases[] = {{0.0, 'B'}, {0.999999, 'Z'}};
  for (const Case& c : cases) {
    Scenario s;
    s.randomValue = c.random;
    s.Directory(NumberedEntries(1));
    s.term.Then([&] { EXPECT_EQ(s.term.Char(16, 12), c.letter) << s.term.Dump(); })
        .Type("Aa")
        .Then([&] { EXPECT_TRUE(s.term.Contains("TO CONTINUE")) << c.letter; })
        .Type(std::string(1, c.letter))
        .Then([&] { EXPECT_FALSE(s.term.Contains("TO CONTINUE")) << c.letter; });
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty()) << c.letter;
  }
}

// Each title window rises one row per 10-unit pause from row 27 to its row; the prompt follows
// the 6000-unit pause.
TEST(TitleScreen, WindowsSlideFromRow27ToTheirRows) {
  Scenario s;
  s.Directory({Entry("Ann")});
  struct Pos {
    int row, col;
  };
  // Windows are numbered from 1, so element 0 of each array stays unused and the window number is
  // the index.
  std::vector<std::array<Pos, 5>> steps;  // positions of windows 1-4 at each pause of 10
  int pauseAt = -1;                       // steps taken before the long pause
  // The hook samples the window positions at the pauses themselves, since the finished screen no
  // longer shows the path. It must be set before Run, or the first steps would be lost.
  s.clock.onSleep = [&](int ms) {
    // Only the first pause of 6000 counts; the test on pauseAt keeps a later one from overwriting
    // the mark.
    if (ms == 6000 && pauseAt < 0) pauseAt = static_cast<int>(steps.size());
    // A sleep of another length is not a slide step, and before the app exists there is no window
    // to ask.
    if (ms != 10 || !s.app) return;
    std::array<Pos, 5> p{};
    for (int w = 1; w <= 4; ++w) s.app->win.WinGetPosition(w, p[w].row, p[w].col);
    steps.push_back(p);
  };
  s.MakeApp();
  s.PassTitle();
  s.Run("/N");

  // Start row 27 and the target row both count as steps: window 1 takes 27 - 2 + 1 = 26, window 2
  // takes 20, window 3 takes 13 and window 4 takes 12.
  struct Slide {
    int window, target, col;
  } slides[] = {{1, 2, 17}, {2, 8, 3}, {3, 15, 32}, {4, 16, 5}};
  size_t at = 0;
  for (const Slide& sl : slides) {
    // At this point "at" has passed the steps of the first three windows, 26 + 20 + 13 = 59, so
    // the long pause must have come after exactly 59 samples.
    if (sl.window == 4) {
      EXPECT_EQ(pauseAt, static_cast<int>(at)) << "the prompt slides after the pause";
    }
    // "at" runs on from window to window, which also proves that the windows move one after
    // another and not together.
    for (int row = 27; row >= sl.target; --row, ++at) {
      // An assertion that stops the test, because the next lines index steps with "at".
      ASSERT_LT(at, steps.size()) << "window " << sl.window;
      EXPECT_EQ(steps[at][sl.window].row, row) << "window " << sl.window;
      EXPECT_EQ(steps[at][sl.window].col, sl.col) << "window " << sl.window;
    }
  }
  EXPECT_EQ(at, steps.size()) << "26 + 20 + 13 + 12 steps, no more";
}

// By the usual sum 1.0 would give 66 + 25 = 91, one past "Z", a prompt that no letter could
// answer. A negative number lies below the range, and converting a NaN to an integer is undefined
// in C++. All three must come out as B.
TEST(TitleScreen, AGeneratorOutsideItsRangeStillAsksForB) {
  for (double r : {1.0, -0.5, std::numeric_limits<double>::quiet_NaN()}) {
    Scenario s;
    s.randomValue = r;
    s.Directory({Entry("Ann")});
    s.term.Then([&] { EXPECT_EQ(s.term.Char(16, 12), 'B') << r << "\n" << s.term.Dump(); })
        .Type("B")
        .Then([&] { EXPECT_EQ(s.term.Text(1, 16, 14), " Dolvane V1.3 ") << r; });
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty()) << r;
  }
}

TEST(DirectoryScreen, FrameTitlesHelpAndColours) {
  Scenario s;
  // The number is longer than its column of 17, so the screen must cut it to "555-1234567890123"
  // and leave the divider in column 41 whole.
  s.Directory({Entry("Ann Smith", "555-123456789012345678", "friend")});
  s.PassTitle();
  s.Run("/N");
  // The terminal keeps the last screen after the run has ended, so the checks can be made here and
  // not in a script step.
  const FakeTerminal& t = s.term;
  EXPECT_EQ(ScreenText(t.Text(1, 1, 15)), "╔ F1 - Help ═══") << t.Dump();
  EXPECT_EQ(t.Text(1, 16, 14), " Dolvane V1.3 ");
  EXPECT_EQ(ScreenText(t.Text(1, 67, 14)), "═ Esc - Exit ╗");
  EXPECT_EQ(GlyphAt(t, 1, 41), "╤");
  EXPECT_EQ(ScreenText(t.Row(2)), kDirectoryHeadingRow);
  // Columns across the list: frame 1, name 2-22, divider 23, number 24-40, divider 41, remark
  // 42-79, frame 80.
  EXPECT_EQ(ScreenText(t.Text(3, 1, 23)), "╟" + Repeated("─", 21) + "┼");
  EXPECT_EQ(GlyphAt(t, 18, 23), "┴");
  EXPECT_EQ(t.Text(4, 2, 21), "Ann Smith            ");
  EXPECT_EQ(t.Text(4, 24, 17), "555-1234567890123");
  EXPECT_EQ(t.Text(4, 42, 6), "friend");
  EXPECT_EQ(ScreenText(t.Text(19, 2, 78)),
            "↑--Up 1 Line    Pg Up---Up 1 Page      Home-Top Of List       Ins-Insert Entry");
  // substr counts from 0, so index 1 is column 2; the 78 characters leave out the frame at both
  // ends.
  EXPECT_EQ(t.Row(24).substr(1, 78),
            "M--Manual Dial  T-------Time Zones     V----View Log          X---Configure   ");
  EXPECT_EQ(ScreenText(t.Text(25, 1, 2)), "╚═");
  // Default colours: frame yellow on black, titles white on blue, key names light cyan.
  EXPECT_EQ(t.Attr(1, 1), MakeAttr(14, 0));
  EXPECT_EQ(t.Attr(2, 5), MakeAttr(15, 1));
  EXPECT_EQ(t.Attr(19, 2), MakeAttr(11, 0));
  EXPECT_EQ(t.Attr(19, 3), MakeAttr(15, 0));
  EXPECT_EQ(t.Attr(1, 17), MakeAttr(11, 0));
  // Normal text white on black: the selected row is black on light grey.
  EXPECT_EQ(t.Attr(4, 2), MakeAttr(0, 7));
}

// The list has 14 rows, 4 to 17, so 30 entries make pages that start at 1, 15 and 29. Up and Down
// wrap at the ends of the list; the page keys move by 14, and a move past an end lands on the
// entry at the other end.
TEST(DirectoryScreen, PagingAndWrapping) {
  Scenario s;
  s.Directory(NumberedEntries(30));
  // The app is looked up at each call, because the script steps run later, inside Run.
  auto selected = [&] { return s.app->directory.selection; };
  s.PassTitle();
  // The keys are only queued here. Selection starts at 1, so 13 of them reach 14, the last row of
  // the first page, and the next one must turn the page.
  for (int i = 0; i < 13; ++i) s.term.Ext(keys::kDown);
  s.term.Then([&] { EXPECT_EQ(selected(), 14); })
      .Ext(keys::kDown)
      .Then([&] {
        EXPECT_EQ(selected(), 15);
        EXPECT_EQ(s.term.Text(4, 2, 7), "Name 15");
        EXPECT_EQ(s.term.Attr(4, 2), MakeAttr(0, 7));
      })
      .Ext(keys::kHome)
      .Ext(keys::kUp)
      .Then([&] {
        EXPECT_EQ(selected(), 30);
        // Entry 30 is the second of the page that starts at 29, hence row 5.
        EXPECT_EQ(s.term.Text(5, 2, 7), "Name 30");
        EXPECT_EQ(s.term.Text(6, 2, 21), std::string(21, ' '));  // past the count: blank rows
      })
      .Ext(keys::kDown)
      .Then([&] { EXPECT_EQ(selected(), 1); })
      .Ext(keys::kPgUp)
      .Then([&] { EXPECT_EQ(selected(), 30); })
      .Ext(keys::kHome);
  // From 1, 19 steps reach entry 20; Page Down would then go to 20 + 14 = 34. Further on, Page Up
  // from 30 gives 30 - 14 = 16.
  for (int i = 0; i < 19; ++i) s.term.Ext(keys::kDown);
  s.term.Ext(keys::kPgDn)
      .Then([&] { EXPECT_EQ(selected(), 1); })  // 34 is past 30
      .Ext(keys::kEnd)
      .Then([&] { EXPECT_EQ(selected(), 30); })
      .Ext(keys::kPgUp)
      .Then([&] { EXPECT_EQ(selected(), 16); });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(DirectoryScreen, HighlightUsesNormalColoursSwapped) {
  Scenario s;
  s.Directory(NumberedEntries(2));
  WriteFileBytes("confdat.dat", "");  // defaults; colours set below
  s.MakeApp();
  s.PassTitle();
  // The colours change only after the directory has been drawn with the defaults. The Down key
  // that follows redraws both the row it leaves and the row it enters, so both show the new
  // colours.
  s.term.Then([&] {
    s.app->config.normalTextColor = kWhite;
    s.app->config.normalBackColor = kBlue;
  });
  s.term.Ext(keys::kDown);
  s.Run("/N");
  // Text 7 on background 1 becomes 1 on 7 for the selected row, while the row just left has the
  // plain pair again.
  EXPECT_EQ(s.term.Attr(5, 2), MakeAttr(1, 7));
  EXPECT_EQ(s.term.Attr(4, 2), MakeAttr(7, 1));
}

TEST(DirectoryScreen, EmptyDirectoryShowsNothingAndIgnoresListKeys) {
  // A count of zero, a first line that is no number and a file with no bytes must all give an
  // empty list.
  for (const char* bytes : {"0\r\n", "garbage\r\n", ""}) {
    Scenario s;
    WriteFileBytes("phonelis", bytes);
    s.PassTitle();
    s.term.Ext(keys::kDown).Ext(keys::kEnd).Ext(keys::kDel).Type("E").Type("N").Press(keys::Enter);
    s.Run("/N");
    EXPECT_EQ(s.app->directory.Count(), 0) << bytes;
    // Selection stays at 1 even with nothing to select, so it may lie past the count; code that
    // uses it as an index has to check the count first.
    EXPECT_EQ(s.app->directory.selection, 1);
    EXPECT_EQ(s.term.Text(4, 2, 21), std::string(21, ' '));
    // Row 4 has the normal colours: with no entry there is no highlighted row either.
    EXPECT_EQ(s.term.Attr(4, 2), MakeAttr(15, 0));
  }
}

// A directory file may hold any bytes: codes 7-13 show as blanks instead of ringing, moving the
// cursor or clearing the whole directory screen.
TEST(DirectoryScreen, ControlCodesFromTheFileShowAsBlanks) {
  Scenario s;
  // The three fields together hold each code from 7 to 13 once. The first literal is split after
  // \x0C because a hex escape takes every hex digit that follows, and the B would become part of
  // it.
  s.Directory({Entry("Ann\x0C" "B\tC\bD", "555\n12\r3", "x\x07y\x0Bz"), Entry("Bob")});
  s.PassTitle().Ext(keys::kDown);  // drawn highlighted at start-up, then plain
  s.Run("/N");
  const FakeTerminal& t = s.term;
  // Each code turns into exactly one blank, which keeps the columns in place: 9 + 12 = 21, 8 + 9 =
  // 17 and 5 + 33 = 38 characters.
  EXPECT_EQ(ScreenText(t.Row(4)), "║Ann B C D" + std::string(12, ' ') + "│555 12 3" +
                                     std::string(9, ' ') + "│x y z" + std::string(33, ' ') + "║")
      << t.Dump();
  // The line feed and carriage return inside the first entry's number must not shift the entries
  // after it.
  EXPECT_EQ(t.Text(5, 2, 3), "Bob");
  EXPECT_EQ(t.Text(1, 16, 14), " Dolvane V1.3 ");
  EXPECT_EQ(t.Text(19, 3, 14), "--Up 1 Line   ");
  EXPECT_EQ(t.bellCount, 0);
}

TEST(DirectoryScreen, EscExitsWithABlankScreen) {
  Scenario s;
  s.Directory(NumberedEntries(2));
  s.PassTitle().Press(keys::Esc);
  EXPECT_EQ(s.Run("/N"), 0);
  EXPECT_EQ(s.serial.opens, 0);  // no-modem mode never touches the port
  EXPECT_EQ(s.term.Row(4), std::string(80, ' '));
}

TEST(DirectoryScreen, ClockLineTicksOnRow25) {
  Scenario s;
  s.clock.Set("10:20:30", "01-15-1994");
  s.Directory(NumberedEntries(2));
  s.PassTitle().Wait(2500).Then([&] {
    // The expected text is taken from the app's own clock at this moment, so the line must have
    // ticked to the current second during the wait.
    const std::string now = s.app->platform.clock.TimeText();
    // The text is 25 wide: 16 for the label with its blanks, 8 for the time, 1 blank. The label's
    // first letter is thus in column 28 and the time starts in column 43.
    EXPECT_EQ(s.term.Text(25, 27, 25), " Current Time:  " + now + " ");
    EXPECT_EQ(s.term.Attr(25, 28), MakeAttr(14, 0));
    EXPECT_EQ(s.term.Attr(25, 43), MakeAttr(15, 0));
    EXPECT_EQ(ScreenText(s.term.Text(25, 2, 10)), Repeated("═", 10));  // no call timer shown
  });
  s.Run("/N");
}

TEST(ClockLine, CallTimerAcrossMidnightThenF10) {
  struct Case {
    const char* line;
    std::uint8_t label, value, key;  // attributes of the texts
  } cases[] = {
      {"/N", MakeAttr(14, 0), MakeAttr(15, 0), MakeAttr(11, 0)},
      {"/N /M", 7, 7, 7},  // monochrome: the console's plain colours
  };
  for (const Case& c : cases) {
    Scenario s;
    s.clock.Set("23:59:40", "01-15-1994");
    s.Directory({Entry("Ann")});
    s.PassTitle()
        .Then([&] {
          // The clock is set again after the title, whose pauses take time, so that the wait
          // starts exactly at callStartTime. Of the 20 seconds 10 fall before midnight and 10
          // after; a plain subtraction of the two times of day would be negative.
          s.clock.Set("23:59:50", "01-15-1994");
          // The dial state is set by hand: only the line is under test, and no call is made.
          s.app->dial.callStartTime = "23:59:50";
          s.app->dial.callTimerShown = true;
        })
        .Wait(20000)
        .Then([&] {
          const FakeTerminal& t = s.term;
          EXPECT_EQ(ScreenText(t.Text(25, 1, 80)),
                    "╚ Elapsed Time:  00:00:20  Current Time:  00:00:10 ════ H - Force Modem Hangup ╝")
              << c.line << "\n" << t.Dump();
          EXPECT_EQ(t.Attr(25, 2), c.label);
          EXPECT_EQ(t.Attr(25, 18), c.value);
          EXPECT_EQ(t.Attr(25, 27), c.label);
          EXPECT_EQ(t.Attr(25, 43), c.value);
          EXPECT_EQ(t.Attr(25, 57), c.key);
          EXPECT_EQ(t.Attr(25, 59), c.value);
        })
        .Ext(keys::kF10)
        .Then([&] {
          // The elapsed time goes at once, the current time stays.
          EXPECT_FALSE(s.app->dial.callTimerShown);
          EXPECT_EQ(ScreenText(s.term.Text(25, 1, 26)), "╚" + Repeated("═", 25)) << c.line;
          EXPECT_EQ(s.term.Text(25, 27, 25), " Current Time:  00:00:10 ") << c.line;
          // F10 also clears the hangup hint from columns 52 to 79, leaving frame up to the corner.
          EXPECT_EQ(ScreenText(s.term.Text(25, 52, 29)), Repeated("═", 28) + "╝") << c.line;
        });
    s.Run(c.line);
    EXPECT_TRUE(s.term.ScriptEmpty()) << c.line;
  }
}

// Enter and M need a modem; the toggle N leaves them without effect and the other keys working.
TEST(CommandLoop, EnterAndMOnlyWithAModem) {
  struct Case {
    const char* line;
    bool modem;
  } cases[] = {{"/N", false}, {"", true}};
  for (const Case& c : cases) {
    Scenario s;
    s.Directory({Entry("Ann", "555-1234"), Entry("Bob", "555-9876")});
    s.PassTitle()
        .Press(keys::Enter)
        .Then([&] { EXPECT_EQ(s.term.Contains("Ready to Dial: "), c.modem) << c.line; })
        .Press(keys::Esc)
        .Type("m")
        .Then([&] { EXPECT_EQ(s.term.Contains("- 2 Second Delay"), c.modem) << c.line; })
        .Press(keys::Esc)
        .Ext(keys::kDown)
        .Then([&] { EXPECT_EQ(s.app->directory.selection, 2) << c.line; })
        .Press(keys::Esc);
    EXPECT_EQ(s.Run(c.line), 0) << c.line;
    if (!c.modem) {
      EXPECT_EQ(s.serial.opens, 0);
    }
  }
}

TEST(Help, F1RunsThePagerAtTheTopic) {
  Scenario s;
  s.Directory(NumberedEntries(2));
  WriteFileBytes("README.DOC", "help\n");
  // Checked while the pager runs: it needs the terminal for itself, so the app must have let go of
  // it by then and taken it back afterwards.
  s.process.onRun = [&](const std::vector<std::string>&) { EXPECT_TRUE(s.term.suspended); };
  s.PassTitle().Ext(keys::kF1);
  s.Run("/N");
  ASSERT_EQ(s.process.runs.size(), 1u);
  EXPECT_EQ(s.process.runs[0],
            (std::vector<std::string>{"/usr/bin/less", "+/│Moving", "README.DOC"}));
  EXPECT_FALSE(s.term.suspended);
  EXPECT_EQ(s.term.Text(1, 16, 14), " Dolvane V1.3 ");
}

// DOLVANE_VIEWER goes before PAGER. A PAGER that cannot be used is passed over for less, but a
// viewer asked for by name gives the notice instead, even with a usable PAGER. Quotes group words
// as in a shell: -P'a b' becomes the one argument "-Pa b".
TEST(Help, ViewerFromTheEnvironment) {
  const std::string topic = "+/\u2502Moving";
  struct Case {
    const char *viewer, *pager;
    std::vector<std::string> run;  // empty: the viewer notice
  } cases[] = {
      {"more", "", {"/usr/bin/more", topic, "README.DOC"}},
      {"less -R", "most", {"/usr/bin/less", "-R", topic, "README.DOC"}},
      {"'less' \"-j 5\" -P'a b'", "", {"/usr/bin/less", "-j 5", "-Pa b", topic, "README.DOC"}},
      {"", "most -s", {"/usr/bin/most", "-s", topic, "README.DOC"}},
      {"", "/usr/bin/vim -R", {"/usr/bin/vim", "-R", topic, "README.DOC"}},
      {"", "cat", {"/usr/bin/less", topic, "README.DOC"}},      // cannot search: less
      {"", "bat --paging", {"/usr/bin/less", topic, "README.DOC"}},
      {"", "more 'x", {"/usr/bin/less", topic, "README.DOC"}},  // does not split: less
      {"", "nvim", {"/usr/bin/less", topic, "README.DOC"}},     // not installed: less
      {"less 'x", "", {}},                                      // asked for, cannot be run
      {"nothere", "more", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.viewer) + " / " + c.pager);
    Scenario s;
    s.Directory(NumberedEntries(2));
    WriteFileBytes("README.DOC", "help\n");
    if (*c.viewer) s.env["DOLVANE_VIEWER"] = c.viewer;
    if (*c.pager) s.env["PAGER"] = c.pager;
    // nvim and nothere are left out on purpose, and vim is listed by its full path because its
    // case names it that way.
    s.process.installed = {"less", "more", "most", "cat", "bat", "/usr/bin/vim"};
    std::string notice;
    // The notice stands only for its pause of 3000, so its text is copied during the sleep.
    s.clock.onSleep = [&](int ms) {
      if (ms == 3000) notice = s.term.Text(8, 22, 33);
    };
    s.PassTitle().Ext(keys::kF1);
    s.Run("/N");
    if (c.run.empty()) {
      EXPECT_TRUE(s.process.runs.empty());
      EXPECT_EQ(notice, "  The File VIEW.COM Is Missing.  ");
    } else {
      ASSERT_EQ(s.process.runs.size(), 1u);
      EXPECT_EQ(s.process.runs[0], c.run);
    }
  }
}

TEST(Help, MissingViewerOrHelpFileShowsTheNotice) {
  struct Case {
    bool viewer, helpFile;
    const char* notice;
  } cases[] = {{false, true, "  The File VIEW.COM Is Missing.  "},
               {true, false, " The File  README.DOC  Is Missing"}};
  for (const Case& c : cases) {
    Scenario s;
    // The data folder points to a place that does not exist, so a README.DOC there cannot hide
    // that the one in the working folder is absent.
    s.env["DOLVANE_DATADIR"] = s.dir.path() + "/nowhere";
    s.Directory(NumberedEntries(2));
    if (c.helpFile) WriteFileBytes("README.DOC", "help\n");
    if (!c.viewer) s.process.installed.clear();
    bool shown = false;
    s.clock.onSleep = [&](int ms) {
      if (ms != 3000) return;
      shown = true;
      EXPECT_EQ(s.term.Text(8, 22, 33), c.notice) << s.term.Dump();
      EXPECT_EQ(GlyphAt(s.term, 7, 21), "╔");
    };
    // By this step the pause is over: the notice must have been shown, and the screen under it put
    // back.
    s.PassTitle().Ext(keys::kF1).Then([&] {
      EXPECT_TRUE(shown);
      EXPECT_FALSE(s.term.Contains(c.notice));
    });
    s.Run("/N");
    EXPECT_TRUE(s.process.runs.empty());
    EXPECT_TRUE(s.term.ScriptEmpty());
  }
}

// The pager is started at "+/TOPIC": the first line holding the topic must be its section's
// heading, also for a pager told to ignore case.
TEST(Help, EveryTopicFindsItsOwnHeadingFirst) {
  // Read from the source tree, not the scenario's folder: the test is about the real help text.
  std::ifstream in(std::string(DOLVANE_SOURCE_DIR) + "/README.DOC", std::ios::binary);
  ASSERT_TRUE(in) << "README.DOC";
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Only A to Z are changed, so the bytes of UTF-8 characters such as U+2502 stay intact.
  auto lower = [](std::string s) {
    for (char& ch : s)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
  };
  // Every topic a feature can name; character 179 reaches the UTF-8 help file as U+2502.
  for (const std::string_view cp437 : kHelpTopics) {
    const std::string topic = Cp437ToUtf8(cp437);
    // The number of lines stands for "not found"; the loop goes on only while first still has that
    // value.
    size_t first = lines.size();
    for (size_t i = 0; i < lines.size() && first == lines.size(); ++i)
      if (lower(lines[i]).find(lower(topic)) != std::string::npos) first = i;
    ASSERT_LT(first, lines.size()) << topic;
    // The search ignored case, but the line found must begin with the topic in its exact spelling.
    // An earlier mention in running text would be found first and fail here.
    EXPECT_EQ(lines[first].rfind(topic, 0), 0u) << topic << ": " << lines[first];
    // Guards first - 1 below, which would wrap around for the unsigned 0.
    ASSERT_GT(first, 0u);
    EXPECT_EQ(lines[first - 1].substr(0, 10), std::string(10, '=')) << topic;
    EXPECT_EQ(lines[first + 1].substr(0, 10), std::string(10, '=')) << topic;
  }
}

TEST(Shell, DRunsTheShellAndComesBack) {
  Scenario s;
  s.Directory(NumberedEntries(20));
  s.env["SHELL"] = "/bin/bash";
  s.process.onRun = [&](const std::vector<std::string>&) {
    EXPECT_TRUE(s.term.suspended);
    s.files.ChangeDir("/");  // the user wanders off
  };
  s.PassTitle().Ext(keys::kDown).Ext(keys::kDown).Type("d");
  s.Run("/N");
  ASSERT_EQ(s.process.runs.size(), 1u);
  EXPECT_EQ(s.process.runs[0], std::vector<std::string>{"/bin/bash"});
  EXPECT_EQ(s.term.plainOutput, "            Type EXIT And Press Enter To Return To Dolvane!\n");
  // The shell may leave the working folder elsewhere. It has to be put back, because relative
  // names such as phonelis would otherwise mean other files.
  EXPECT_EQ(s.files.CurrentDir(), s.dir.path());
  EXPECT_EQ(s.app->directory.selection, 3);
  // Two steps down select entry 3, on row 4 + 2 = 6, and the redrawn screen highlights it again.
  EXPECT_EQ(s.term.Attr(6, 2), MakeAttr(0, 7));
}

TEST(Shell, InsertLockTogglesOnEveryIns) {
  Scenario s;
  s.Directory(NumberedEntries(2));
  s.PassTitle();
  // The app is made ahead of Run so that the lock can be read before any key. The test compares
  // with that reading and assumes no starting state.
  s.MakeApp();
  const bool before = s.app->InsertLock();
  s.term.Ext(keys::kIns).Press(keys::Esc);  // Ins starts an insertion (or is ignored) and toggles the lock
  s.term.Then([&] { EXPECT_NE(s.app->InsertLock(), before); });
  s.Run("/N");
}

// Works on the App's methods directly, without Run. Delay must move the clock by exactly its
// argument, and stuffed keys are read before those of the terminal.
TEST(Runtime, DelayAndQueuedKeys) {
  Scenario s;
  App& app = s.MakeApp();
  const double start = s.clock.NowMs();
  app.Delay(0);
  EXPECT_EQ(s.clock.NowMs(), start);
  app.Delay(250);
  EXPECT_EQ(s.clock.NowMs(), start + 250);

  s.term.Type("t");  // the terminal's key comes after everything queued
  app.StuffKeys({keys::End});
  EXPECT_EQ(app.ReadKey(), keys::End);
  EXPECT_EQ(app.ReadKey(), Key::Char('t'));

  s.term.Type("u");
  auto chars = [](std::string_view text) {
    std::vector<Key> k;
    for (char c : text) k.push_back(Key::Char(c));
    return k;
  };
  app.StuffKeys({Key::Char('x'), Key::Char('y')});
  app.StuffKeys({});  // nothing happens: the queue stays
  app.StuffKeys(chars("abcdefghijklmnopqrst"));  // a new queue empties the old; 15 keys fit
  std::vector<Key> read;
  // One read more than the queue holds: a to o are the 15 that fit, p to t are dropped, and the
  // 16th read gets the terminal's u.
  for (int i = 0; i < 16; ++i) read.push_back(app.ReadKey());
  EXPECT_EQ(read, chars("abcdefghijklmnou"));
}

}  // namespace

namespace {

TEST(Exit, TerminateSignalLeavesThroughTheExitPath) {
  Scenario s;
  s.Directory({Entry("Ann")});
  // The request is made in a script step, while the app is running. If it had no effect, the run
  // would end with the script and not give 0.
  s.PassTitle().Then([] { App::RequestTerminate(); }).Type("Q");
  EXPECT_EQ(s.Run("/N"), 0);
  EXPECT_EQ(s.term.Row(4), std::string(80, ' '));
  EXPECT_EQ(s.term.Row(25), std::string(80, ' '));
}

}  // namespace
