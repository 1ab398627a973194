#include <gtest/gtest.h>

#include "platform/key.h"

TEST(Key, CharactersOrScanCodes) {
  EXPECT_TRUE(Key().IsNone());
  EXPECT_EQ(Key().Character(), '\0');
  EXPECT_EQ(Key().ScanCode(), 0);
  EXPECT_EQ(keys::Down.ScanCode(), 80);
  EXPECT_FALSE(keys::Down.IsChar());
  EXPECT_EQ(Key::Char('a').Character(), 'a');
  EXPECT_EQ(Key::Char('a').ScanCode(), 0);
  EXPECT_EQ(Key::Char('a').Upper(), 'A');
  EXPECT_EQ(Key::Char('{').Upper(), '{');
  EXPECT_EQ(Key::Char('\xE9').Upper(), '\xE9');
  // A character and an extended key of the same code are different keys.
  EXPECT_NE(Key::Char('P'), Key::Extended('P'));
  EXPECT_EQ(keys::Enter, Key::Char('\r'));
}
