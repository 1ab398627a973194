#include <gtest/gtest.h>

#include <algorithm>

#include "config/setup_menu.h"
#include "platform/key.h"

#include "screen/text.h"

namespace {

TEST(SetupRules, ColorCyclingSkipsThePartnerAndWraps) {
  const struct {
    int value, top, partner, next;
  } cases[] = {
      {6, 15, 7, 8},    // 7 is the background
      {15, 15, 0, 1},   // wraps to 0, which is the partner
      {7, 7, 0, 1},     // background wraps the same way
      {3, 7, 9, 4},     // a partner out of range never blocks
      {20, 15, 3, 0},   // a value from the file past the range wraps at once
      {-5, 15, -4, -3}, // below the range: counts up, skipping the partner
  };
  for (const auto& c : cases)
    EXPECT_EQ(CycleColor(Color{c.value}, Color{c.top}, Color{c.partner}), c.next)
        << c.value << " top " << c.top << " partner " << c.partner;
}

TEST(SetupRules, EachFunctionKeyCyclesItsField) {
  // From the defaults (lines 14 on 0, titles 15 on 1, normal 15 on 0, highlight 11 on 0).
  const struct {
    int key;
    Color AppConfig::*field;
    int firstPress;  // the value after one press
    int top;         // the highest value reached by pressing on
  } colorKeys[] = {
      {keys::kF2, &AppConfig::screenLinesColor, 15, 15},   {keys::kF3, &AppConfig::screenBackColor, 1, 7},
      {keys::kF4, &AppConfig::titleTextColor, 0, 15},      {keys::kF5, &AppConfig::titleBackColor, 2, 7},
      {keys::kF6, &AppConfig::highlightTextColor, 12, 15}, {keys::kF7, &AppConfig::highlightBackColor, 1, 7},
      {keys::kF8, &AppConfig::normalTextColor, 1, 15},     {keys::kF9, &AppConfig::normalBackColor, 1, 7},
  };
  for (const auto& k : colorKeys) {
    AppConfig c;
    const AppConfig before = c;
    ASSERT_TRUE(CycleColorKey(c, k.key));
    EXPECT_EQ(c.*k.field, k.firstPress) << "scan code " << k.key;
    int highest = c.*k.field;
    for (int i = 0; i < 40; ++i) {
      CycleColorKey(c, k.key);
      highest = std::max<int>(highest, c.*k.field);
    }
    EXPECT_EQ(highest, k.top) << "scan code " << k.key;
    AppConfig others = c;
    others.*k.field = before.*k.field;
    EXPECT_EQ(others, before) << "scan code " << k.key << " touched another field";
  }
  AppConfig c;
  EXPECT_FALSE(CycleColorKey(c, keys::kF10));
  EXPECT_FALSE(CycleColorKey(c, keys::kF1));
  EXPECT_EQ(c, AppConfig{});
}

TEST(SetupRules, TimingsAreClamped) {
  const struct {
    int wait, delay, wantWait, wantDelay;
  } cases[] = {{61, 100, 60, 99}, {-1, -7, 0, 0}, {60, 0, 60, 0}, {30, 50, 30, 50}};
  for (const auto& c : cases) {
    AppConfig cfg;
    cfg.hangupWaitSeconds = c.wait;
    cfg.commandDelay = c.delay;
    ClampTimings(cfg);
    EXPECT_EQ(cfg.hangupWaitSeconds, c.wantWait);
    EXPECT_EQ(cfg.commandDelay, c.wantDelay);
  }
}

TEST(SetupRules, SpeedVolumeAndTexts) {
  EXPECT_EQ(NextSpeed(300), 1200);
  EXPECT_EQ(NextSpeed(1200), 2400);
  EXPECT_EQ(NextSpeed(2400), 9600);
  EXPECT_EQ(NextSpeed(9600), 300);
  EXPECT_EQ(NextSpeed(19200), 300);

  const struct {
    int volume;
    const char* text;
    int after;
  } volumes[] = {{0, "Off ", 0}, {1, "Low ", 1}, {2, "Med ", 2}, {3, "High", 3},
                 {4, "Off ", 0}, {9, "Off ", 0}, {-2, "Off ", 0}};
  for (const auto& v : volumes) {
    int volume = v.volume;
    EXPECT_EQ(VolumeText(volume), v.text) << v.volume;
    EXPECT_EQ(volume, v.after) << v.volume;
  }

  EXPECT_EQ(SignedText(10), " 10 ");
  EXPECT_EQ(SignedText(0), " 0 ");
  EXPECT_EQ(SignedText(-3), "-3 ");

  EXPECT_EQ(ColorName(kBlack), "BLACK     ");
  EXPECT_EQ(ColorName(kLightMagenta), "LT-MAGENTA");
  EXPECT_EQ(ColorName(kBrightWhite), "LT-WHITE  ");
  EXPECT_EQ(ColorName(Color{20}), ColorName(kRed));  // blinking red shows as red
  for (int i = -20; i < 40; ++i) EXPECT_EQ(ColorName(Color{i}).size(), 10u) << i;
}

}  // namespace
