// The wait for a key also watches the descriptors the program lists: input on one ends the wait
// and runs the hook between keys, in every key loop.
#include <gtest/gtest.h>

#include "support/scenario.h"

TEST(KeyWait, InputOnAWatchedDescriptorRunsItsHookBetweenKeys) {
  Scenario s;
  s.Directory(NumberedEntries(3));
  App& app = s.MakeApp();
  app.watched = {{7}, {9}};
  std::vector<std::string> seen;
  app.onWatchedInput = [&] {
    seen.push_back(std::string(app.watched[0].ready ? "7" : "") + (app.watched[1].ready ? "9" : ""));
  };
  s.PassTitle().Wait(1500).Input(9).Type("C").Input(7).Input(8).Then([&] {
    EXPECT_FALSE(app.win.Hidden(kPopupWindow)) << "the calculator is open";
    EXPECT_FALSE(app.watched[0].ready || app.watched[1].ready) << "an unlisted descriptor";
  });
  s.Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"9", "7"}))
      << "once at the directory screen, once in the calculator's own key loop";
}
