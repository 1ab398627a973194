/*
 * Runs the hangman game in a popup window and keeps its counting rules in free functions that
 * never touch the screen. Run loops over puzzles: the gallows are drawn, NewPuzzle picks a record
 * and sets up the HangmanPuzzle, Play feeds keys to Guess and prints what its result calls for,
 * and EndWait holds the finished picture until Enter or Escape. These steps share the puzzle state
 * and the phrase's column offset, so NewPuzzle must come before Play.
 */
#include "accessories/hangman.h"

#include <cmath>
#include <iterator>

#include "accessories/hangman_phrases.h"
#include "platform/cp437_literal.h"
#include "runtime/popup_screen.h"
#include "screen/text.h"

namespace {

// Figure parts, one per wrong guess: three characters for column 25 and a digit one greater
// than the window row they go on.
constexpr std::string_view kFigureParts[] = {
    " O 6"_cp437,  // head
    " │ 7"_cp437,  // body
    "┌┤ 7"_cp437,  // one arm
    "┌┼┐7"_cp437,  // both arms
    "┌┘ 8"_cp437,  // one leg
    "┌┴┐8"_cp437,  // both legs
};


// The table's shape is fixed: 100 records, topics in turn, short phrases of capitals, spaces
// and apostrophes (the screen and the letter counts rely on it).
constexpr bool PhraseTableIsSound() {
  if (std::size(hangman::kPhrases) != 100) return false;
  for (size_t k = 0; k < std::size(hangman::kPhrases); ++k) {
    const hangman::Phrase& p = hangman::kPhrases[k];
    if (p.topic != static_cast<int>(k % 5) + 1) return false;
    size_t n = 0;
    for (; p.text[n] != '\0'; ++n) {
      const char c = p.text[n];
      if (!(c >= 'A' && c <= 'Z') && c != ' ' && c != '\'') return false;
      if (c == '\'' && p.topic == 1) return false;  // people's names: letters and spaces
    }
    if (n == 0 || n > 25) return false;
  }
  return true;
}
static_assert(PhraseTableIsSound());
// NewPuzzle indexes kTopics with topic - 1, and the check above holds topics to 1-5.
static_assert(std::size(hangman::kTopics) == 5);

// StartPuzzle's count and NewPuzzle's display both use this test and must agree: Guess takes
// nothing but A-Z, so a character counted yet not guessable would make the puzzle impossible to
// win.
bool IsShownAtOnce(char c) { return c == ' ' || c == '\''; }

class HangmanScreen {
 public:
  explicit HangmanScreen(PopupScreen& app) : app_(app) {}
  void Run();

 private:
  enum class Next { Continue, Leave };

  void Print(int row, int col, Color fg, Color bg, std::string_view text);
  void DrawGallows();
  void NewPuzzle();
  Next Play();
  Next EndWait();
  Key ReadKey();
  void ShowPhrase();
  int PhraseColumn(size_t i) const { return offset_ + static_cast<int>(i) + 3; }

  PopupScreen& app_;
  HangmanPuzzle puzzle_;
  int offset_ = 0;
};

void HangmanScreen::Print(int row, int col, Color fg, Color bg, std::string_view text) {
  app_.win.WinSetColor(kPopupWindow, fg, bg);
  app_.win.WinPrintAt(kPopupWindow, row, col, text);
}

void HangmanScreen::Run() {
  app_.popups.Open({.column = 24, .row = 2, .width = 56, .height = 23, .textColor = kYellow});
  app_.win.WinSetFrame(kPopupWindow, 2, kYellow, kBlack);
  Print(1, 1, kBrightWhite, kBlue, "                         HANGMAN                        ");
  Print(2, 1, kYellow, kBlack, Repeat("─"_cp437, 56));
  for (;;) {
    DrawGallows();
    NewPuzzle();
    if (Play() == Next::Leave || EndWait() == Next::Leave) break;
  }
  app_.popups.CloseAll();
}

void HangmanScreen::DrawGallows() {
  Print(4, 26, kYellow, kBlack, BoxRow("╒═╗"_cp437, {5}));
  // Rows 5-8 are rewritten whole, which also takes the figure off.
  for (int r = 5; r <= 8; ++r) Print(r, 1, kYellow, kBlack, std::string(31, ' ') + std::string("║"_cp437));
  Print(9, 1, kYellow, kBlack, std::string(20, ' ') + BoxRow("╔═╩╗"_cp437, {10, 6}));
  Print(10, 1, kYellow, kBlack, std::string(20, ' ') + BoxRow("╚═╝"_cp437, {17}));
  Print(13, 1, kYellow, kBlack, Repeat("─"_cp437, 56));
  Print(15, 1, kYellow, kBlack, Repeat("─"_cp437, 56));
}

void HangmanScreen::NewPuzzle() {
  for (int r = 16; r <= 23; ++r) Print(r, 2, kYellow, kBlack, std::string(55, ' '));
  // The letters' row: a cell for each of A-Z between rules.
  const std::string rule(1, "─"_cp437[0]);
  // Twenty-six letter cells need 27 bars; with one more character at each end the row is 1 + 54 +
  // 1 = 56 columns, the window's width.
  Print(20, 1, kYellow, kBlack, rule + Repeat("┬─"_cp437, 27) + rule);
  Print(21, 1, kYellow, kBlack, " " + Repeat("│ "_cp437, 27) + " ");
  Print(22, 1, kYellow, kBlack, rule + Repeat("┴─"_cp437, 27) + rule);
  Print(23, 3, kLightCyan, kBlack, "Escape");
  Print(23, 9, kBrightWhite, kBlack, " - Exit      ");
  Print(23, 22, kLightCyan, kBlack, "Enter");
  Print(23, 27, kBrightWhite, kBlack, " - Solve And Go To Next Puzzle");

  // With no generator set the fraction is 0, which gives record 1 every time.
  const int n = PickPuzzle(app_.random ? app_.random() : 0.0);
  const hangman::Phrase& record = hangman::kPhrases[n - 1];
  const std::string name = hangman::kTopics[record.topic - 1];
  const int topicOffset = (55 - static_cast<int>(name.size() + 7)) / 2;
  Print(14, 3, kBrightWhite, kBlack, std::string(32, ' '));
  Print(14, topicOffset + 3, kLightCyan, kBlack, "TOPIC: ");
  Print(14, topicOffset + 10, kBrightWhite, kBlack, name + std::string(8, ' '));

  StartPuzzle(puzzle_, record.text);
  // Centres the phrase: 11 characters give an offset of 22, so the first one stands in column 25.
  offset_ = (55 - static_cast<int>(puzzle_.phrase.size())) / 2;
  for (size_t i = 0; i < puzzle_.phrase.size(); ++i) {
    const char c = puzzle_.phrase[i];
    if (c != ' ') Print(18, PhraseColumn(i), kBrightWhite, kBlack, "-");
    if (IsShownAtOnce(c)) Print(17, PhraseColumn(i), kLightCyan, kBlack, std::string(1, c));
  }
  app_.Redraw();
}

void HangmanScreen::ShowPhrase() { Print(17, offset_ + 3, kLightCyan, kBlack, puzzle_.phrase); }

// The next key that is neither help nor an extended key (those are served here).
Key HangmanScreen::ReadKey() {
  return app_.ReadModalKey(
      {.helpTopic = help::kHangman,
       .drag = DragLimits{.leftmost = 2, .rightmost = 24, .topmost = 2, .bottom = 2}});
}

HangmanScreen::Next HangmanScreen::Play() {
  for (;;) {
    const char c = ReadKey().Upper();
    // Enter shows the answer without touching the counts; EndWait then waits for a second Enter
    // before the next puzzle.
    if (c == keys::Enter.Character()) {
      ShowPhrase();
      return Next::Continue;
    }
    if (c == keys::Esc.Character()) return Next::Leave;

    const GuessResult result = Guess(puzzle_, c);
    // Repeated letters and other keys cost nothing. Past this point c is a fresh capital A-Z,
    // which the column sum below relies on.
    if (result == GuessResult::Ignored) continue;
    const std::string letter(1, c);
    // Letter cells lie on odd columns, between the bars: 'A' (65) goes to 3 and 'Z' (90) to 53.
    Print(21, 2 * static_cast<unsigned char>(c) - 127, kLightCyan, kBlack, letter);
    for (size_t i = 0; i < puzzle_.phrase.size(); ++i)
      if (puzzle_.phrase[i] == c) Print(17, PhraseColumn(i), kLightCyan, kBlack, letter);
    if (result == GuessResult::Miss || result == GuessResult::Lost) {
      // Guess has already raised wrong, so it is 1 to 6 here and picks parts 0 to 5. The second
      // miss carries the digit 7 and goes on row 6, where the next two parts overwrite it.
      const std::string_view part = kFigureParts[puzzle_.wrong - 1];
      Print(part[3] - '0' - 1, 25, kBrightWhite, kBlack, part.substr(0, 3));
    }
    if (result == GuessResult::Lost) {
      Print(19, 19, kLightRed, kBlack, "Sorry, You Didn't Win!");
      ShowPhrase();
      return Next::Continue;
    }
    if (result == GuessResult::Won) {
      Print(19, 21, kLightRed, kBlack, "We've Got A Winner!");
      return Next::Continue;
    }
    app_.Redraw();
  }
}

HangmanScreen::Next HangmanScreen::EndWait() {
  app_.win.WinSetColor(kPopupWindow, kYellow, kBlack);
  // Play skips its own Redraw when a puzzle ends, so this call brings up the answer or closing
  // message.
  app_.Redraw();
  for (;;) {
    const Key k = ReadKey();
    if (k == keys::Enter) return Next::Continue;
    if (k == keys::Esc) return Next::Leave;
  }
}

}  // namespace

void StartPuzzle(HangmanPuzzle& puzzle, std::string_view phrase) {
  puzzle = HangmanPuzzle{};
  puzzle.phrase = phrase;
  for (char c : phrase)
    if (!IsShownAtOnce(c)) ++puzzle.toFind;
}

// A puzzle with nothing to find, such as a default-constructed one, counts as over, so Guess
// ignores letters until StartPuzzle has run.
bool PuzzleOver(const HangmanPuzzle& puzzle) {
  return puzzle.wrong >= kHangmanMaxWrong || puzzle.found >= puzzle.toFind;
}

GuessResult Guess(HangmanPuzzle& puzzle, char letter) {
  if (letter < 'A' || letter > 'Z' || PuzzleOver(puzzle)) return GuessResult::Ignored;
  bool& flag = puzzle.guessed[static_cast<size_t>(letter - 'A')];
  if (flag) return GuessResult::Ignored;
  flag = true;
  int hits = 0;
  for (char c : puzzle.phrase)
    if (c == letter) ++hits;
  // Places are counted, not distinct letters: in ANNA, N adds 2 and A adds 2, reaching a toFind of
  // 4.
  puzzle.found += hits;
  if (hits == 0) {
    ++puzzle.wrong;
    return puzzle.wrong >= kHangmanMaxWrong ? GuessResult::Lost : GuessResult::Miss;
  }
  return puzzle.found >= puzzle.toFind ? GuessResult::Won : GuessResult::Hit;
}

// Each hundredth of the range maps to one record: 0.256 gives 25.6, cut to 25, so record 26. The
// negated comparison also catches NaN, which a plain test for below zero would let through to the
// cast.
int PickPuzzle(double fraction) {
  // A generator that strays outside [0, 1) must still land on a record.
  if (!(fraction >= 0.0)) fraction = 0.0;
  // 1.0 itself would give record 101; the next double down still truncates to 99 and gives 100.
  if (fraction >= 1.0) fraction = std::nextafter(1.0, 0.0);
  return static_cast<int>(fraction * 100.0) + 1;
}

void Hangman(PopupScreen& app) { HangmanScreen(app).Run(); }
