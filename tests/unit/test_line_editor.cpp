/*
 * Scripted key presses are fed to EditLine in row 1 of a real WindowLayer on a fake terminal, and
 * the tests check the returned text, the exit key, the bells or the window's cells. Edit sets the
 * cursor first, because its column decides how much room the field has. The key source also holds
 * the insert lock, so its state carries over from one call to the next within a test.
 */
#include <gtest/gtest.h>

#include <deque>

#include "screen/line_editor.h"
#include "support/fakes.h"

namespace {

class ScriptedKeys : public KeySource {
 public:
  std::deque<Key> keys;
  bool insert = false;
  Key ReadKey() override {
    // An empty script throws, so an edit that misses its exit key ends the test with an error
    // instead of looping for ever.
    if (keys.empty()) throw ScriptDone{};
    const Key k = keys.front();
    keys.pop_front();
    // Ins flips the lock here, before the editor sees the key. Ctrl-V gets no such help, so the
    // editor has to flip it itself through the reference from InsertLock.
    if (k == keys::Ins) insert = !insert;
    return k;
  }
  bool& InsertLock() override { return insert; }
  void Bell() override { ++bells; }
  int bells = 0;
  void Type(const std::string& s) {
    for (char c : s) keys.push_back(Key::Char(c));
  }
};

Key C(char c) { return Key::Char(c); }
Key X(int scanCode) { return Key::Extended(scanCode); }

class LineEditorTest : public ::testing::Test {
 protected:
  // Order counts: members are built as declared, and term needs clock while win needs term.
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
  std::string Edit(std::string text, int col, int maxLength, Key* exit = nullptr,
                   std::string_view allowed = kTypeableChars) {
    win.WinLocate(w, 1, col);
    const LineEditResult result = EditLine(
        win, keys, std::move(text),
        {.window = w, .allowed = allowed, .exitChars = "\r\t\x1b", .maxLength = maxLength});
    if (exit) *exit = result.exitKey;
    return result.text;
  }
};

TEST_F(LineEditorTest, LimitsComeFromMaximumAndRoom) {
  keys.keys = {keys::Enter};
  // Columns 60 to 80 give 21 cells and one stays free for the cursor after the text, so 20
  // characters fit. The smaller of 30 and 20 wins, and the 25 letters are cut although only Enter
  // is pressed.
  EXPECT_EQ(Edit(std::string(25, 'a'), 60, 30), std::string(20, 'a'));
  keys.keys = {keys::End};
  keys.Type("xyz\r");
  EXPECT_EQ(Edit("", 60, 0), "xyz");
  // Preset to Enter so that IsNone below proves the call stored an empty key. The script is used
  // up by now, so a single read would throw.
  Key exit = keys::Enter;
  EXPECT_EQ(Edit("abc", 80, 10, &exit), "abc");  // no room at the last column
  EXPECT_TRUE(exit.IsNone());
}

// Each row starts on the first character with insert off and a limit of 5. In the Ctrl-D row the
// cursor goes 0, 1, 2 and back to 1, where Z replaces b. The last row is refused because all five
// places are taken, though an overwrite would not lengthen the text.
TEST_F(LineEditorTest, EditingKeys) {
  struct Case {
    const char* start;
    std::vector<Key> keys;
    const char* result;
  } cases[] = {
      {"abc", {X(79), C('d'), C('\r')}, "abcd"},
      {"abc", {C('x'), C('\r')}, "xbc"},  // overwrite at 0
      {"abc", {X(82), C('x'), C('\r')}, "xabc"},  // Ins toggles insert
      {"abc", {C('\x16'), C('x'), C('\r')}, "xabc"},  // Ctrl-V too
      {"abc", {X(83), C('\r')}, "bc"},  // Del
      {"abc", {C('\x07'), C('\r')}, "bc"},  // Ctrl-G
      {"abc", {X(79), C('\b'), C('\r')}, "ab"},  // Backspace
      {"abc", {C('\b'), C('\r')}, "abc"},  // Backspace at 0
      {"abc", {X(79), X(83), C('\r')}, "abc"},  // Del at the end
      {"abc", {C('\x04'), C('\x04'), C('\x13'), C('Z'), C('\r')}, "aZc"},  // Ctrl-D / Ctrl-S
      {"abc", {X(79), X(75), X(71), C('Q'), C('\r')}, "Qbc"},
      {"abc", {X(79), C('"'), C('\r')}, "abc"},  // the double quote
      {"abcde", {C('Z'), C('\r')}, "abcde"},  // a full field refuses overwrite
  };
  for (const Case& c : cases) {
    keys.keys.assign(c.keys.begin(), c.keys.end());
    keys.insert = false;
    EXPECT_EQ(Edit(c.start, 1, 5), c.result) << c.start;
    EXPECT_FALSE(keys.insert) << "insert state restored";
  }
}

TEST_F(LineEditorTest, ExitKeyAndInsertStateRestored) {
  keys.insert = true;
  // Three flips take the lock from true to false, so a true afterwards comes from the editor
  // restoring it. An even number would pass without that.
  keys.keys = {keys::Ins, keys::Ins, C('\x16'), keys::Esc};
  Key exit;
  Edit("abc", 1, 10, &exit);
  EXPECT_EQ(exit, keys::Esc);
  EXPECT_TRUE(keys.insert);
  // An extended key never ends the field when no exit keys are given.
  keys.keys = {keys::Up, keys::F1, keys::Tab};
  Edit("abc", 1, 10, &exit);
  EXPECT_EQ(exit, keys::Tab);
}

TEST_F(LineEditorTest, NarrowViewScrollsSideways) {
  win.WinSetViewSize(w, 1, 17);
  keys.keys = {keys::End};
  keys.Type("123456789012345678901234567890");
  keys.keys.push_back(keys::Enter);
  const std::string text = Edit("", 1, 30);
  EXPECT_EQ(text, "123456789012345678901234567890");
  int r = 0, c = 0;
  win.WinGetOrigin(w, r, c);
  // After 30 characters the cursor stands in column 31, and a view of 17 columns has to start at
  // 15 to end there.
  EXPECT_EQ(c, 31 - 17 + 1);
}

TEST_F(LineEditorTest, ControlCodesInTheTextShowAsBlanksAndStay) {
  win.WinLocate(w, 2, 1);
  win.WinPrint(w, "below");
  keys.keys = {keys::End, C('x'), keys::Enter};
  const std::string text = Edit(std::string("a\x0C" "b\tc\nd", 7), 1, 20);
  EXPECT_EQ(text, std::string("a\x0C" "b\tc\nd", 7) + "x");  // the text itself is not changed
  std::string shown;
  for (int c = 1; c <= 9; ++c) shown += static_cast<char>(win.BufferCell(w, 1, c).ch);
  EXPECT_EQ(shown, "a b c dx ");
  EXPECT_EQ(win.BufferCell(w, 2, 1).ch, 'b');  // no form feed cleared the window
  EXPECT_EQ(term.bellCount, 0);
}

// Letters beyond ASCII go in as code page 437: their own byte, a transliteration, or the bell;
// the rest of a pasted text keeps its order.
TEST_F(LineEditorTest, TypedCharactersBeyondAsciiBecomeCodePage437) {
  auto u = [](char32_t c) { return Key::Unicode(c); };
  // The euro sign takes three of the ten places as EUR. Curly quotes turn into the plain double
  // quote, which the set refuses. The note's code page byte is 0x0D, the same as Enter, so passing
  // it on would end the field instead of ringing the bell.
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::string result;
    int bells;
  } cases[] = {
      {"own glyphs", {u(U'é'), u(U'ü'), u(U'ñ'), u(U'ß'), u(U'£'), u(U'½')}, "\x82\x81\xA4\xE1\x9C\xAB", 0},
      {"capitals and box lines", {u(U'É'), u(U'Ñ'), u(U'│')}, "\x90\xA5\xB3", 0},
      {"transliterated", {u(U'Ł'), u(U'ő'), u(U'’')}, "Lo'", 0},
      {"several bytes", {C('5'), u(U'€')}, "5EUR", 0},
      {"refused in a paste", {C('a'), u(U'И'), C('b'), u(U'中'), u(U'😀'), C('c')}, "abc", 3},
      {"a curly double quote is the refused double quote", {C('x'), u(U'“'), u(U'”')}, "x", 2},
      {"a glyph of the control range is no control code", {u(U'♪'), u(U'☺'), u(U'⌂')}, "", 3},
  };
  for (const Case& c : cases) {
    keys.keys.assign(c.keys.begin(), c.keys.end());
    keys.keys.push_back(keys::Enter);
    keys.bells = 0;
    keys.insert = true;
    EXPECT_EQ(Edit("", 1, 10, nullptr, kTypeableText), c.result) << c.what;
    EXPECT_EQ(keys.bells, c.bells) << c.what;
  }
  // A full field takes nothing, in silence as for any key; the field shows the glyph.
  keys.keys = {keys::End, u(U'é'), u(U'И'), keys::Enter};
  keys.bells = 0;
  EXPECT_EQ(Edit("abcde", 1, 5, nullptr, kTypeableText), "abcde");
  EXPECT_EQ(keys.bells, 1) << "only the character that has no form at all";
  keys.keys = {u(U'é'), keys::Enter};
  keys.bells = 0;
  EXPECT_EQ(Edit("", 1, 5, nullptr, kTypeableText), "\x82");
  EXPECT_EQ(win.BufferCell(w, 1, 1).ch, 0x82);
  // The ASCII set alone (no upper half) refuses the byte with the bell.
  keys.keys = {u(U'é'), keys::Enter};
  keys.bells = 0;
  EXPECT_EQ(Edit("", 1, 5, nullptr, kTypeableChars), "");
  EXPECT_EQ(keys.bells, 1);
}

}  // namespace
