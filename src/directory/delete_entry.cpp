/*
 * Asks in a pop-up whether the selected entry should go and, on Y, takes it out of the table and
 * saves the directory. The removal itself touches only the table in memory; SaveDirectory, called
 * last, writes the file. N or Esc leaves the table as it was. The selection number stays the same,
 * so after a removal it stands on the entry that moved up.
 */
#include "directory/delete_entry.h"

#include <string>
#include <string_view>
#include <utility>

#include "directory/directory_file.h"
#include "directory/directory_screen.h"
#include "records/phone_entry.h"
#include "runtime/popup_screen.h"
#include "screen/text.h"

namespace {

struct PromptPart {
  const char* text;  // "a" stands for the entry's name
  int color;
};

constexpr PromptPart kPrompt[] = {
    {"Are You Sure You Want To Delete ", kLightGreen},
    {"a", kBrightWhite},
    {"?   (", kYellow},
    {"Y", kBrightWhite},
    {")es Or (", kYellow},
    {"N", kBrightWhite},
    {")o", kYellow},
};


// Removes the entry at `selection`, closing the gap. The last entry is not removed but blanked,
// so the count then stays as it was.
void RemoveEntry(DirectoryTable& table, int selection) {
  if (selection < 1 || selection > table.Count()) return;
  const int count = table.Count() - 1;
  if (selection > count) {
    table.ClearSlot(selection);
    return;
  }
  // With five entries and selection 2, the swaps 2-3, 3-4 and 4-5 carry the removed entry to slot
  // 5, which is blanked and left out of the new count of 4.
  for (int i = selection; i <= count; ++i) table.SwapSlots(i, i + 1);
  table.ClearSlot(count + 1);
  table.SetCount(count);
}

}  // namespace

void DeleteEntry(DirectoryFile file) {
  PopupScreen& screen = file.view.screen;
  DirectoryTable& directory = file.view.table;
  if (!directory.SelectionIsEntry()) return;
  const int selection = directory.selection;
  screen.popups.Open({.column = 4, .row = 8, .width = 72, .height = 1, .frameColor = kLightRed,
                      .textColor = kBrightWhite});

  const std::string name =
      TrimRight(std::string_view(directory.At(selection)).substr(kNameStart, kNameWidth));
  const int length = static_cast<int>(name.size());
  WindowLayer& win = screen.win;
  win.WinSetFrame(kPopupWindow, 1, kLightRed, kBlack);
  // A name of 11 characters starts the prompt at column 7, one of 21 at column 2.
  win.WinLocate(kPopupWindow, 1, (21 - length) / 2 + 2);  // the prompt is 50 + length wide
  for (const PromptPart& part : kPrompt) {
    win.WinSetColor(kPopupWindow, part.color, kBlack);
    win.WinPrint(kPopupWindow, std::string_view(part.text) == "a" ? VisibleText(name) : std::string(part.text));
  }
  screen.Redraw();

  const ModalKeys modal{.helpTopic = help::kDelete,
                        .drag = DragLimits{.leftmost = 2, .rightmost = 7, .topmost = 2, .bottom = 23}};
  for (;;) {
    const char k = screen.ReadModalKey(modal).Upper();
    if (k == 'N' || k == keys::Esc.Character()) {
      screen.popups.CloseAll();
      return;
    }
    if (k == 'Y') break;
  }

  RemoveEntry(directory, selection);
  screen.popups.CloseAll();
  // No refresh here: SaveDirectory redraws the screen with its own notice.
  ShowList(file.view, true, false);
  SaveDirectory(file);
}
