/*
 * Runs the field editor WINPUT on scripted keys and checks the text it returns, the exit key, the
 * insert flag and what ends up in the window. A test fills the key queue first, then calls Edit,
 * which places the cursor and hands the queue to the editor. The script needs a key that ends the
 * field, since reading from an empty queue throws ScriptDone.
 */
#include <gtest/gtest.h>

#include <deque>

#include "screen/services.h"
#include "screen/winput.h"
#include "shell/app_state.h"
#include "support/fakes.h"

namespace {

class ScriptedKeys : public KeySource {
 public:
  std::deque<std::string> keys;
  bool insert = false;
  std::string ReadKey() override {
    if (keys.empty()) throw ScriptDone{};
    std::string k = keys.front();
    keys.pop_front();
    // The flag flips before the key is returned, so the editor already sees the new insert state
    // when it handles Ins.
    if (k == ExtendedKey(82)) insert = !insert;
    return k;
  }
  bool& InsertLock() override { return insert; }
  void Type(const std::string& s) {
    for (char c : s) keys.push_back(std::string(1, c));
  }
};

class WinputTest : public ::testing::Test {
 protected:
  // Declaration order matters: the terminal takes the clock and the window layer takes the
  // terminal's address.
  FakeClock clock;
  FakeTerminal term{clock};
  WindowLayer win{&term};
  ScriptedKeys keys;
  int w = 0;
  void SetUp() override {
    win.WinInit(50, 80);
    win.WinCreate(25, 80, 1, 1, 24, 79, w);
    win.WinSetViewSize(w, 1, 30);
    win.WinMove(w, 5, 5);
  }
  // The text is a by-value copy that the editor changes in place. An exit key still reading
  // "unchanged" shows that WINPUT never set one.
  std::string Edit(std::string text, int col, int maxLength, std::string* exit = nullptr,
                   const char* allowed = kTypeableChars) {
    win.WinLocate(w, 1, col);
    std::string exitKey = "unchanged";
    // The count constructor is needed here, because a plain "\0" literal would convert to an empty
    // string.
    WINPUT(win, keys, w, allowed, "\r\t\x1b", std::string(1, '\0'), maxLength, text, exitKey);
    if (exit) *exit = exitKey;
    return text;
  }
};

TEST_F(WinputTest, LimitsComeFromMaximumAndRoom) {
  keys.keys = {"\r"};
  // The window is 80 columns wide, so column 60 leaves 80 - 60 = 20 characters, less than the
  // maximum of 30.
  EXPECT_EQ(Edit(std::string(25, 'a'), 60, 30), std::string(20, 'a'));
  keys.keys = {ExtendedKey(79)};
  keys.Type("xyz\r");
  // A maximum of 0 does not stop typing.
  EXPECT_EQ(Edit("", 60, 0), "xyz");
  std::string exit;
  // The queue is empty by now, so this also proves that no key is read.
  EXPECT_EQ(Edit("abc", 80, 10, &exit), "abc");  // no room at the last column
  EXPECT_EQ(exit, "unchanged");
}

TEST_F(WinputTest, EditingKeys) {
  struct Case {
    const char* start;
    std::vector<std::string> keys;
    const char* result;
  } cases[] = {
      {"abc", {ExtendedKey(79), "d", "\r"}, "abcd"},
      {"abc", {"x", "\r"}, "xbc"},                                    // overwrite at 0
      {"abc", {ExtendedKey(82), "x", "\r"}, "xabc"},                 // Ins toggles insert
      {"abc", {"\x16", "x", "\r"}, "xabc"},                           // Ctrl-V too
      {"abc", {ExtendedKey(83), "\r"}, "bc"},                        // Del
      {"abc", {"\x07", "\r"}, "bc"},                                  // Ctrl-G
      {"abc", {ExtendedKey(79), "\b", "\r"}, "ab"},                  // Backspace
      {"abc", {"\b", "\r"}, "abc"},                                   // Backspace at 0
      {"abc", {ExtendedKey(79), ExtendedKey(83), "\r"}, "abc"},      // Del at the end
      {"abc", {"\x04", "\x04", "\x13", "Z", "\r"}, "aZc"},            // Ctrl-D / Ctrl-S
      {"abc", {ExtendedKey(79), ExtendedKey(75), ExtendedKey(71), "Q", "\r"}, "Qbc"},
      {"abc", {ExtendedKey(79), "\"", "\r"}, "abc"},                  // the double quote
      {"abcde", {"Z", "\r"}, "abcde"},                                // a full field refuses overwrite
  };
  for (const Case& c : cases) {
    keys.keys.assign(c.keys.begin(), c.keys.end());
    keys.insert = false;
    EXPECT_EQ(Edit(c.start, 1, 5), c.result) << c.start;
    EXPECT_FALSE(keys.insert) << "insert state restored";
  }
}

TEST_F(WinputTest, ExitKeyAndInsertStateRestored) {
  keys.insert = true;
  // The two Ins cancel out, leaving Ctrl-V as an odd toggle that must not outlast the call.
  keys.keys = {ExtendedKey(82), ExtendedKey(82), "\x16", "\x1b"};
  std::string exit;
  Edit("abc", 1, 10, &exit);
  EXPECT_EQ(exit, "\x1b");
  EXPECT_TRUE(keys.insert);
  // An extended key never ends the field when the exit codes are just character 0.
  keys.keys = {ExtendedKey(72), ExtendedKey(59), "\t"};
  Edit("abc", 1, 10, &exit);
  EXPECT_EQ(exit, "\t");
}

TEST_F(WinputTest, NarrowViewScrollsSideways) {
  win.WinSetViewSize(w, 1, 17);
  keys.keys = {ExtendedKey(79)};
  keys.Type("123456789012345678901234567890");
  keys.keys.push_back("\r");
  const std::string text = Edit("", 1, 30);
  EXPECT_EQ(text, "123456789012345678901234567890");
  int r = 0, c = 0;
  win.WinGetOrigin(w, r, c);
  // After 30 characters the cursor is at column 31, so a 17-column view ending there starts at 15.
  EXPECT_EQ(c, 31 - 17 + 1);
}

TEST_F(WinputTest, ControlCodesInTheTextShowAsBlanksAndStay) {
  win.WinLocate(w, 2, 1);
  win.WinPrint(w, "below");
  keys.keys = {ExtendedKey(79), "x", "\r"};
  // The literal is split because "\x0Cb" would be read as one longer hex escape.
  const std::string text = Edit(std::string("a\x0C" "b\tc\nd", 7), 1, 20);
  EXPECT_EQ(text, std::string("a\x0C" "b\tc\nd", 7) + "x");  // the text itself is not changed
  std::string shown;
  for (int c = 1; c <= 9; ++c) shown += static_cast<char>(win.BufferCell(w, 1, c).ch);
  EXPECT_EQ(shown, "a b c dx ");
  EXPECT_EQ(win.BufferCell(w, 2, 1).ch, 'b');  // no form feed cleared the window
  EXPECT_EQ(term.bellCount, 0);
}

}  // namespace
