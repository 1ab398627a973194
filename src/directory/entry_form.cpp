#include "directory/entry_form.h"

#include <string>
#include <string_view>
#include <utility>

#include "directory/directory_file.h"
#include "directory/directory_screen.h"
#include "records/app_config.h"
#include "records/phone_entry.h"
#include "runtime/popup_screen.h"
#include "screen/text.h"

namespace {

struct FieldSpec {
  int offset;     // 0-based start in the entry
  int width;      // stored width
  int column;     // screen column of the list field
  int viewWidth;  // columns shown in the list
};

constexpr FieldSpec kName{kNameStart, kNameWidth, 2, 21};
constexpr FieldSpec kNumber{kNumberStart, kNumberWidth, 24, 17};
constexpr FieldSpec kNotes{kNotesStart, kNotesWidth, 42, 38};

int EntryRow(const DirectoryTable& table) {
  const int selection = table.selection;
  const int top = ((selection - 1) / 14) * 14 + 1;
  return 4 + selection - top;
}

// Edits one field of the selected entry in a frameless window laid over it; returns the key that
// ended the editing. Esc puts back the text the field had when it was entered.
Key EditField(DirectoryView view, const FieldSpec& f, bool numberHint) {
  PopupScreen& screen = view.screen;
  PhoneEntry& entry = view.table.At(view.table.selection);
  std::string text = TrimRight(std::string_view(entry).substr(f.offset, f.width));
  const std::string saved = text;
  const int row = EntryRow(view.table);
  if (numberHint) {
    screen.popups.Open({.window = kHintWindow, .column = 10, .row = row + 2, .width = 45,
                        .height = 1, .frameColor = kBrightWhite, .textColor = kYellow});
    screen.win.WinPrint(kHintWindow, " Start The Number With 'X' To Ignore Prefix.");
  }
  screen.popups.Open({.window = kFieldWindow, .column = f.column, .row = row, .width = f.viewWidth,
                      .height = 1, .textColor = kBrightWhite});
  screen.Redraw();

  // Editing starts after the existing text.
  screen.StuffKeys({keys::End});
  const LineEditResult edit = EditLine(
      screen.win, screen, text,
      {.allowed = kTypeableText, .exitChars = "\r\t\x1b", .maxLength = f.width});
  text = edit.exitKey == keys::Esc ? saved : edit.text;

  WindowLayer& win = screen.win;
  win.WinSetColor(kDirectoryWindow, view.colors.normalTextColor, view.colors.normalBackColor);
  win.WinPrintAt(kDirectoryWindow, row, f.column, std::string(static_cast<size_t>(f.viewWidth), ' '));
  win.WinPrintAt(kDirectoryWindow, row, f.column,
                 VisibleText(std::string_view(text).substr(0, static_cast<size_t>(f.viewWidth))));
  screen.popups.CloseAll();

  entry.replace(static_cast<size_t>(f.offset), static_cast<size_t>(f.width), PadField(text, f.width));
  return edit.exitKey;
}

// Passes over name, number and notes until the notes are left with something other than Tab.
void RunEntryForm(DirectoryFile file) {
  for (;;) {
    EditField(file.view, kName, false);
    EditField(file.view, kNumber, true);
    if (EditField(file.view, kNotes, false) != keys::Tab) break;
  }
  SaveDirectory(file);
}

}  // namespace

void InsertEntry(DirectoryFile file) {
  DirectoryTable& directory = file.view.table;
  const int count = directory.Count();
  const int selection = directory.selection;
  if (count >= kMaxEntries || selection < 1 || selection > count + 1) return;
  directory.SetCount(count + 1);
  for (int i = count + 1; i > selection; --i) directory.SwapSlots(i, i - 1);
  directory.ClearSlot(selection);
  ShowList(file.view, false, false);
  RunEntryForm(file);
}

void EditEntry(DirectoryFile file) {
  if (!file.view.table.SelectionIsEntry()) return;
  ShowList(file.view, false, false);
  RunEntryForm(file);
}

void EditNotes(DirectoryFile file) {
  if (!file.view.table.SelectionIsEntry()) return;
  if (EditField(file.view, kNotes, false) == keys::Tab)
    RunEntryForm(file);
  else
    SaveDirectory(file);
}
