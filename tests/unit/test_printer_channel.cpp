/*
 * PrinterChannel is driven against real files, FIFOs, devices and commands, with a new temporary
 * directory for each test. Write takes text with bare carriage returns and opens the target when a
 * job starts; Finish ends the job and leaves the channel ready for another. Trouble may show in
 * either call, so tests that do not care which one fails combine both results.
 */
#include "platform/printer_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

class PrinterChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it must be writable and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/dlv_printer_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::string MakeFifo(const std::string& name) {
    const std::string p = Path(name);
    EXPECT_EQ(mkfifo(p.c_str(), 0600), 0);
    return p;
  }

  fs::path dir_;
};

double SecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

TEST_F(PrinterChannelTest, FileGetsCrLfLineEndsAppendedAndIsOpenedOnlyOnFirstWrite) {
  const std::string out = Path("lpt1.txt");
  {
    std::ofstream(out, std::ios::binary) << "old\r\n";
  }
  PrinterChannel ch(out);
  ASSERT_TRUE(ch.Write("a\rb"));
  ASSERT_TRUE(ch.Write("\f\r\r"));
  ASSERT_TRUE(ch.Finish());
  EXPECT_EQ(ReadFileBytes(out), "old\r\na\r\nb\f\r\n\r\n");

  const std::string fresh = Path("fresh.txt");
  PrinterChannel idle(fresh);
  EXPECT_TRUE(idle.Finish());
  EXPECT_FALSE(fs::exists(fresh)) << "nothing written, nothing created";
  ASSERT_TRUE(idle.Write("x"));
  ASSERT_TRUE(idle.Finish());
  EXPECT_EQ(ReadFileBytes(fresh), "x");
}

TEST_F(PrinterChannelTest, UnwritableTargetsAreNotReady) {
  // A plain open of a FIFO for writing blocks until a reader comes, so this target would hang a
  // channel that opened it that way.
  const std::string fifo = MakeFifo("noreader");
  const struct {
    const char* what;
    std::string target;
  } cases[] = {
      {"full device", "/dev/full"},
      {"missing directory", Path("no/such/dir/file")},
      {"a directory", dir_.string()},
      {"missing device is not created", "/dev/dlv-no-such-printer"},
      {"FIFO nobody reads", fifo},
      {"missing command", "|dlv-no-such-command-xyz"},
      {"empty command", "|   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    PrinterChannel ch(c.target, 5000);
    bool ok = ch.Write("line\r");
    // Finish stands first so that the && cannot skip it when Write has already failed.
    ok = ch.Finish() && ok;
    EXPECT_FALSE(ok);
    EXPECT_LT(SecondsSince(start), 1.0) << "fails at once, without waiting for the stall limit";
  }
  EXPECT_FALSE(fs::exists("/dev/dlv-no-such-printer"));
}

TEST_F(PrinterChannelTest, FifoThatGainsAReaderWorksOnTheNextTry) {
  const std::string fifo = MakeFifo("lp");
  PrinterChannel ch(fifo);
  // The refused text is dropped, not queued: the reader below gets only the second line.
  EXPECT_FALSE(ch.Write("first\r"));

  // Non-blocking, so the open returns although no writer is there yet. The reader stays open past
  // Finish, which keeps the bytes in the pipe until they are read.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(ch.Write("second\r"));
  ASSERT_TRUE(ch.Finish());
  char buf[64] = {};
  const ssize_t n = read(reader, buf, sizeof buf);
  close(reader);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "second\r\n");
}

TEST_F(PrinterChannelTest, ReaderThatStopsReadingFailsAfterTheStallLimit) {
  const std::string fifo = MakeFifo("stuck");
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PrinterChannel ch(fifo, 300);
  const auto start = std::chrono::steady_clock::now();
  // More than any pipe holds; the reader never drains it.
  EXPECT_FALSE(ch.Write(std::string(4 << 20, 'x')));
  const double took = SecondsSince(start);
  // The stall limit is 300 ms; 0.25 leaves slack for timing and 3.0 for a loaded machine.
  EXPECT_GE(took, 0.25);
  EXPECT_LT(took, 3.0);
  close(reader);
}

TEST_F(PrinterChannelTest, ReaderThatGoesAwayIsAFailureNotASignal) {
  const std::string fifo = MakeFifo("gone");
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PrinterChannel ch(fifo);
  ASSERT_TRUE(ch.Write("hello\r"));
  close(reader);
  EXPECT_FALSE(ch.Write("again\r"));  // EPIPE; SIGPIPE would have ended the test binary
  EXPECT_TRUE(ch.Finish());           // the failed write already ended the job
}

TEST_F(PrinterChannelTest, CommandReceivesTheJobOnItsStandardInput) {
  const std::string target = "|tee " + Path("copy.txt");
  PrinterChannel ch(target);
  ASSERT_TRUE(ch.Write("one\rtwo\r"));
  // Finish has to wait until tee has ended, because the next line reads the copy at once. tee
  // empties its file at each start, so the second job leaves only its own line.
  ASSERT_TRUE(ch.Finish());
  EXPECT_EQ(ReadFileBytes(Path("copy.txt")), "one\r\ntwo\r\n");

  // A second job starts the command again.
  ASSERT_TRUE(ch.Write("three\r"));
  ASSERT_TRUE(ch.Finish());
  EXPECT_EQ(ReadFileBytes(Path("copy.txt")), "three\r\n");
}

TEST_F(PrinterChannelTest, CommandThatFailsIsNotReady) {
  const struct {
    const char* what;
    const char* target;
    size_t bytes;
  } cases[] = {
      {"exits 1", "|false", 10},
      {"exits early while we write", "|head -c 1", 1 << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrinterChannel ch(c.target);
    // head exits with success after one byte, so that failure has to come from the rest of the
    // 1,048,576 bytes finding no reader. For false, the exit status of 1 must count even if its 10
    // bytes went into the pipe.
    bool ok = ch.Write(std::string(c.bytes, 'x'));
    ok = ch.Finish() && ok;
    EXPECT_FALSE(ok);
  }
}

TEST_F(PrinterChannelTest, CommandThatNeverEndsIsStoppedAtFinish) {
  PrinterChannel ch("|sleep 30", 2000, 200);
  // sleep reads nothing, but so short a line fits in the pipe. The write therefore succeeds, and
  // the failure belongs to Finish, which must not wait out the 30 seconds.
  ASSERT_TRUE(ch.Write("x\r"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ch.Finish());
  EXPECT_LT(SecondsSince(start), 3.0);
}

TEST_F(PrinterChannelTest, DefaultTargetIsLpWhenInstalledElseTheParallelDevice) {
  const std::string bin = Path("bin"), other = Path("other");
  fs::create_directories(bin);
  fs::create_directories(other);
  const std::string lp = bin + "/lp";
  std::ofstream(lp) << "#!/bin/sh\n";
  const std::string plain = other + "/lp";
  std::ofstream(plain) << "not executable\n";
  fs::permissions(lp, fs::perms::owner_all);
  fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
  // A directory normally has execute bits too, so testing the permission alone would take this one
  // for the program.
  fs::create_directories(Path("dironly/lp"));

  const struct {
    std::string path;
    const char* expected;
  } cases[] = {
      {bin, "|lp"},
      {other + ":" + bin, "|lp"},
      {other, "/dev/lp0"},
      {Path("dironly"), "/dev/lp0"},
      {"", "/dev/lp0"},
  };
  // With other before bin, the first lp is passed over for lack of execute permission and the
  // search goes on to bin, giving |lp. A null or blank setting falls back to the same search,
  // while a filled one wins over it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PrinterChannel::DefaultTarget(c.path), c.expected);
    EXPECT_EQ(PrinterChannel::ChooseTarget(nullptr, c.path.c_str()), c.expected);
    EXPECT_EQ(PrinterChannel::ChooseTarget("  ", c.path.c_str()), c.expected);
    EXPECT_EQ(PrinterChannel::ChooseTarget("/tmp/p.txt", c.path.c_str()), "/tmp/p.txt");
  }
}

}  // namespace
