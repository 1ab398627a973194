// The directory screen's key help, drawn from the command loop's key table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/program.h"
#include "directory/directory_screen.h"

TEST(KeyTable, KeyHelpNamesEveryCommandAndNothingElse) {
  std::set<std::string> shown;
  for (const KeyHelp& help : CommandKeyHelp()) {
    EXPECT_TRUE(shown.insert(std::string(help.key)).second) << help.key << " is shown twice";
    EXPECT_FALSE(help.what.empty()) << help.key;
  }
  EXPECT_LE(CommandKeyHelp().size(), kKeyHelpCells);
  EXPECT_EQ(shown, (std::set<std::string>{"\x18", "Pg Up", "Home", "Ins", "\x19", "Pg Down", "End", "Del",
                                          "F", "Enter", "E/N", "S", "P", "F10", "Z", "Q", "A", "C", "D", "G",
                                          "M", "T", "V", "X"}));
  // Each letter the loop acts on is named by a cell, but H: the clock line names it during a call.
  for (const Key k : CommandLoopKeys()) {
    if (!k.IsChar() || k.Character() < 'A' || k.Character() > 'Z' || k.Character() == 'H') continue;
    bool named = false;
    for (const std::string& label : shown) named = named || label.find(k.Character()) != std::string::npos;
    EXPECT_TRUE(named) << k.Character();
  }
}
