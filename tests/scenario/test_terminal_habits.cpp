// What today's terminals send besides keys: a paste marked as one, Alt with a key, the mouse; and
// an Esc typed while a notice shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scenario.h"

namespace {

constexpr const char* kDiskError = "  There Has Been A Disk Error!   ";

std::vector<std::string> Phonebook() {
  std::vector<std::string> entries = NumberedEntries(3);
  entries.push_back(Entry("Pizza Hut", "555-1234", "large, extra cheese"));
  return entries;
}

// Nothing a paste's command letters or line ends could have done: no print, no dial, no shell.
void ExpectNoCommandRan(Scenario& s) {
  EXPECT_EQ(s.printer.output, "");
  EXPECT_EQ(s.serial.AllWritten().find("ATD"), std::string::npos) << s.serial.AllWritten();
  EXPECT_TRUE(s.process.runs.empty());
  EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes(Phonebook()));
}

}  // namespace

TEST(Paste, AtTheDirectoryScreenItLooksItsFirstLineUpAndRunsNoCommand) {
  struct Case {
    const char* what;
    std::string firstLine;  // of "Pizza Hut\r555-1234\r", "555-1234\r", "D" ...
    bool findOpen;
    int selection;
    int bells;
  } cases[] = {
      {"a name", "Pizza Hut", true, 4, 0},
      {"a number", "555-1234", true, 4, 0},
      {"a letter that is a command", "D", true, 1, 1},  // no entry has a d: the bell, no shell
      {"the call log's letter", "V", true, 1, 1},
      {"an empty first line", "", false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    s.Directory(Phonebook());
    s.PassTitle().Wait(1500).Then([&] { s.term.bellCount = 0; }).Paste(c.firstLine).Then([&] {
      EXPECT_EQ(s.app->win.Hidden(kPopupWindow), !c.findOpen) << s.term.Dump();
      if (c.findOpen) {
        EXPECT_EQ(s.term.Text(21, 10, static_cast<int>(c.firstLine.size())), c.firstLine) << s.term.Dump();
      }
      EXPECT_EQ(s.app->directory.selection, c.selection);
      EXPECT_EQ(s.term.bellCount, c.bells);
    });
    s.Run("");
    ExpectNoCommandRan(s);
  }
}

TEST(Paste, IntoAnOpenFindAddsToWhatWasTyped) {
  Scenario s;
  s.Directory(Phonebook());
  s.PassTitle().Type("F").Type("Pi").Paste("zza Hut").Then([&] {
    EXPECT_EQ(s.term.Text(21, 10, 9), "Pizza Hut") << s.term.Dump();
    EXPECT_EQ(s.app->directory.selection, 4);
    EXPECT_FALSE(s.app->win.Hidden(kPopupWindow)) << "the paste's line end did not close the find";
  });
  s.Run("/N");
  ExpectNoCommandRan(s);
}

TEST(Paste, IntoAFieldTypesItsFirstLineAndNeverEndsTheEditing) {
  Scenario s;
  s.Directory(Phonebook());
  s.PassTitle().Ext(keys::kIns).Paste("Jos\xC3\xA9\tL\xC3\xB3pez").Then([&] {
    EXPECT_FALSE(s.app->win.Hidden(kFieldWindow)) << "still in the name field";
    EXPECT_EQ(s.term.Text(4, 2, 10), "Jos\x82 L\xA2pez");
  });
  s.term.Press(keys::Enter).Paste("555-0100").Press(keys::Enter).Press(keys::Enter);
  // The calculator takes the number a paste starts with; the keypad presses its digits.
  s.term.Type("C").Paste("  1,234.5 apples").Then([&] {
    EXPECT_TRUE(s.term.Contains("1234.5")) << s.term.Dump();
  });
  s.term.Press(keys::Esc).Type("M").Paste("555-1234").Then([&] {
    EXPECT_TRUE(s.term.Contains("5551234")) << s.term.Dump();
    EXPECT_FALSE(s.term.Contains("Ready To Dial")) << s.term.Dump();
  });
  s.term.Press(keys::Esc).Type("Q").Paste("call back").Then([&] {
    EXPECT_EQ(s.term.Text(7, 20, 9), "call back") << s.term.Dump();
  });
  s.term.Press(keys::Esc);
  s.Run("");
  EXPECT_EQ(s.serial.AllWritten().find("ATD"), std::string::npos);
  std::vector<std::string> entries = Phonebook();
  entries.insert(entries.begin(), Entry("Jos\x82 L\xA2pez", "555-0100"));
  EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes(entries));
}

// Alt and a letter is one extended key: the command loop and the field editor pass it by, Find
// gives it to dragging (which has no use for it), the memo types it as a zero byte and its code.
TEST(AltKeys, AreExtendedKeysThatNoCommandTakes) {
  Scenario s;
  s.Directory(Phonebook());
  constexpr int kAltA = 30, kAltS = 31, kAltQ = 16, kAltF = 33, kAltX = 45;
  s.PassTitle().Ext(kAltF).Ext(kAltX).Then([&] {
    EXPECT_TRUE(s.app->win.Hidden(kPopupWindow)) << "the directory screen, still running";
  });
  s.term.Type("E").Type("x").Ext(kAltA).Type("y").Press(keys::Enter).Then([&] {
    EXPECT_EQ(s.term.Text(4, 2, 8), "Name 1xy");
  });
  s.term.Press(keys::Esc).Press(keys::Esc);
  s.term.Type("F").Type("Pi").Ext(kAltS).Then([&] {
    EXPECT_FALSE(s.app->win.Hidden(kPopupWindow)) << "Find still open";
    EXPECT_EQ(s.app->directory.selection, 4);
  });
  s.term.Press(keys::Esc).Type("Q").Ext(kAltQ).Then([&] {
    EXPECT_FALSE(s.app->win.Hidden(kPopupWindow)) << "the memo still open";
    EXPECT_EQ(s.term.Char(7, 20), 0);
    EXPECT_EQ(s.term.Char(7, 21), 16) << "Alt+Q's code after its zero byte";
  });
  s.term.Press(keys::Esc);
  s.Run("/N");
  std::vector<std::string> entries = Phonebook();
  entries[0] = Entry("Name 1xy", "555-1001", "note 1");
  EXPECT_EQ(ReadFileBytes("phonelis"), PhonelisBytes(entries)) << "only the edit that was typed";
}

TEST(Mouse, TheWheelMovesTheSelectionAndAClickSelectsARow) {
  Scenario s;
  s.Directory(NumberedEntries(5));
  using B = MouseButton;
  int step = 0;
  auto expect = [&](int selection) {
    return [&s, &step, selection] {
      ++step;
      EXPECT_EQ(s.app->directory.selection, selection) << "step " << step;
    };
  };
  s.PassTitle()
      .Press(Key::Mouse(B::WheelDown, 10, 40)).Then(expect(4))
      .Press(Key::Mouse(B::WheelDown, 10, 40)).Then(expect(2))  // round past the end, as Down
      .Press(Key::Mouse(B::WheelUp, 10, 40)).Then(expect(4))
      .Press(Key::Mouse(B::Left, 6, 30)).Then(expect(3))        // row 6: the third entry
      .Press(Key::Mouse(B::Left, 9, 30)).Then(expect(3))        // below the last entry
      .Press(Key::Mouse(B::Left, 20, 30)).Then(expect(3))       // the key help
      .Press(Key::Mouse(B::Right, 4, 30)).Then(expect(3))
      .Type("C")
      .Press(Key::Mouse(B::Left, 4, 5)).Press(Key::Mouse(B::WheelDown, 4, 5)).Then([&] {
        EXPECT_FALSE(s.app->win.Hidden(kPopupWindow)) << "a click outside the calculator leaves it";
        EXPECT_EQ(s.app->directory.selection, 3);
      });
  s.Run("/N");
  EXPECT_EQ(step, 7);
}

TEST(Mouse, OnWithTheOptionOrTheSetting) {
  EXPECT_TRUE(ParseArguments({"--mouse", "/N"}).mouse);
  for (const bool fromFile : {false, true}) {
    Scenario s;
    if (fromFile) WriteFileBytes("dolvane.conf", "mouse = on\n");
    s.PassTitle().Then([&] { EXPECT_TRUE(s.term.mouse); });
    CommandLine cl = ParseArguments({"/N"});
    cl.mouse = !fromFile;
    try {
      RunProgram(s.MakeApp(), cl);
    } catch (const ScriptDone&) {
    }
  }
  Scenario off;
  off.PassTitle().Then([&] { EXPECT_FALSE(off.term.mouse); });
  off.Run("/N");
}

TEST(Notice, AnEscTypedWhileItShowsEndsTheNoticeOnly) {
  Scenario s;
  s.Directory(Phonebook());
  s.PassTitle().Then([&] { s.files.failWrites = true; });
  s.term.Ext(keys::kIns).Press(keys::Esc).Press(keys::Esc).Press(keys::Esc);  // a save that fails
  s.term.Press(keys::Esc).Then([&] {
    EXPECT_FALSE(s.term.Contains(kDiskError)) << "the notice ended";
    EXPECT_TRUE(s.app->win.Hidden(kPopupWindow));
  });
  bool waitedOut = false;
  s.clock.onSleep = [&](int ms) { waitedOut = waitedOut || ms == 3000; };
  s.term.Press(keys::Esc);  // the directory screen's Esc: the exit
  EXPECT_EQ(s.Run("/N"), 0);
  EXPECT_FALSE(waitedOut) << "the notice kept its three seconds";
}
