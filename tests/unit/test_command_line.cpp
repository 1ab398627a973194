#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

using Action = CommandLine::Action;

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
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const CommandLine cl = ParseArguments(c.args);
    EXPECT_EQ(cl.action, c.action);
    if (c.action != Action::Run) continue;
    EXPECT_EQ(cl.noTitle, c.noTitle);
    EXPECT_EQ(cl.noModem, c.noModem);
    EXPECT_EQ(cl.monochromeSet, c.monoSet);
    EXPECT_EQ(cl.monochrome, c.mono);
    EXPECT_EQ(cl.dataDir, c.dataDir);
  }
}

TEST(CommandLineOptions, ErrorsAreOneLineAndShowNoControlCodes) {
  const CommandLine unknown = ParseArguments({"--colour\x1b[2J"});
  ASSERT_EQ(unknown.action, Action::Error);
  EXPECT_EQ(unknown.error, "unknown option '--colour?[2J' (dlv13 --help lists the options)");
  EXPECT_EQ(ParseArguments({"--dir"}).error, "option --dir needs a directory");
  EXPECT_EQ(HelpText().rfind(UsageText(), 0), 0u) << "the help starts with the usage lines";
  EXPECT_NE(HelpText().find("--no-title"), std::string::npos);
}
