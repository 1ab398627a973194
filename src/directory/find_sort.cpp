/*
 * Runs the find window and the sort for the directory screen, both on the 1-based slots of
 * app.directory up to app.state.entryCount. In the find window a typed letter or a backspace
 * searches again from entry 1, while F2 goes on after the selected entry and wraps round; a match
 * becomes app.state.selection and the list is redrawn. The sort checks the order first, and the
 * file is saved only if that check failed.
 */
#include "directory/find_sort.h"

#include <algorithm>
#include <string>
#include <utility>

#include "directory/directory_file.h"
#include "screen/services.h"
#include "shell/app.h"
#include "shell/directory_screen.h"
#include "shell/help_notice_shell_exit.h"

namespace {

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Keeps the count within 0 to 1000, so that At(i) stays inside the table's 1010 slots.
int ClampCount(int count) { return std::clamp(count, 0, kMaxEntries); }

}  // namespace

int FindText(const DirectoryTable& table, int count, int start, std::string_view text) {
  count = ClampCount(count);
  start = std::max(start, 1);
  const std::string wanted = UpperAscii(text);
  auto same = [](char a, char b) { return UpperChar(a) == b; };
  for (int i = start; i <= count; ++i) {
    const PhoneEntry& entry = table.At(i);
    // The entry's letters are raised as they are compared, wanted was raised beforehand. A start
    // past count never gets here, so even an empty text then gives 0.
    if (wanted.empty() ||
        std::search(entry.begin(), entry.end(), wanted.begin(), wanted.end(), same) != entry.end())
      return i;
  }
  return 0;
}

bool EntriesInOrder(const DirectoryTable& table, int count) {
  count = ClampCount(count);
  for (int i = 1; i < count; ++i)
    if (table.At(i) > table.At(i + 1)) return false;
  return true;
}

void ShellSortEntries(DirectoryTable& table, int count) {
  count = ClampCount(count);
  for (int gap = count / 2; gap > 0; gap /= 2) {
    // With 5 entries the gaps are 2 and 1. At gap 2, i runs from 1 to 3, so j + gap never passes
    // 5; the entry at i + gap moves towards the front in steps of gap until the one before it is
    // not greater.
    for (int i = 1; i <= count - gap; ++i) {
      for (int j = i; j > 0; j -= gap) {
        if (!(table.At(j) > table.At(j + gap))) break;
        std::swap(table.At(j), table.At(j + gap));  // swaps the strings' buffers, not their bytes
      }
    }
  }
}

namespace {

constexpr const char* kFindPrompt =
    " Type The Letters To Search For.  'F2' To Continue.  'Esc' Exits ";

void ShowFindText(App& app, const std::string& text) {
  WindowLayer& win = app.win;
  win.WinLocate(1, 3, 2);
  win.WinSetColor(1, 15, 0);
  win.WinPrint(1, text);
  win.WinSetColor(1, 31, 0);
  // The blanks after the block wipe what a longer text left there, such as the last letter after a
  // backspace.
  win.WinPrint(1, "\xDB" + std::string(18, ' '));
  app.Redraw();
}

// Moves the selection to the first match from `start`; `wrap` goes on from entry 1 when nothing
// matches after it.
void SearchFrom(App& app, const std::string& text, int start, bool wrap) {
  const int count = app.state.entryCount;
  int found = FindText(app.directory, count, start, text);
  // The second pass covers the whole list again, so it can come back to the entry already
  // selected; from start 1 it would only repeat the first.
  if (found == 0 && wrap && start > 1) found = FindText(app.directory, count, 1, text);
  if (found == 0) return;
  app.state.selection = found;
  ShowList(app);
}

}  // namespace

void FindEntry(App& app) {
  PopupParams& p = app.state.popup;
  app.popups.Open(1, 9, 19, 65, 3, 15, 14);
  p.leftmost = 2;
  p.rightmost = 14;
  p.topmost = 2;
  p.bottom = 21;
  WindowLayer& win = app.win;
  win.WinPrintLine(1, kFindPrompt);
  win.WinPrintLine(1, std::string(65, '\xC4'));
  win.WinSetColor(1, 31, 0);
  win.WinPrint(1, " \xDB");

  std::string text;
  app.Redraw();
  for (;;) {
    app.PollKey();
    const std::string k = app.state.lastKey;
    if (k.empty()) continue;
    const bool extended = k.size() == 2 && k[0] == '\0';
    const int code = extended ? KeyCodeAt(k, 2) : (k[0] & 0xFF);
    if (extended && code == key::F2) {
      // Continue after the entry found last, round to the top when nothing follows it.
      int start = app.state.selection + 1;
      if (start > app.state.entryCount) start = 1;
      ShowFindText(app, text);
      SearchFrom(app, text, start, true);
      continue;
    }
    if (app.state.helpRequested) {
      app.state.helpTopic = "F - Find";
      ShowHelp(app);
      continue;
    }
    if (!extended && (code == key::Esc || code == key::Enter)) {
      app.popups.PopupsClose();
      return;
    }
    if (extended) {
      app.state.extendedKeyCode = code;
      app.popups.PopupDrag(code);
      continue;
    }
    if (code == key::Backspace) {
      if (!text.empty()) text.pop_back();
    } else if (code < 32 || code >= 128) {
      continue;
    } else {
      text += k[0];
      // A 22nd character is cut off again, and as the text is then what it was, no redraw or
      // search follows.
      if (static_cast<int>(text.size()) > kFindTextMax) {
        text.resize(kFindTextMax);
        continue;
      }
    }
    ShowFindText(app, text);
    SearchFrom(app, text, 1, false);
  }
}

void SortEntries(App& app) {
  const bool timerWasOn = app.TimerEnabled();
  app.SetTimerEnabled(false);
  app.popups.Open(1, 20, 10, 38, 1, 12, 31);
  app.win.WinPrint(1, " Please Wait While I Sort The Entries");
  app.Redraw();

  const int count = app.state.entryCount;
  const bool inOrder = EntriesInOrder(app.directory, count);
  if (!inOrder) ShellSortEntries(app.directory, count);
  app.popups.PopupsClose();
  app.SetTimerEnabled(timerWasOn);
  if (!inOrder) SaveDirectory(app);
}
