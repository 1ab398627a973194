/*
 * Gathers the values that the command loop and the features share in one plain record, so a key, a
 * notice text or a help topic passes from the code that sets it to the code that uses it.
 */
#pragma once
#include <string>

#include "screen/popups.h"

// Program-wide run-time state.
struct AppState {
  bool monochrome = false;
  bool noModem = false;
  bool snowFree = false;
  bool speedFromCommandLine = false;
  // Empty when no key came; an extended key is a zero byte and its code.
  std::string lastKey;
  bool helpRequested = false;
  int extendedKeyCode = 0;
  std::string helpTopic;
  std::string noticeText;
  int selection = 1;
  int entryCount = 0;
  bool modemNoticeShown = false;
  PopupParams popup;
};

// The 94 characters a user may type into text fields.
inline constexpr const char* kTypeableChars =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890`~!@#$%^&*()-=_+[]{}:;'<>?,./\\|";

// Notice texts.
inline constexpr const char* kNoticeDiskError = "  There Has Been A Disk Error!   ";
inline constexpr const char* kNoticeViewerMissing = "  The File VIEW.COM Is Missing.  ";
inline constexpr const char* kNoticeHelpMissing = " The File  README.DOC  Is Missing";
inline constexpr const char* kNoticeLogMissing = " The File DIALLOG.LOG Is Missing.";
