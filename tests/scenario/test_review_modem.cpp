/*
 * Compares the dialer, keypad and setup menu with the screen cell by cell, then tests the menu
 * without a modem, control codes in file text, and floods of generated keys. ExpectPlaced does the
 * screen comparison from tables written in window coordinates, which each test turns into screen
 * positions with its own offsets. The steps are queued on a Scenario and run inside Run, so every
 * table is checked while its screen is up.
 */
#include <gtest/gtest.h>

#include <random>

#include "config/config_file.h"
#include "screen/text.h"
#include "support/scenario.h"

namespace {

// A text printed in a pop-up: buffer row and column, foreground on background, the text.
struct Placed {
  int row, col, fg, bg;
  std::string text;
};

// Checks every cell of each text against the screen; (rowOffset, colOffset) turns buffer
// positions into screen positions.
void ExpectPlaced(const FakeTerminal& t, const std::vector<Placed>& texts, int rowOffset,
                  int colOffset, const char* where) {
  for (const Placed& p : texts) {
    // With the dialer's offsets of 1 and 39, a text at row 4, column 24 is looked for at screen
    // row 5, column 63.
    const int r = p.row + rowOffset, c = p.col + colOffset;
    EXPECT_EQ(t.Text(r, c, static_cast<int>(p.text.size())), p.text)
        << where << " at " << p.row << "," << p.col << "\n" << t.Dump();
    // Each cell's colour is compared, so a colour that begins or ends one cell off is caught.
    for (int i = 0; i < static_cast<int>(p.text.size()); ++i)
      EXPECT_EQ(t.Attr(r, c + i), MakeAttr(p.fg, p.bg))
          << where << " [" << p.text << "] cell " << i;
  }
}

// The clock is set before the dialer opens, so the start time of the call and the elapsed time of
// zero can be compared exactly. The names are listed with their trailing blanks, which checks the
// colour of the padding too.
TEST(ReviewDialer, ReadyAndDialingScreensInTheirColours) {
  Scenario s;
  s.Directory({Entry("Ann Smith", "555-1234")});
  s.PassTitle()
      .Then([&] { s.clock.Set("09:00:00", "01-15-1994"); })
      .Press(keys::Enter)
      .Then([&] {
        ExpectPlaced(s.term,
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
        ExpectPlaced(s.term,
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

TEST(ReviewKeypad, LegendAndDisplayInTheirColours) {
  Scenario s;
  s.Directory({Entry("Ann", "111")});
  s.PassTitle().Type("m").Type("42").Then([&] {
    // The digits typed before must show in the display at row 2, column 33. The frame characters
    // are given as code page 437 bytes, the form in which the screen cells hold them.
    ExpectPlaced(s.term,
                 {{1, 4, 7, 0, "\xC9"},
                  {2, 4, 7, 0, "\xBA"},
                  {4, 8, 7, 0, "\xDA\xC4\xC4\xC4\xC4\xC4\xBF"},
                  {5, 19, 15, 0, "ABC"},
                  {6, 29, 15, 0, "3"},
                  {17, 19, 15, 0, "OPR"},
                  {2, 33, 10, 0, "42"},
                  {20, 12, 11, 0, ","},
                  {20, 14, 15, 0, "- 2 Second Delay"},
                  {21, 8, 11, 0, "Del"},
                  {21, 12, 15, 0, "- Restart"},
                  {21, 24, 11, 0, "Esc"},
                  {21, 28, 15, 0, "- Exit"},
                  {22, 7, 11, 0, "Backspace"},
                  {22, 17, 15, 0, "- Erase Last Digit"},
                  {23, 3, 11, 0, "Enter"},
                  {23, 9, 15, 0, "- Dial"},
                  {23, 17, 11, 0, "Tab"},
                  {23, 21, 15, 0, "- Dial With Prefix"}},
                 1, 40, "Keypad");
  });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

TEST(ReviewSetupMenu, LabelTableInItsColours) {
  Scenario s;
  s.Directory({Entry("Ann", "111")});
  s.PassTitle().Type("x").Then([&] {
    std::vector<Placed> texts;
    // The key names run one ahead of the rows: row 1 carries F2 and row 8 carries F9.
    for (int r = 1; r <= 8; ++r) texts.push_back({r, 2, 15, 0, "F" + std::to_string(r + 1)});
    // The last three entries are values, not labels: the untouched configuration shows COM 2, a
    // wait of 10, and a dial prefix field of 31 blanks.
    const Placed labels[] = {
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
    // The offsets are 3 and 14 here, so the modem line in row 10 is found at screen row 13.
    ExpectPlaced(s.term, texts, 3, 14, "Setup menu");
  });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

}  // namespace

namespace {

// Without a modem, Use and Save still leave the menu with the changes in force, and neither
// opens the port.
TEST(ReviewSetupMenu, NoModemUseAndSaveNeverOpenThePort) {
  for (const char* leave : {"u", "s"}) {
    SCOPED_TRACE(leave);
    Scenario s;
    s.Directory({Entry("Ann", "111")});
    // The keys 3 and p choose COM 3 and pulse dialing, stored as method 2. The last key then
    // leaves the menu by Use or by Save.
    s.PassTitle().Type("x").Type("3p").Type(leave).Then([&] {
      EXPECT_FALSE(s.term.Contains(" SETUP MENU "));
      EXPECT_EQ(s.app->config.comPort, 3);
      EXPECT_EQ(s.app->config.dialMethod, 2);
      // Both ways put the changes in force, but only Save may write the configuration file.
      EXPECT_EQ(FileExists("confdat.dat"), std::string(leave) == "s");
    });
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty());
    EXPECT_EQ(s.serial.opens, 0);
    EXPECT_TRUE(s.serial.writes.empty());
  }
}

}  // namespace

namespace {

// Control codes in a hand-edited directory or configuration file show as blanks; they must not
// act on the window (a form feed would clear it, a line feed move the rest of the line down).
TEST(ReviewFileText, ControlCodesFromFilesShowAsBlanks) {
  Scenario s;
  s.Directory({Entry("Ann\x0CSmith", "555\n1234")});
  s.PassTitle()
      .Press(keys::Enter)
      .Then([&] {
        // The line feed in the number must show as a blank between "555" and "1234". Had it acted,
        // the rest would have moved down, so the row below is checked for blanks as well.
        ExpectPlaced(s.term,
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
        ExpectPlaced(s.term,
                     {{2, 1, 15, 1, "                 DIALER                "},
                      {6, 22, 15, 0, "Ann Smith"},
                      {8, 15, 11, 0, "At: "}},
                     1, 39, "Dialing");
        // The modem gets the blank too, not the line feed. The number is sent as a field of 30
        // characters, 8 from the entry and 22 blanks, before the carriage return.
        EXPECT_EQ(s.serial.writes.back().bytes, "ATDT555 1234" + std::string(22, ' ') + "\r");
      })
      .Type("q")
      .Then([&] {
        // The codes are put straight into the configuration in memory, after the q has ended the
        // call and before X opens the menu that shows them.
        s.app->config.dialPrefix = "ATDT9,\x0C";
        s.app->config.modemSetup = "AT\tZ\n1";
      })
      .Type("x")
      .Then([&] {
        ExpectPlaced(s.term,
                     {{1, 2, 15, 0, "F2"},
                      {17, 15, 15, 0, "ATDT9, " + std::string(24, ' ')},
                      {18, 15, 15, 0, "AT Z 1" + std::string(25, ' ')},
                      {19, 2, 15, 1, "S"}},
                     3, 14, "Setup menu");
      });
  s.Run("");
  EXPECT_TRUE(s.term.ScriptEmpty());
}

}  // namespace

namespace {

// Keys from a seeded generator: every scan code (F1 and F10 too) and every byte not in `avoid`.
void Storm(Scenario& s, unsigned seed, int count, const std::string& avoid) {
  std::mt19937 gen(seed);
  for (int i = 0; i < count; ++i) {
    const unsigned r = gen();
    // The remainder picks the kind of key and bits 8 to 15 pick its code, so about one key in
    // three is extended. For example, 0x1B00 divides by 3 and becomes scan code 27, while 0x1B01
    // does not and becomes the byte for Esc.
    if (r % 3 == 0) {
      s.term.Ext(static_cast<int>((r >> 8) & 0xFF));
    } else {
      char c = static_cast<char>((r >> 8) & 0xFF);
      // An avoided byte is replaced, not skipped, so the number of keys stays at `count`. Extended
      // keys are not filtered.
      if (avoid.find(c) != std::string::npos) c = '7';
      s.term.Type(std::string(1, c));
    }
  }
}

TEST(ReviewStorm, KeypadMenuAndDialSurviveArbitraryInput) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Scenario s;
    s.Directory({Entry("Ann Smith", "555-1234")});
    // F1 can come up among the keys and calls the help, so its text is put in place first.
    WriteFileBytes("README.DOC", "help\n");
    s.PassTitle().Type("m");
    Storm(s, seed, 300, std::string("\r\t\x1b", 3));
    s.term.Then([&] { EXPECT_FALSE(s.app->win.Hidden(1)); }).Press(keys::Esc).Type("x");
    // The multiplied seed gives the menu a different sequence from the one the keypad received.
    Storm(s, seed * 7, 300, std::string("\x1bSsUu", 5));
    // Enter ends a text field the storm may have left open; the menu itself ignores it.
    s.term.Press(keys::Enter).Then([&] { EXPECT_TRUE(s.term.Contains(" SETUP MENU ")); }).Press(keys::Esc);
    // Hanging up by itself would close the port and fail the check after the storm, so the wait is
    // made long before the two Enters dial.
    s.term.Then([&] { s.app->config.hangupWaitSeconds = 60; }).Press(keys::Enter).Press(keys::Enter).Then([&] {
      std::mt19937 gen(seed);
      std::string noise;
      for (int i = 0; i < 200; ++i) noise += static_cast<char>(gen() & 0xFF);
      // The modem's answer is 200 bytes of any value, so control codes and line ends reach the
      // dialing screen in no sensible order.
      s.serial.Reply(noise);
    });
    std::mt19937 gen(seed * 13);
    for (int i = 0; i < 200; ++i) s.term.Ext(static_cast<int>(gen() & 0xFF)).Wait(30);
    // The dump is printed on failure to show which screen the keys had led to. Then q, a plain
    // key, ends the call.
    s.term.Then([&] { EXPECT_TRUE(s.serial.IsOpen()) << s.term.Dump(); }).Type("q").Then([&] {
      EXPECT_FALSE(s.serial.IsOpen());
    });
    s.Run("");
    EXPECT_TRUE(s.term.ScriptEmpty());
  }
}

}  // namespace
