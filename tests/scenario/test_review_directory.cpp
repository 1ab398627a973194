// The directory's short-lived message windows, caught on screen while they are up.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/text.h"
#include "screen/windows.h"
#include "support/scenario.h"

namespace {

// A terminal that lets the test look at every image the program shows.
class WatchedTerminal : public FakeTerminal {
 public:
  using FakeTerminal::FakeTerminal;
  // Called after the base class has taken over the image, so a handler reads the new screen
  // through the terminal itself. An empty function is skipped.
  std::function<void()> onShow;
  void Show(const Cell* image, int cols, int row, int col, int size, int cellHeight) override {
    FakeTerminal::Show(image, cols, row, col, size, cellHeight);
    if (onShow) onShow();
  }
};

// The member order matters: the terminal is built on the scenario's clock, and the App is given
// both, so it comes last and is destroyed first. Run builds its own App so that the program draws
// on the watched terminal.
struct WatchedRun {
  Scenario s;
  WatchedTerminal term{s.clock};
  std::unique_ptr<App> app;
  int Run() {
    app = std::make_unique<App>(Platform{term, s.clock, s.serial, s.printer, s.process, s.files,
                                         [] { return 0.0; },
                                         [](const std::string&) { return std::string(); }});
    // ScriptDone ends a session whose script has run out, so it is an ordinary way out here and
    // gives -1.
    try {
      return RunProgram(*app, ParseCommandLine("/N"));
    } catch (const ScriptDone&) {
      return -1;
    }
  }
};

TEST(PleaseWaitWindows, PlaceColoursAndTheTimerWhileTheyAreUp) {
  const struct {
    const char* what;
    std::string key;  // the command that brings the message
    std::string text;
    int row, col, width;
    int frameColor, textColor;
    bool timerOn;  // the once-a-second event while the message is up
  } cases[] = {
      {"sort", "s", " Please Wait While I Sort The Entries", 10, 20, 38, 12, 31, false},
      {"save after an edit", "e\r\r\r", " Please Wait While I Update The Entries.", 8, 20, 41, 7, 15, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WatchedRun r;
    r.s.Directory({Entry("Zed", "1"), Entry("Ann", "2")});
    int seen = 0;
    r.term.onShow = [&] {
      // The handler runs for every image, and those without the text at its exact place are passed
      // over.
      if (r.term.Text(c.row, c.col, static_cast<int>(c.text.size())) != c.text) return;
      ++seen;
      const FakeTerminal& t = r.term;
      EXPECT_EQ(t.Attr(c.row, c.col + 1), MakeAttr(c.textColor, 0));
      // In code page 437, 201 is the double-line corner and 186 the double vertical line.
      EXPECT_EQ(t.Char(c.row - 1, c.col - 1), 201);  // the frame just outside the view
      EXPECT_EQ(t.Attr(c.row - 1, c.col - 1), MakeAttr(c.frameColor, 0));
      EXPECT_EQ(t.Char(c.row, c.col + c.width), 186);
      EXPECT_EQ(r.app->TimerEnabled(), c.timerOn);
    };
    r.term.Type(std::string(1, r.s.TitleLetter()));
    for (char k : c.key) r.term.Type(std::string(1, k));
    r.term.Then([&] {
      EXPECT_TRUE(r.app->TimerEnabled());
      EXPECT_FALSE(r.term.Contains("Please Wait"));
    });
    r.Run();
    EXPECT_TRUE(r.term.ScriptEmpty());
    // Without this count the test would pass even if the message never appeared, as the checks
    // above would not run.
    EXPECT_GE(seen, 1);
  }
}

}  // namespace
