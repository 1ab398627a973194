// The directory screen's key help against the command loop's key table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/program.h"
#include "directory/directory_screen.h"

TEST(KeyTable, KeyHelpNamesEveryCommandAndNothingElse) {
  std::set<std::string> commands;
  for (std::string_view label : CommandHelpLabels())
    if (!label.empty()) commands.insert(std::string(label));
  // F10 is not in the table: the shared key reader serves it in every loop.
  commands.insert("F10");

  std::set<std::string> shown;
  for (const KeyHelp& help : DirectoryKeyHelp()) {
    const bool added = shown.insert(help.key).second;
    EXPECT_TRUE(added) << help.key << " is shown twice";
  }
  EXPECT_EQ(DirectoryKeyHelp().size(), 24u);
  EXPECT_EQ(shown, commands);
}
