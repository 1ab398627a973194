/*
 * Checks the printed phone directory byte by byte, from the layout of one line to whole listings
 * and the prompts shown when a printer fails. The expected paper is put together from Paper,
 * Listing and the fixed texts, then compared with what a fake printer collected or what a real
 * PrinterChannel wrote to a file, device or FIFO. The sessions run with /N, so no modem takes
 * part. Their keys and checks are queued first and played by Run, after which the output is
 * compared.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "directory/print_directory.h"
#include "platform/printer_channel.h"
#include "screen/text.h"
#include "screen/windows.h"
#include "support/scenario.h"

namespace {

// A form feed starts the heading, so each heading begins a new page. The closing text is a form
// feed too, which pushes out the last page.
const std::string kHeading = "\f         Name           Phone Number                      Notes\r\n" +
                             std::string(78, '-') + "\r\n";
const std::string kEnd = "\f\r\n";
const std::string kConfirm =
    "   Press 'Enter' To Print The Phone Directory, Or Press 'Escape' To Exit.  ";
const std::string kNotReady =
    " The Printer Is Not Ready! Press 'Escape' to Exit or 'Enter' to Try Again. ";

std::string Paper(const std::string& e) {  // an entry's line as it reaches the paper
  // The formatter ends a line with a bare carriage return, and on paper that becomes a carriage
  // return and line feed. The 79 characters thus become 80 bytes.
  std::string line = EntryPrintLine(e);
  line.pop_back();
  return line + "\r\n";
}

// The listing of `entries` with a heading before every block of 50.
std::string Listing(const std::vector<std::string>& entries) {
  std::string out = kHeading;
  for (size_t i = 0; i < entries.size(); ++i) {
    out += Paper(entries[i]);
    // The heading follows the 50th entry at once, whether or not more entries come. A list of
    // exactly 50 therefore ends with a second heading directly before the closing form feed.
    if ((i + 1) % 50 == 0) out += kHeading;
  }
  return out + kEnd;
}

// A line is 21 columns of name, a blank, 17 of number, a blank and 38 of notes, 78 in all, plus
// the carriage return. Leaders start one blank after the text, so a 20-letter name leaves room for
// the blank but no dash. Longer numbers are cut at 17, and leading blanks are kept.
TEST(PrintLine, LeadersAndColumns) {
  const struct {
    std::string name, number, notes, line;
  } cases[] = {
      {"Ann Smith", "555-0100", "plumber",
       "Ann Smith ----------- 555-0100 -------- plumber                               "},
      {"ABCDEFGHIJKLMNOPQRST", "1234567890123456", "",
       "ABCDEFGHIJKLMNOPQRST  1234567890123456  " + std::string(38, ' ')},
      {"ABCDEFGHIJKLMNOPQRSTU", "123456789012345678901234567890", "n",
       "ABCDEFGHIJKLMNOPQRSTU 12345678901234567 n" + std::string(37, ' ')},
      {"", "", "",
       " -------------------- " " ----------------" " " + std::string(38, ' ')},
      {"  Al", "12345678901234567 9", "  spaced  ",
       "  Al ---------------- 12345678901234567   spaced" + std::string(30, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = EntryPrintLine(Entry(c.name, c.number, c.notes));
    EXPECT_EQ(line, c.line + "\r");
    EXPECT_EQ(line.size(), 79u);
  }
}

TEST(PrintDirectory, ThreeFiftyAndHundredTwentyEntriesToAFileByteForByte) {
  // The sizes cover a short page, a page that is exactly full and several pages, giving 1, 2 and 3
  // headings.
  for (int n : {3, 50, 120}) {
    SCOPED_TRACE(n);
    Scenario s;
    const std::vector<std::string> entries = NumberedEntries(n);
    s.Directory(entries);
    PrinterChannel channel(s.dir.path() + "/lpt1.prn");
    s.MakeAppWithPrinter(channel);
    s.PassTitle().Type("p").Then([&] {
      EXPECT_EQ(s.term.Text(8, 3, 75), kConfirm) << s.term.Dump();
      EXPECT_EQ(s.term.Attr(7, 2), MakeAttr(12, 0));
    });
    s.term.Press(keys::Enter).Then([&] { EXPECT_FALSE(s.term.Contains("Press 'Enter'")); });
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty());
    const std::string paper = ReadFileBytes("lpt1.prn");
    EXPECT_EQ(paper, Listing(entries));
    // Spot checks that do not lean on the line formatter.
    EXPECT_EQ(paper.substr(kHeading.size(), 22), "Name 1 -------------- ");
    size_t headings = 0;
    for (size_t at = paper.find(kHeading); at != std::string::npos; at = paper.find(kHeading, at + 1))
      ++headings;
    EXPECT_EQ(headings, static_cast<size_t>(n / 50 + 1));
    // For 120 entries this is three headings, 120 * 80 = 9600 bytes of entries and the 3 closing
    // bytes.
    EXPECT_EQ(paper.size(), kHeading.size() * headings + 80u * n + kEnd.size());
  }
}

TEST(PrintDirectory, EscAtTheConfirmationPrintsNothing) {
  Scenario s;
  s.Directory(NumberedEntries(3));
  // The x shows that other keys are ignored at the confirmation; the printer must not receive even
  // an empty write.
  s.PassTitle().Type("P").Type("x").Press(keys::Esc).Then([&] { EXPECT_TRUE(s.app->win.Hidden(1)); });
  s.Run("/N");
  EXPECT_EQ(s.printer.writes, 0);
  EXPECT_EQ(s.printer.output, "");
}

TEST(PrintDirectory, FailedLineIsSkippedAfterEnterAndEscAbandons) {
  const std::vector<std::string> e = NumberedEntries(60);
  // Entry numbers count from 1 and both ends are included, so part(1, 6) is the first six entries.
  auto part = [&](int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += Paper(e[static_cast<size_t>(i - 1)]);
    return s;
  };
  // Enter goes on with the next piece and does not repeat the failed one, so a failure at write 7
  // leaves entry 7 out of the paper. With the first heading lost, the next one still comes only
  // after entry 50.
  const struct {
    const char* what;
    int failAt;  // 0-based write that fails: 0 the first heading, 1-50 entries 1-50, 51 the
                 // second heading, 52-61 entries 51-60, 62 the closing form feed
    const char* answer;
    std::string paper;
  } cases[] = {
      {"first heading", 0, "\r", part(1, 50) + kHeading + part(51, 60) + kEnd},
      {"an entry", 7, "\r", kHeading + part(1, 6) + part(8, 50) + kHeading + part(51, 60) + kEnd},
      // The counter was not reset, so the heading comes again after the next entry.
      {"second heading", 51, "\r", kHeading + part(1, 51) + kHeading + part(52, 60) + kEnd},
      {"closing form feed", 62, "\r", kHeading + part(1, 50) + kHeading + part(51, 60)},
      {"Esc abandons", 7, "\x1b", kHeading + part(1, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    s.Directory(e);
    s.printer.failWriteAt = c.failAt;
    s.PassTitle().Type("p").Press(keys::Enter).Then([&] {
      EXPECT_EQ(s.term.Text(8, 3, 75), kNotReady) << s.term.Dump();
      EXPECT_EQ(s.term.Attr(8, 4), MakeAttr(12, 0));
    });
    // The x must leave the prompt standing; the answer then either skips the failed write or
    // abandons the job, and in both cases the window is gone at the end.
    s.term.Type("x").Type(c.answer).Then([&] { EXPECT_TRUE(s.app->win.Hidden(1)); });
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty());
    EXPECT_EQ(s.printer.output, c.paper);
    // The job is finished even when it was abandoned.
    EXPECT_GE(s.printer.finishes, 1);
  }
}

TEST(PrintDirectory, PrinterSwitchedOnAtThePromptPrintsFromEntryOne) {
  Scenario s;
  const std::vector<std::string> e = NumberedEntries(3);
  s.Directory(e);
  WriteFileBytes("README.DOC", "help\n");
  s.printer.failing = true;
  // The failed write is the first heading, so it is missing from the paper and printing resumes
  // with entry 1. F1 at the prompt starts the help process and comes back to the same prompt.
  s.PassTitle().Type("p").Press(keys::Enter).Ext(keys::kF1).Then([&] {
    EXPECT_TRUE(s.term.Contains(kNotReady));
    s.printer.failing = false;
  });
  s.term.Press(keys::Enter);
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
  EXPECT_EQ(s.printer.output, Paper(e[0]) + Paper(e[1]) + Paper(e[2]) + kEnd);
  ASSERT_EQ(s.process.runs.size(), 1u);
  EXPECT_EQ(s.process.runs[0][1], "+/P - Prin");
}

TEST(PrintDirectory, RealTargetsThatFail) {
  // A full device: every line fails, Enter tries the next one, Esc gives up.
  {
    Scenario s;
    s.Directory(NumberedEntries(2));
    // On Linux, writing to /dev/full fails with "no space left". The first prompt is for the
    // heading and the second, after Enter, for entry 1.
    PrinterChannel channel("/dev/full");
    s.MakeAppWithPrinter(channel);
    s.PassTitle().Type("p").Press(keys::Enter).Then([&] { EXPECT_TRUE(s.term.Contains(kNotReady)); });
    s.term.Press(keys::Enter).Then([&] { EXPECT_TRUE(s.term.Contains(kNotReady)); });
    s.term.Press(keys::Esc).Then([&] {
      EXPECT_FALSE(s.term.Contains(kNotReady));
      EXPECT_TRUE(s.app->win.Hidden(1));
    });
    s.Run("/N");
    EXPECT_TRUE(s.term.ScriptEmpty());
  }
  // A FIFO nobody reads is not ready; once a reader is there, Enter goes on after the heading.
  {
    Scenario s;
    const std::vector<std::string> e = NumberedEntries(2);
    s.Directory(e);
    const std::string fifo = s.dir.path() + "/lp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    PrinterChannel channel(fifo);
    s.MakeAppWithPrinter(channel);
    int reader = -1;
    s.PassTitle().Type("p").Press(keys::Enter).Then([&] {
      EXPECT_TRUE(s.term.Contains(kNotReady));
      // O_NONBLOCK lets this open return at once although no writer is connected. The reader has
      // to exist before Enter is played, and it stays open so that the printed bytes wait in the
      // pipe until they are read after Run.
      reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    });
    s.term.Press(keys::Enter).Then([&] { EXPECT_TRUE(s.app->win.Hidden(1)); });
    s.Run("/N");
    ASSERT_GE(reader, 0);
    std::string got(4096, '\0');
    const ssize_t n = read(reader, got.data(), got.size());
    close(reader);
    // An error or an empty pipe becomes an empty string, so the comparison below reports it. The
    // expected text is 2 * 80 + 3 = 163 bytes, well inside the buffer.
    got.resize(n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_EQ(got, Paper(e[0]) + Paper(e[1]) + kEnd);
  }
}

// A command target reports its failure only when the job ends.
class FinishFails : public FakePrinter {
 public:
  bool Finish() override {
    ++finishes;
    return false;
  }
};

TEST(PrintDirectory, JobThatFailsAtTheEndShowsThePrompt) {
  Scenario s;
  s.Directory(NumberedEntries(2));
  FinishFails printer;
  s.MakeAppWithPrinter(printer);
  s.PassTitle().Type("p").Press(keys::Enter).Then([&] { EXPECT_TRUE(s.term.Contains(kNotReady)); });
  s.term.Press(keys::Enter).Then([&] { EXPECT_TRUE(s.app->win.Hidden(1)); });
  s.Run("/N");
  EXPECT_TRUE(s.term.ScriptEmpty());
  // A count of 1 shows that Enter closes the prompt without finishing the job a second time.
  EXPECT_EQ(printer.finishes, 1);
}

}  // namespace
