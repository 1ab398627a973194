// The hangman game's counting rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "accessories/hangman.h"

namespace {

// One guess with the state expected after it; found and wrong are running totals, not increments.
struct Step {
  char letter;
  GuessResult result;
  int found, wrong;
};

struct GameCase {
  const char* name;
  const char* phrase;
  int toFind;
  std::vector<Step> steps;
};

}  // namespace

TEST(Hangman, CountingRules) {
  using R = GuessResult;
  // Each occurrence of a letter counts: in "A TALE OF TWO CITIES" T adds 3 and A adds 2, giving 5
  // of 16. Once a game is won or lost further guesses are ignored, even the O that DUMBO still
  // lacks.
  const GameCase cases[] = {
      {"spaces and apostrophes are not letters to find", "UNCLE TOM'S CABIN", 14, {}},
      {"a letter found three times counts three",
       "A TALE OF TWO CITIES",
       16,
       {{'T', R::Hit, 3, 0}, {'A', R::Hit, 5, 0}, {'Q', R::Miss, 5, 1}}},
      {"a second guess of a hit or a miss changes nothing",
       "ROOTS",
       5,
       {{'O', R::Hit, 2, 0}, {'O', R::Ignored, 2, 0}, {'Z', R::Miss, 2, 1}, {'Z', R::Ignored, 2, 1}}},
      {"digits, punctuation, control keys and lower case are not guesses",
       "DUMBO",
       5,
       {{'1', R::Ignored, 0, 0}, {'\'', R::Ignored, 0, 0}, {' ', R::Ignored, 0, 0},
        {'\b', R::Ignored, 0, 0}, {'d', R::Ignored, 0, 0}, {'[', R::Ignored, 0, 0},
        {'@', R::Ignored, 0, 0}}},
      {"finding the last letter wins",
       "EAT ONE'S HAT",
       10,
       {{'E', R::Hit, 2, 0}, {'A', R::Hit, 4, 0}, {'T', R::Hit, 6, 0}, {'X', R::Miss, 6, 1},
        {'O', R::Hit, 7, 1}, {'N', R::Hit, 8, 1}, {'S', R::Hit, 9, 1}, {'H', R::Won, 10, 1},
        {'Q', R::Ignored, 10, 1}}},
      {"the sixth wrong guess loses with one letter still missing",
       "DUMBO",
       5,
       {{'D', R::Hit, 1, 0}, {'U', R::Hit, 2, 0}, {'M', R::Hit, 3, 0}, {'B', R::Hit, 4, 0},
        {'A', R::Miss, 4, 1}, {'C', R::Miss, 4, 2}, {'E', R::Miss, 4, 3}, {'F', R::Miss, 4, 4},
        {'G', R::Miss, 4, 5}, {'H', R::Lost, 4, 6}, {'O', R::Ignored, 4, 6}}},
  };
  for (const GameCase& c : cases) {
    SCOPED_TRACE(c.name);
    HangmanPuzzle p;
    // Leftovers from an earlier game, set so that the zeros checked below can only come from
    // StartPuzzle.
    p.wrong = 4;  // a new puzzle starts afresh
    p.guessed[3] = true;
    StartPuzzle(p, c.phrase);
    EXPECT_EQ(p.toFind, c.toFind);
    EXPECT_EQ(p.found, 0);
    EXPECT_EQ(p.wrong, 0);
    EXPECT_FALSE(p.guessed[3]);
    // The steps share one puzzle, so their order matters: a repeated letter is ignored only
    // because it was guessed before.
    for (const Step& s : c.steps) {
      EXPECT_EQ(Guess(p, s.letter), s.result) << "letter " << s.letter;
      EXPECT_EQ(p.found, s.found) << "letter " << s.letter;
      EXPECT_EQ(p.wrong, s.wrong) << "letter " << s.letter;
    }
  }
}

TEST(Hangman, PickPuzzleCoversEveryRecordAndNoMore) {
  // Within 0 to 1 the record is the whole part of fraction * 100, plus 1: 0.0099 gives 0 + 1 and
  // 0.5 gives 50 + 1. Values of 1 or more stop at 100 and negative ones at 1. NaN fails every
  // ordered comparison, so a plain clamp may let it through; it must give 1.
  const struct {
    double fraction;
    int record;
  } cases[] = {{0.0, 1},
               {0.0099, 1},
               {0.01, 2},
               {0.5, 51},
               {0.99, 100},
               {std::nextafter(1.0, 0.0), 100},
               {1.0, 100},
               {7.5, 100},
               {-0.25, 1},
               {std::numeric_limits<double>::quiet_NaN(), 1}};
  for (const auto& c : cases) EXPECT_EQ(PickPuzzle(c.fraction), c.record) << c.fraction;
}
