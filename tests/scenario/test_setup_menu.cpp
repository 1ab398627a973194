/*
 * Opens the setup menu with x, changes settings by key and checks the screen, the live config, the
 * port and the file confdat.dat. A key changes the running configuration at once, and colour
 * changes repaint the directory behind the menu, so the three ways out differ in what they keep.
 * Escape puts back the settings from when the menu opened, u sets the modem up with the new ones,
 * and s does that and then writes the file. Sessions run with /N leave the port alone.
 */
#include <gtest/gtest.h>

#include "config/config_file.h"
#include "screen/text.h"
#include "support/coloured_text.h"
#include "support/scenario.h"
#include "support/screen_text.h"

namespace {

// The menu stands at screen column 15, row 4: buffer (r, c) is screen (r+3, c+14), until dragged.
std::string MenuText(const FakeTerminal& t, int row, int col, int len) {
  return t.Text(row + 3, col + 14, len);
}
std::uint8_t MenuAttr(const FakeTerminal& t, int row, int col) { return t.Attr(row + 3, col + 14); }

TEST(SetupMenu, DrawingWithTheDefaults) {
  Scenario s;
  s.Directory(NumberedEntries(3));
  s.PassTitle().Type("x").Then([&] {
    const FakeTerminal& t = s.term;
    EXPECT_EQ(GlyphAt(t, 3, 14), "╔") << t.Dump();
    // Column 16 is two cells into the top frame: 18 line characters and the 12 of the title make
    // the 30 that are read.
    EXPECT_EQ(ScreenText(t.Text(3, 16, 30)), Repeated("═", 18) + " SETUP MENU ");
    EXPECT_EQ(t.Attr(3, 40), MakeAttr(10, 0));
    const std::pair<int, std::string> rows[] = {
        {1, " F2 - Screen Lines Color                YELLOW     "},
        {2, " F3 - Screen Background Color           BLACK      "},
        {3, " F4 - Title Text Color                  LT-WHITE   "},
        {4, " F5 - Title Background Color            BLUE       "},
        {5, " F6 - Highlight Text Color              LT-CYAN    "},
        {6, " F7 - Highlight Background Color        BLACK      "},
        {7, " F8 - Normal Text Color                 LT-WHITE   "},
        {8, " F9 - Normal Text Background Color      BLACK      "},
        {9, std::string(51, ' ')},
        {10, " Modem Connected To COM 1:, 2:, 3:, 4:  COM 2:     "},
        {11, " Log All Calls To Disk Yes or No        YES        "},
        {12, " Tone or Pulse Dial                     TONE       "},
        {13, " Modem Wait (Seconds) Before Hangup +-  10         "},
        {14, " Command Delay (X 10 Milliseconds)  <>  10         "},
        {15, " Volume of Modem Speaker                High       "},
        {16, " TAB - Select Modem Speed In BPS        300        "},
        {17, " Dial Prefix:" + std::string(38, ' ')},
        {18, " Modem Setup:" + std::string(38, ' ')},
        {19, " Save     Use     Escape-Restore Original Settings "},
    };
    // Compares all 51 cells inside the frame, so characters left over behind a value would show.
    // The values begin at column 41.
    for (const auto& [row, text] : rows) EXPECT_EQ(MenuText(t, row, 1, 51), text) << row;
    EXPECT_EQ(MenuAttr(t, 1, 2), MakeAttr(15, 0));   // F2
    EXPECT_EQ(MenuAttr(t, 1, 6), MakeAttr(11, 0));   // label
    // The letters to press stand out as 15 on 1 within labels of 11 on 0; Y follows the 22
    // characters of "Log All Calls To Disk ", which start at column 2.
    EXPECT_EQ(MenuAttr(t, 11, 24), MakeAttr(15, 1)); // key letter Y
    EXPECT_EQ(MenuAttr(t, 11, 25), MakeAttr(11, 0));
    EXPECT_EQ(MenuAttr(t, 19, 19), MakeAttr(15, 1)); // "Escape-"
    EXPECT_EQ(MenuAttr(t, 1, 41), MakeAttr(15, 0));  // value
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(SetupMenu, LabelTableInItsColours) {
  Scenario s;
  s.Directory({Entry("Ann", "111")});
  s.PassTitle().Type("x").Then([&] {
    std::vector<ColouredText> texts;
    for (int r = 1; r <= 8; ++r) texts.push_back({r, 2, 15, 0, "F" + std::to_string(r + 1)});
    const ColouredText labels[] = {
        {1, 5, 11, 0, "- Screen Lines Color"},
        {8, 5, 11, 0, "- Normal Text Background Color"},
        {10, 2, 11, 0, "Modem Connected To COM"},
        {10, 25, 15, 1, "1"},
        {10, 26, 11, 0, ":,"},
        {10, 37, 15, 1, "4"},
        {10, 38, 11, 0, ":"},
        {11, 2, 11, 0, "Log All Calls To Disk "},
        {11, 24, 15, 1, "Y"},
        {11, 25, 11, 0, "es or "},
        {11, 31, 15, 1, "N"},
        {11, 32, 11, 0, "o"},
        {12, 2, 15, 1, "T"},
        {12, 3, 11, 0, "one or "},
        {12, 10, 15, 1, "P"},
        {12, 11, 11, 0, "ulse Dial"},
        {13, 2, 11, 0, "Modem Wait (Seconds) Before Hangup "},
        {13, 37, 15, 1, "+-"},
        {14, 2, 11, 0, "Command Delay (X 10 Milliseconds)"},
        {14, 37, 15, 1, "<>"},
        {15, 2, 15, 1, "V"},
        {15, 3, 11, 0, "olume of Modem Speaker"},
        {16, 2, 15, 1, "TAB"},
        {16, 6, 11, 0, "- Select Modem Speed In BPS"},
        {17, 2, 15, 1, "D"},
        {17, 3, 11, 0, "ial Prefix:"},
        {18, 2, 15, 1, "M"},
        {18, 3, 11, 0, "odem Setup:"},
        {19, 2, 15, 1, "S"},
        {19, 3, 11, 0, "ave    "},
        {19, 11, 15, 1, "U"},
        {19, 12, 11, 0, "se    "},
        {19, 19, 15, 1, "Escape-"},
        {19, 26, 11, 0, "Restore Original Settings"},
        {10, 41, 15, 0, "COM 2:"},
        {13, 40, 15, 0, " 10 "},
        {17, 15, 15, 0, std::string(31, ' ')},
    };
    texts.insert(texts.end(), std::begin(labels), std::end(labels));
    ExpectColouredTexts(s.term, texts, 3, 14, "Setup menu");
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(SetupMenu, KeysChangeAndShowTheValues) {
  // Each case starts from the defaults. The 5 and the 0 in "350" change nothing; Tab comes back to
  // 300 after four steps; the volume goes from High to Off, and two more steps reach Med. The wait
  // runs from 0 to 60, so 10 plus 60 presses stops at 60, and the command delay runs from 0 to 99.
  // The keys = and _ work like + and -, and the full stop and comma like > and <.
  struct Case {
    std::string keys;
    int row, col;
    // The expected text has blanks behind it where a longer value stood before: "NO " has to cover
    // YES, and "Off " has to cover High.
    std::string shown;
  } cases[] = {
      {"3", 10, 41, "COM 3:"},  {"350", 10, 41, "COM 3:"},     {"4", 10, 41, "COM 4:"},
      {"n", 11, 41, "NO "},     {"ny", 11, 41, "YES"},         {"p", 12, 41, "PULSE"},
      {"pt", 12, 41, "TONE "},  {"v", 15, 41, "Off "},         {"vvv", 15, 41, "Med "},
      {"\t", 16, 41, "1200 "},  {"\t\t\t", 16, 41, "9600 "},   {"\t\t\t\t", 16, 41, "300  "},
      {"+++", 13, 40, " 13 "},  {std::string(12, '-'), 13, 40, " 0  "},
      {std::string(60, '='), 13, 40, " 60 "}, {"__", 13, 40, " 8  "},
      {"...", 14, 40, " 13 "},  {std::string(11, ','), 14, 40, " 0  "},
      {std::string(100, '>'), 14, 40, " 99 "}, {"<", 14, 40, " 9  "},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Directory(NumberedEntries(3));
    s.PassTitle().Type("x").Type(c.keys).Then([&] {
      EXPECT_EQ(MenuText(s.term, c.row, c.col, static_cast<int>(c.shown.size())), c.shown)
          << "[" << c.keys << "]";
    });
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty());
  }
}

TEST(SetupMenu, ColourChangesRepaintTheDirectoryAndEscapeRestores) {
  Scenario s;
  s.Directory(NumberedEntries(3));
  // Filled by a script step once the menu is open and before a key changes anything, so it holds
  // what Escape must bring back.
  AppConfig entry;
  s.PassTitle()
      .Type("x")
      .Then([&] { entry = s.app->config; })
      .Ext(keys::kF8)  // normal text 15 -> 0 is the background, so 1
      .Then([&] {
        const FakeTerminal& t = s.term;
        EXPECT_EQ(MenuText(t, 7, 41, 10), "BLUE      ");
        // Column 70 is to the right of the menu, whose text ends at column 65, so these cells
        // belong to the directory and show it repainted while the menu is still up.
        EXPECT_EQ(t.Attr(5, 70), MakeAttr(1, 0)) << "entry row behind the menu";
        EXPECT_EQ(t.Attr(4, 70), MakeAttr(0, 1)) << "the highlight follows";
        EXPECT_EQ(GlyphAt(t, 3, 14), "╔");  // the menu stays up
      })
      .Ext(keys::kF4)
      .Then([&] { EXPECT_EQ(s.term.Attr(2, 5), MakeAttr(0, 1)); })
      .Type("3vp\t+.")
      .Press(keys::Esc)
      .Then([&] {
        // The whole config is compared, so the port, volume, dial method, speed, wait and delay
        // changed by the keys just before are covered as well as the colours.
        EXPECT_EQ(s.app->config, entry);
        EXPECT_EQ(s.term.Attr(2, 5), MakeAttr(15, 1));
        EXPECT_EQ(s.term.Attr(5, 70), MakeAttr(15, 0));
        EXPECT_FALSE(s.term.Contains(" SETUP MENU "));
      });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
  EXPECT_FALSE(FileExists("confdat.dat"));
}

TEST(SetupMenu, TextFields) {
  struct Case {
    const char* what;
    std::string start;
    // The first letter, d or D, opens the field and is not part of the text.
    std::string keys;
    std::string prefix;
  } cases[] = {
      {"typed in lower case, stored in capitals", "", "D" "atdt9," "\r", "ATDT9,"},
      {"editing starts after the old text", "ATDT9,", "d1\r", "ATDT9,1"},
      {"Escape keeps the old text", "ATDT9,", "dxyz\x1b", "ATDT9,"},
      {"the double quote cannot be typed", "", "d\"a\"\r", "A"},
      {"at most 30 characters", "", "d" + std::string(35, '7') + "\r", std::string(30, '7')},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Directory(NumberedEntries(3));
    AppConfig cfg;
    cfg.dialPrefix = c.start;
    s.UseConfig(cfg);
    s.PassTitle().Type("x").Type(c.keys).Then([&] {
      EXPECT_EQ(s.app->config.dialPrefix, c.prefix) << c.what;
      // One cell more than the 30 characters the field can hold, so a full prefix is still
      // followed by a blank, and an abandoned edit must leave nothing behind.
      EXPECT_EQ(MenuText(s.term, 17, 15, 31), Padded(c.prefix, 31)) << c.what;
      EXPECT_TRUE(s.app->win.Hidden(3));
    });
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty()) << c.what;
  }
}

TEST(SetupMenu, FieldFollowsTheDraggedMenu) {
  Scenario s;
  s.Directory(NumberedEntries(3));
  // Two steps right take column 15 to 17; one down and three up take row 4 to 5 and then to 2. The
  // text field has to open at the moved place.
  s.PassTitle()
      .Type("x")
      .Ext(keys::kRight)
      .Ext(keys::kRight)
      .Ext(keys::kDown)
      .Ext(keys::kUp)
      .Ext(keys::kUp)
      .Ext(keys::kUp)  // rows stop at 2
      .Type("m")
      .Type("atz")
      .Then([&] {
        // Menu at column 17, row 2: its row 18 is screen row 19, its column 15 screen column 31.
        EXPECT_EQ(GlyphAt(s.term, 1, 16), "╔") << s.term.Dump();
        EXPECT_EQ(s.term.Text(19, 31, 4), "atz ");  // the upper-casing comes at Enter
      })
      .Press(keys::Enter)
      .Then([&] {
        EXPECT_EQ(s.app->config.modemSetup, "ATZ");
        EXPECT_EQ(s.term.Text(19, 31, 4), "ATZ ");
      });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(SetupMenu, UseSetsTheModemUpWithTheNewSettings) {
  Scenario s;
  // Caller ID would add its AT+VCID=1 line; without it the set-up sends exactly three: speaker,
  // set-up text and escape.
  s.NoCallerId();
  s.Directory(NumberedEntries(3));
  size_t before = 0;
  s.PassTitle()
      .Then([&] { before = s.serial.writes.size(); })
      .Type("x")
      .Type("v")
      .Type("3")
      .Type("mATX1\r")
      .Type("u")
      .Then([&] {
        // Ends the step here if lines are missing, as the next checks index them. One press of v
        // went from High to Off, hence ATM0.
        ASSERT_EQ(s.serial.writes.size(), before + 3);
        EXPECT_EQ(s.serial.writes[before].bytes, "ATM0\r");
        EXPECT_EQ(s.serial.writes[before + 1].bytes, "ATX1\r");
        EXPECT_EQ(s.serial.lastPort, 3);
        EXPECT_FALSE(s.term.Contains(" SETUP MENU "));
        EXPECT_EQ(s.app->config.speakerVolume, 0);
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
  EXPECT_FALSE(FileExists("confdat.dat"));
}

TEST(SetupMenu, SaveSetsTheModemUpThenWritesTheFile) {
  for (const char* commandLine : {"", "/N"}) {
    Scenario s;
  s.NoCallerId();
    s.Directory(NumberedEntries(3));
    size_t before = 0;
    bool savingShown = false;
    s.clock.onSleep = [&](int) {
      if (s.term.Contains("Saving CONFDAT.DAT")) {
        savingShown = true;
        EXPECT_FALSE(FileExists("confdat.dat"));  // the set-up comes first
      }
    };
    s.PassTitle()
        .Then([&] { before = s.serial.writes.size(); })
        .Type("x")
        .Type("\t")
        .Type("dATDT9,\r")
        .Type("s")
        .Then([&] {
          EXPECT_EQ(ReadFileBytes("confdat.dat"), FormatConfig(s.app->config)) << commandLine;
          EXPECT_EQ(s.app->config.modemSpeed, 1200);
          EXPECT_EQ(s.app->config.dialPrefix, "ATDT9,");
          EXPECT_FALSE(s.term.Contains(" SETUP MENU "));
          const bool modem = std::string(commandLine).empty();
          // With the modem the set-up adds three lines; with /N the file is written without a
          // write to the port.
          EXPECT_EQ(s.serial.writes.size(), before + (modem ? 3 : 0)) << commandLine;
          if (modem) {
            EXPECT_EQ(s.serial.lastSpeed, 1200);
          }
        });
    s.Run(commandLine);
    EXPECT_TRUE(s.term.ScriptEmpty());
    // The notice is expected only in the run with the modem, where the pauses of the set-up let
    // the hook see it.
    EXPECT_EQ(savingShown, std::string(commandLine).empty()) << commandLine;
  }
}

TEST(SetupMenu, SaveWithTheModemGoneWritesNothing) {
  // The port fails only after a working start-up, so it is Save's own set-up that meets the
  // failure; COM 4 stays chosen and the file is not written.
  Scenario s;
  s.Directory(NumberedEntries(3));
  s.PassTitle()
      .Then([&] { s.serial.failOpen = true; })
      .Type("x")
      .Type("4")
      .Type("s")
      .Then([&] {
        EXPECT_TRUE(s.term.Contains(" SETUP MENU ")) << "opened again for another port";
        EXPECT_EQ(MenuText(s.term, 10, 41, 6), "COM 4:");
        EXPECT_FALSE(FileExists("confdat.dat"));
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

// Without a modem, Use and Save still leave the menu with the changes in force, and neither
// opens the port.
TEST(SetupMenu, NoModemUseAndSaveNeverOpenThePort) {
  for (const char* leave : {"u", "s"}) {
    SCOPED_TRACE(leave);
    Scenario s;
    s.Directory({Entry("Ann", "111")});
    s.PassTitle().Type("x").Type("3p").Type(leave).Then([&] {
      EXPECT_FALSE(s.term.Contains(" SETUP MENU "));
      EXPECT_EQ(s.app->config.comPort, ComPort::Com3);
      EXPECT_EQ(s.app->config.dialMethod, DialMethod::Pulse);
      EXPECT_EQ(FileExists("confdat.dat"), std::string(leave) == "s");
    });
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty());
    EXPECT_EQ(s.serial.opens, 0);
    EXPECT_TRUE(s.serial.writes.empty());
  }
}

TEST(SetupMenu, HelpTopic) {
  Scenario s;
  s.Directory(NumberedEntries(3));
  WriteFileBytes("README.DOC", "help\n");
  s.PassTitle().Type("x").Ext(keys::kF1).Then([&] {
    // The topic text includes the box line in front of the word. The menu is on the screen again
    // after the help has run.
    ASSERT_EQ(s.process.runs.size(), 1u);
    EXPECT_EQ(s.process.runs[0][1], "+/│Configuring");
    EXPECT_TRUE(s.term.Contains(" SETUP MENU "));
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

}  // namespace
