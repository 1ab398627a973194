/*
 * Checks two ways of reading the program's arguments. ParseCommandLine takes the slash toggles as
 * one line, while ParseArguments takes separate arguments, adds the double-dash options and gives
 * the toggles the same meaning. ParseArguments answers with an action, and the settings are
 * compared only when that action is Run. The usage, help and error texts are checked as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

using Action = CommandLine::Action;

TEST(CommandLine, Toggles) {
  // Toggles are letters found within a word, so /MONO also sets noModem through its N. Of /C and
  // /M the later one decides: /c /m ends in monochrome, /M /C in color. 3000 is taken as speed
  // 300, while 120 contains no known speed and makes the line invalid.
  struct Case {
    const char* line;
    bool valid, monoSet, mono, noModem, snow, speedGiven;
    // 300 is also the default, so speedGiven alone tells a typed 300 from none.
    long speed;
  } cases[] = {
      {"", true, false, false, false, false, false, 300},
      {"   ", true, false, false, false, false, false, 300},
      {"/x", false, false, false, false, false, false, 300},
      {"/m /1200", true, true, true, false, false, true, 1200},
      {"/1200 /m", true, true, true, false, false, true, 1200},
      {"/c /m", true, true, true, false, false, false, 300},
      {"/M /C", true, true, false, false, false, false, 300},
      {"/MONO", true, true, true, true, false, false, 300},
      {"3000", true, false, false, false, false, true, 300},
      {"/9600 /2400", true, false, false, false, false, true, 2400},
      {"/s", true, false, false, false, true, false, 300},
      {"/n", true, false, false, true, false, false, 300},
      {"120", false, false, false, false, false, false, 300},
  };
  for (const Case& c : cases) {
    const CommandLine cl = ParseCommandLine(c.line);
    EXPECT_EQ(cl.valid, c.valid) << c.line;
    EXPECT_EQ(cl.monochromeSet, c.monoSet) << c.line;
    EXPECT_EQ(cl.monochrome, c.mono) << c.line;
    EXPECT_EQ(cl.noModem, c.noModem) << c.line;
    EXPECT_EQ(cl.snowFree, c.snow) << c.line;
    EXPECT_EQ(cl.speedGiven, c.speedGiven) << c.line;
    EXPECT_EQ(cl.speed, c.speed) << c.line;
  }
  EXPECT_EQ(UsageText(),
            "Type DLV13 /C for color, DLV13 /M for monochrome, or DLV13 /N for no modem.\n"
            "Type DLV13 /S to disable snow on CGA monitors.\n"
            "Set modem speed with /300, /1200, /2400, /9600.  Default is /300 for 300BPS.\n");
}


TEST(CommandLineOptions, UsualFormBesideTheToggles) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    bool noTitle, noModem, monoSet, mono;
    std::string dataDir;
  } cases[] = {
      {{}, Action::Run, false, false, false, false, ""},
      {{"-h"}, Action::Help, false, false, false, false, ""},
      {{"--help"}, Action::Help, false, false, false, false, ""},
      {{"/N", "--help"}, Action::Help, false, false, false, false, ""},
      {{"--version"}, Action::Version, false, false, false, false, ""},
      {{"--no-title"}, Action::Run, true, false, false, false, ""},
      {{"/n", "--no-title"}, Action::Run, true, true, false, false, ""},
      // A folder's letters are no toggles: /home/ann/Music holds M, N, S and C.
      {{"--dir", "/home/ann/Music"}, Action::Run, false, false, false, false, "/home/ann/Music"},
      {{"--dir=/srv/phone", "/M"}, Action::Run, false, false, true, true, "/srv/phone"},
      {{"/x"}, Action::Usage, false, false, false, false, ""},
      {{"--no-title", "/x"}, Action::Usage, false, false, false, false, ""},
      {{"-x"}, Action::Usage, false, false, false, false, ""},  // single dash: the toggle rule
      {{"-m"}, Action::Run, false, false, true, true, ""},
      {{"--bogus"}, Action::Error, false, false, false, false, ""},
      {{"--no-title=yes"}, Action::Error, false, false, false, false, ""},
      {{"--dir"}, Action::Error, false, false, false, false, ""},
      {{"--dir="}, Action::Error, false, false, false, false, ""},
      {{"--"}, Action::Error, false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Joined only for the trace, which names the failing row; the parser gets the separate
    // arguments.
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const CommandLine cl = ParseArguments(c.args);
    EXPECT_EQ(cl.action, c.action);
    // For the other actions the remaining columns are fillers: the row with /N and --help lists
    // noModem as false, but nothing checks it.
    if (c.action != Action::Run) continue;
    EXPECT_EQ(cl.noTitle, c.noTitle);
    EXPECT_EQ(cl.noModem, c.noModem);
    EXPECT_EQ(cl.monochromeSet, c.monoSet);
    EXPECT_EQ(cl.monochrome, c.mono);
    EXPECT_EQ(cl.dataDir, c.dataDir);
  }
}

TEST(CommandLineOptions, ErrorsAreOneLineAndShowNoControlCodes) {
  // The escape byte would start a terminal control sequence if printed, so it has to appear as ?.
  // The characters after it are printable and stay.
  const CommandLine unknown = ParseArguments({"--colour\x1b[2J"});
  ASSERT_EQ(unknown.action, Action::Error);
  EXPECT_EQ(unknown.error, "unknown option '--colour?[2J' (dlv13 --help lists the options)");
  EXPECT_EQ(ParseArguments({"--dir"}).error, "option --dir needs a directory");
  // rfind from position 0 can only match at the very start, which makes this a prefix test.
  EXPECT_EQ(HelpText().rfind(UsageText(), 0), 0u) << "the help starts with the usage lines";
  EXPECT_NE(HelpText().find("--no-title"), std::string::npos);
}
