/*
 * Checks how letters and typed characters become a dialled number, and how that number behaves
 * when full or empty.
 */
#include <gtest/gtest.h>

#include "modem/keypad.h"

namespace {

TEST(KeypadMapping, LettersBecomeTheirDigits) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  const std::string digits = "2223334445556667777888999";
  for (size_t i = 0; i < letters.size(); ++i)
    EXPECT_EQ(KeypadLetterDigit(letters[i]), digits[i]) << letters[i];
  for (char c : {'Z', 'a', '1', '-', ' ', '\0'}) EXPECT_EQ(KeypadLetterDigit(c), '\0') << c;
}

TEST(KeypadNumber, AcceptsOnlyDialCharacters) {
  KeypadNumber n;
  for (char c : std::string("1-800-FLOWERS Z*#,(0)")) n.Press(c);
  // FLOWERS turns into 3569377, while hyphens, brackets, the space and Z are dropped without
  // stopping the input.
  EXPECT_EQ(n.text(), "18003569377*#,0");
}

TEST(KeypadNumber, StopsAt29AndBackspaceMakesRoom) {
  KeypadNumber n;
  int accepted = 0;
  for (int i = 0; i < 35; ++i) accepted += n.Press('5') ? 1 : 0;
  EXPECT_EQ(accepted, 29);
  EXPECT_EQ(n.text(), std::string(29, '5'));
  n.EraseLast();
  EXPECT_TRUE(n.Press('7'));
  // Erasing one of 29 characters frees a single place, which the first 7 has already taken.
  EXPECT_FALSE(n.Press('7'));
  EXPECT_EQ(n.text(), std::string(28, '5') + "7");
  n.Clear();
  EXPECT_EQ(n.text(), "");
  EXPECT_TRUE(n.Press('#'));
  n.EraseLast();
  n.EraseLast();  // on an empty number: nothing happens
  EXPECT_EQ(n.text(), "");
}

}  // namespace
