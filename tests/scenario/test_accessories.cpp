// Every accessory under a storm of arbitrary keys: it stays open, keeps its window, and Escape
// still brings back the directory screen exactly as it was.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "screen/text.h"
#include "screen/windows.h"
#include "support/scenario.h"

TEST(Accessories, UnderArbitraryKeysStayOpenUntilEscapeAndLeaveTheDirectoryAlone) {
  for (char open : std::string("ZATCG")) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(std::string("accessory ") + open + ", seed " + std::to_string(seed));
      Scenario s;
      s.Directory({Entry("Ann Smith", "555-1234", "friend"), Entry("Bob Jones", "555-9876")});
      const std::string phonelis = ReadFileBytes("phonelis");
      WriteFileBytes("README.DOC", "help\n");
      std::mt19937 gen(seed * 131u + static_cast<unsigned>(open));
      std::vector<Cell> before;
      s.PassTitle().Then([&] { before = CellsAboveClockLine(s.term); }).Type(std::string(1, open));
      for (int i = 0; i < 300; ++i) {
        s.term.Press(ArbitraryKey(gen, "\x1b", 'Q'));  // every byte but Escape
        if (i % 40 == 0) {  // new puzzles and random numbers from all over the range
          const double v = static_cast<double>(gen() % 1000) / 1000.0;
          s.term.Then([&s, v] { s.randomValue = v; });
        }
      }
      s.term.Then([&] { EXPECT_FALSE(s.app->win.Hidden(1)) << s.term.Dump(); })
          .Press(keys::Esc)
          .Then([&] {
            EXPECT_TRUE(s.app->win.Hidden(1));
            EXPECT_TRUE(CellsAboveClockLine(s.term) == before) << s.term.Dump();
          });
      EXPECT_EQ(s.Run("/N"), -1);
      EXPECT_TRUE(s.term.ScriptEmpty());
      EXPECT_EQ(ReadFileBytes("phonelis"), phonelis);
    }
  }
}
