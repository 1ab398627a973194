#include <gtest/gtest.h>

#include "screen/services.h"
#include "screen/windows.h"
#include "support/scenario.h"

namespace {

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> entries;
  for (int i = 1; i <= n; ++i)
    entries.push_back(Entry("Name " + std::to_string(i), "555-" + std::to_string(1000 + i),
                            "note " + std::to_string(i)));
  return entries;
}

TEST(TitleScreen, SlidesInAndWaitsForTheChosenLetter) {
  Scenario s;
  s.randomValue = 0.5;  // 0.5 x 25 = 12 -> code 78, "N"
  s.Directory(Numbered(3));
  s.term.Then([&] {
          // The title and the keypad have slid in; the prompt comes after the pause.
          EXPECT_TRUE(s.term.Contains("Version 1.3")) << s.term.Dump();
          EXPECT_TRUE(s.term.Contains("Load Toggles: /M(Mono) /C(Color) /N(No Modem)"));
          EXPECT_EQ(s.term.Text(16, 4, 23), "\xBA PRESS N TO CONTINUE \xBA") << s.term.Dump();
          EXPECT_EQ(s.term.Attr(16, 12), MakeAttr(31, 0));
          EXPECT_EQ(s.term.Char(1, 1), 177);
        })
      .Type("A")
      .Type("x")
      .Then([&] { EXPECT_TRUE(s.term.Contains("PRESS N TO CONTINUE")); })
      .Type("n")
      .Then([&] { EXPECT_EQ(s.term.Text(1, 16, 14), " Dolvane V1.3 ") << s.term.Dump(); });
  EXPECT_EQ(s.Run("/N"), -1);
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(TitleScreen, LetterRunsFromBToZAndANeverContinues) {
  struct Case {
    double random;
    char letter;
  } cases[] = {{0.0, 'B'}, {0.999999, 'Z'}};
  for (const Case& c : cases) {
    Scenario s;
    s.randomValue = c.random;
    s.Directory(Numbered(1));
    s.term.Then([&] { EXPECT_EQ(s.term.Char(16, 12), c.letter) << s.term.Dump(); })
        .Type("Aa")
        .Then([&] { EXPECT_TRUE(s.term.Contains("TO CONTINUE")) << c.letter; })
        .Type(std::string(1, c.letter))
        .Then([&] { EXPECT_FALSE(s.term.Contains("TO CONTINUE")) << c.letter; });
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty()) << c.letter;
  }
}

TEST(DirectoryScreen, FrameTitlesHelpAndColours) {
  Scenario s;
  s.Directory({Entry("Ann Smith", "555-123456789012345678", "friend")});
  s.PassTitle();
  s.Run("/N");
  const FakeTerminal& t = s.term;
  EXPECT_EQ(t.Text(1, 1, 15), "\xC9 F1 - Help \xCD\xCD\xCD") << t.Dump();
  EXPECT_EQ(t.Text(1, 16, 14), " Dolvane V1.3 ");
  EXPECT_EQ(t.Text(1, 67, 14), "\xCD Esc - Exit \xBB");
  EXPECT_EQ(t.Char(1, 41), 209);
  EXPECT_EQ(t.Row(2), "\xBA         Name        \xB3  Phone Number   \xB3                  Notes               \xBA");
  EXPECT_EQ(t.Row(3).substr(0, 23), "\xC7" + std::string(21, '\xC4') + "\xC5");
  EXPECT_EQ(t.Row(18).substr(22, 1), "\xC1");
  EXPECT_EQ(t.Text(4, 2, 21), "Ann Smith            ");
  EXPECT_EQ(t.Text(4, 24, 17), "555-1234567890123");
  EXPECT_EQ(t.Text(4, 42, 6), "friend");
  EXPECT_EQ(t.Row(19).substr(1, 78),
            "\x18--Up 1 Line    Pg Up---Up 1 Page      Home-Top Of List       Ins-Insert Entry");
  EXPECT_EQ(t.Row(24).substr(1, 78),
            "M--Manual Dial  T-------Time Zones     V----View Log          X---Configure   ");
  EXPECT_EQ(t.Row(25).substr(0, 2), "\xC8\xCD");
  // Default colours: frame yellow on black, titles white on blue, key names light cyan.
  EXPECT_EQ(t.Attr(1, 1), MakeAttr(14, 0));
  EXPECT_EQ(t.Attr(2, 5), MakeAttr(15, 1));
  EXPECT_EQ(t.Attr(19, 2), MakeAttr(11, 0));
  EXPECT_EQ(t.Attr(19, 3), MakeAttr(15, 0));
  EXPECT_EQ(t.Attr(1, 17), MakeAttr(11, 0));
  // Normal text white on black: the selected row is black on light grey.
  EXPECT_EQ(t.Attr(4, 2), MakeAttr(0, 7));
}

TEST(DirectoryScreen, PagingAndWrapping) {
  Scenario s;
  s.Directory(Numbered(30));
  auto selected = [&] { return s.app->state.selection; };
  s.PassTitle();
  for (int i = 0; i < 13; ++i) s.term.Ext(key::Down);
  s.term.Then([&] { EXPECT_EQ(selected(), 14); })
      .Ext(key::Down)
      .Then([&] {
        EXPECT_EQ(selected(), 15);
        EXPECT_EQ(s.term.Text(4, 2, 7), "Name 15");
        EXPECT_EQ(s.term.Attr(4, 2), MakeAttr(0, 7));
      })
      .Ext(key::Home)
      .Ext(key::Up)
      .Then([&] {
        EXPECT_EQ(selected(), 30);
        EXPECT_EQ(s.term.Text(5, 2, 7), "Name 30");
        EXPECT_EQ(s.term.Text(6, 2, 21), std::string(21, ' '));  // past the count: blank rows
      })
      .Ext(key::Down)
      .Then([&] { EXPECT_EQ(selected(), 1); })
      .Ext(key::PgUp)
      .Then([&] { EXPECT_EQ(selected(), 30); })
      .Ext(key::Home);
  for (int i = 0; i < 19; ++i) s.term.Ext(key::Down);
  s.term.Ext(key::PgDn)
      .Then([&] { EXPECT_EQ(selected(), 1); })  // 34 is past 30
      .Ext(key::End)
      .Then([&] { EXPECT_EQ(selected(), 30); })
      .Ext(key::PgUp)
      .Then([&] { EXPECT_EQ(selected(), 16); });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(DirectoryScreen, HighlightUsesNormalColoursSwapped) {
  Scenario s;
  s.Directory(Numbered(2));
  WriteFileBytes("confdat.dat", "");  // defaults; colours set below
  s.MakeApp();
  s.PassTitle();
  s.term.Then([&] {
    s.app->config.normalTextColor = 7;
    s.app->config.normalBackColor = 1;
  });
  s.term.Ext(key::Down);
  s.Run("/N");
  EXPECT_EQ(s.term.Attr(5, 2), MakeAttr(1, 7));
  EXPECT_EQ(s.term.Attr(4, 2), MakeAttr(7, 1));
}

TEST(DirectoryScreen, EmptyDirectoryShowsNothingAndIgnoresListKeys) {
  for (const char* bytes : {"0\r\n", "garbage\r\n", ""}) {
    Scenario s;
    WriteFileBytes("phonelis", bytes);
    s.PassTitle();
    s.term.Ext(key::Down).Ext(key::End).Ext(key::Del).Type("E").Type("N").Key("\r");
    s.Run("/N");
    EXPECT_EQ(s.app->state.entryCount, 0) << bytes;
    EXPECT_EQ(s.app->state.selection, 1);
    EXPECT_EQ(s.term.Text(4, 2, 21), std::string(21, ' '));
    EXPECT_EQ(s.term.Attr(4, 2), MakeAttr(15, 0));
  }
}

TEST(DirectoryScreen, EscExitsWithABlankScreen) {
  Scenario s;
  s.Directory(Numbered(2));
  s.PassTitle().Key("\x1b");
  EXPECT_EQ(s.Run("/N"), 0);
  EXPECT_EQ(s.serial.opens, 0);  // no-modem mode never touches the port
  EXPECT_EQ(s.term.Row(4), std::string(80, ' '));
}

TEST(DirectoryScreen, ClockLineTicksOnRow25) {
  Scenario s;
  s.clock.Set("10:20:30", "01-15-1994");
  s.Directory(Numbered(2));
  s.PassTitle().Wait(2500).Then([&] {
    const std::string now = s.app->platform.clock.TimeText();
    EXPECT_EQ(s.term.Text(25, 27, 25), " Current Time:  " + now + " ");
    EXPECT_EQ(s.term.Attr(25, 28), MakeAttr(14, 0));
    EXPECT_EQ(s.term.Attr(25, 43), MakeAttr(15, 0));
    EXPECT_EQ(s.term.Text(25, 2, 10), std::string(10, '\xCD'));  // no call timer shown
  });
  s.Run("/N");
}

TEST(Help, F1RunsThePagerAtTheTopic) {
  Scenario s;
  s.Directory(Numbered(2));
  WriteFileBytes("README.DOC", "help\n");
  s.process.onRun = [&](const std::vector<std::string>&) { EXPECT_TRUE(s.term.suspended); };
  s.PassTitle().Ext(key::F1);
  s.Run("/N");
  ASSERT_EQ(s.process.runs.size(), 1u);
  EXPECT_EQ(s.process.runs[0],
            (std::vector<std::string>{"/usr/bin/less", "+/\u2502Moving", "README.DOC"}));
  EXPECT_FALSE(s.term.suspended);
  EXPECT_EQ(s.term.Text(1, 16, 14), " Dolvane V1.3 ");
}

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
    s.Directory(Numbered(2));
    WriteFileBytes("README.DOC", "help\n");
    if (*c.viewer) s.env["DOLVANE_VIEWER"] = c.viewer;
    if (*c.pager) s.env["PAGER"] = c.pager;
    s.process.installed = {"less", "more", "most", "cat", "bat", "/usr/bin/vim"};
    std::string notice;
    s.clock.onSleep = [&](int ms) {
      if (ms == 3000) notice = s.term.Text(8, 22, 33);
    };
    s.PassTitle().Ext(key::F1);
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
    s.env["DOLVANE_DATADIR"] = s.dir.path() + "/nowhere";
    s.Directory(Numbered(2));
    if (c.helpFile) WriteFileBytes("README.DOC", "help\n");
    if (!c.viewer) s.process.installed.clear();
    bool shown = false;
    s.clock.onSleep = [&](int ms) {
      if (ms != 3000) return;
      shown = true;
      EXPECT_EQ(s.term.Text(8, 22, 33), c.notice) << s.term.Dump();
      EXPECT_EQ(s.term.Char(7, 21), 201);
    };
    s.PassTitle().Ext(key::F1).Then([&] {
      EXPECT_TRUE(shown);
      EXPECT_FALSE(s.term.Contains(c.notice));
    });
    s.Run("/N");
    EXPECT_TRUE(s.process.runs.empty());
    EXPECT_TRUE(s.term.ScriptEmpty());
  }
}

TEST(Shell, DRunsTheShellAndComesBack) {
  Scenario s;
  s.Directory(Numbered(20));
  s.env["SHELL"] = "/bin/bash";
  s.process.onRun = [&](const std::vector<std::string>&) {
    EXPECT_TRUE(s.term.suspended);
    s.files.ChangeDir("/");  // the user wanders off
  };
  s.PassTitle().Ext(key::Down).Ext(key::Down).Type("d");
  s.Run("/N");
  ASSERT_EQ(s.process.runs.size(), 1u);
  EXPECT_EQ(s.process.runs[0], std::vector<std::string>{"/bin/bash"});
  EXPECT_EQ(s.term.plainOutput, "            Type EXIT And Press Enter To Return To Dolvane!\n");
  EXPECT_EQ(s.files.CurrentDir(), s.dir.path());
  EXPECT_EQ(s.app->state.selection, 3);
  EXPECT_EQ(s.term.Attr(6, 2), MakeAttr(0, 7));
}

TEST(Shell, InsertLockTogglesOnEveryIns) {
  Scenario s;
  s.Directory(Numbered(2));
  s.PassTitle();
  s.MakeApp();
  const bool before = s.app->InsertLock();
  s.term.Ext(key::Ins).Key("\x1b");  // Ins starts an insertion (or is ignored) and toggles the lock
  s.term.Then([&] { EXPECT_NE(s.app->InsertLock(), before); });
  s.Run("/N");
}

}  // namespace

namespace {

TEST(Exit, TerminateSignalLeavesThroughTheExitPath) {
  Scenario s;
  s.Directory({Entry("Ann")});
  s.PassTitle().Then([] { App::RequestTerminate(); }).Type("Q");
  EXPECT_EQ(s.Run("/N"), 0);
  EXPECT_EQ(s.term.Row(4), std::string(80, ' '));
  EXPECT_EQ(s.term.Row(25), std::string(80, ' '));
}

}  // namespace
