/*
 * Carries the user's settings as plain values; the initialisers serve as defaults until a member
 * is assigned.
 */
#pragma once
#include <string>

// The seventeen user settings, in file order.
struct AppConfig {
  int screenLinesColor = 14;
  int screenBackColor = 0;
  int titleTextColor = 15;
  int titleBackColor = 1;
  int normalTextColor = 15;
  int normalBackColor = 0;
  int highlightTextColor = 11;
  int highlightBackColor = 0;
  int comPort = 2;
  int logCalls = 1;
  int dialMethod = 1;
  int hangupWaitSeconds = 10;
  std::string dialPrefix;
  std::string modemSetup;
  int commandDelay = 10;
  int speakerVolume = 3;
  long modemSpeed = 300;
  // Compares member by member, so a setting added to the struct joins the comparison by itself.
  bool operator==(const AppConfig&) const = default;
};
