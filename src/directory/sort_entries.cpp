/*
 * Puts the table in ascending byte order behind a wait notice, then saves the file if the order
 * check had found anything to move. The check comes first, so a sorted directory costs one pass
 * and no write.
 */
#include "directory/sort_entries.h"

#include "directory/directory_file.h"
#include "runtime/popup_screen.h"

bool EntriesInOrder(const DirectoryTable& table) {
  const int count = table.Count();
  for (int i = 1; i < count; ++i)
    if (table.At(i) > table.At(i + 1)) return false;
  return true;
}

void ShellSortEntries(DirectoryTable& table) {
  const int count = table.Count();
  for (int gap = count / 2; gap > 0; gap /= 2) {
    for (int i = 1; i <= count - gap; ++i) {
      for (int j = i; j > 0; j -= gap) {
        // Stopping here is enough because the entries before j, a gap apart, are already in order.
        if (!(table.At(j) > table.At(j + gap))) break;
        table.SwapSlots(j, j + gap);
      }
    }
  }
}

void SortEntries(DirectoryFile file) {
  PopupScreen& screen = file.view.screen;
  // Remembered so that a timer that was off before the sort stays off after it.
  const bool timerWasOn = screen.TimerEnabled();
  screen.SetTimerEnabled(false);
  screen.popups.Open({.column = 20, .row = 10, .width = 38, .height = 1, .frameColor = kLightRed,
                      .textColor = kBlink | kBrightWhite});
  screen.win.WinPrint(kPopupWindow, " Please Wait While I Sort The Entries");
  screen.Redraw();

  const bool inOrder = EntriesInOrder(file.view.table);
  if (!inOrder) ShellSortEntries(file.view.table);
  screen.popups.CloseAll();
  screen.SetTimerEnabled(timerWasOn);
  if (!inOrder) SaveDirectory(file);
}
