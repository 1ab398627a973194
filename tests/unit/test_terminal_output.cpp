// When the real terminal sends what the program shows: held back while the program works through
// keys already typed, sent when it waits and when it has been busy too long.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/terminfo_terminal.h"
#include "support/pty_child.h"

namespace {

std::array<Cell, kTermRows * kTermCols> Frame(int row, const std::string& text) {
  std::array<Cell, kTermRows * kTermCols> image{};
  for (std::size_t i = 0; i < text.size(); ++i)
    image[static_cast<std::size_t>((row - 1) * kTermCols + 2) + i].ch =
        static_cast<std::uint8_t>(text[i]);
  return image;
}

[[noreturn]] void ShowingChild(int report) {
  setenv("TERM", "xterm-256color", 1);
  unsetenv("NO_COLOR");
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::string error;
  std::unique_ptr<Terminal> term = OpenTerminfoTerminal(error);
  if (!term) {
    Report(report, "error " + error);
    _exit(1);
  }
  auto show = [&](int row, const std::string& text) {
    const auto image = Frame(row, text);
    term->Show(image.data(), kTermCols, 0, 0, 0, 16);
  };
  // Each step ends waiting for the parent's go, which also sends what the step showed last.
  auto go = [&] {
    for (int i = 0; i < 50; ++i)
      if (term->ReadKey(100) == Key::Char('g')) return;
    _exit(4);
  };
  Report(report, "open");
  go();

  // Replaced before the program waits: never sent.
  show(5, "AAAA");
  show(5, "BBBB");
  Report(report, "shown");
  go();

  // Keys typed ahead: one frame for all of them.
  Report(report, "type");
  for (int keys = 0; keys < 50;) {
    if (term->ReadKey(5000).IsNone()) break;
    ++keys;
    show(10, "count " + std::to_string(100 + keys).substr(1));
  }
  Report(report, "typed");
  go();

  // Busy, reading no key: what is shown goes out on its own.
  show(15, "WORKING");
  usleep(600 * 1000);
  Report(report, "worked");
  go();

  term.reset();
  Report(report, "closed");
  _exit(0);
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(TerminalOutput, FramesGoOutWhenTheProgramWaitsOrWorksLong) {
  PtyChild child(ShowingChild);
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.Line(), "open");
  EXPECT_TRUE(child.WaitOutput("\x1b[?1049h")) << "the alternate screen";
  child.Send("g");

  // Every frame is drawn afresh, so a text arrives only with the frame it was shown in.
  ASSERT_EQ(child.Line(), "shown");
  EXPECT_TRUE(child.WaitOutput("BBBB"));
  EXPECT_EQ(child.TakeOutput().find("AAAA"), std::string::npos)
      << "a frame replaced before any wait was sent";
  child.Send("g");

  ASSERT_EQ(child.Line(), "type");
  child.Send(std::string(50, 'x'));
  ASSERT_EQ(child.Line(), "typed");
  EXPECT_TRUE(child.WaitOutput("count 50"));
  const std::string typed = child.TakeOutput();
  EXPECT_EQ(Count(typed, "count"), 1u) << "one frame for 50 keys typed ahead: " << typed;
  child.Send("g");

  // Sent some 560 ms before the report, by then long arrived.
  ASSERT_EQ(child.Line(), "worked");
  EXPECT_NE(child.TakeOutput().find("WORKING"), std::string::npos)
      << "a screen shown while the program works stays unsent";
  child.Send("g");

  ASSERT_EQ(child.Line(), "closed");
  EXPECT_TRUE(child.WaitOutput("\x1b[?1049l")) << "the alternate screen left";
  EXPECT_NE(child.TakeOutput().find("\x1b[?25h"), std::string::npos) << "the cursor shown again";
}
