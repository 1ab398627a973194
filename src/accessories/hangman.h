#pragma once
// The hangman word game: a random phrase from five topics, six wrong letters lose.
#include <array>
#include <string>
#include <string_view>

class PopupScreen;

void Hangman(PopupScreen& app);

// One puzzle's state and counting rules, apart from the screen.
struct HangmanPuzzle {
  std::string phrase;
  std::array<bool, 27> guessed{};  // A to Z
  int wrong = 0;
  int found = 0;
  int toFind = 0;  // the phrase's characters other than spaces and apostrophes
};

enum class GuessResult { Ignored, Hit, Miss, Won, Lost };

void StartPuzzle(HangmanPuzzle& puzzle, std::string_view phrase);
// A capital letter not guessed before counts; anything else, or a guess after the end, is
// ignored.
GuessResult Guess(HangmanPuzzle& puzzle, char letter);
bool PuzzleOver(const HangmanPuzzle& puzzle);

// The record number 1-100 for a random fraction in [0, 1).
int PickPuzzle(double fraction);

constexpr int kHangmanMaxWrong = 6;
