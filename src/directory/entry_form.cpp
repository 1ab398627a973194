#include "directory/entry_form.h"

#include <string>
#include <string_view>
#include <utility>

#include "directory/directory_file.h"
#include "directory/directory_screen.h"
#include "runtime/app.h"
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

int EntryRow(const App& app) {
  const int selection = app.directory.selection;
  const int top = ((selection - 1) / 14) * 14 + 1;
  return 4 + selection - top;
}

// Edits one field of the selected entry in a frameless window laid over it; returns the key that
// ended the editing. Esc puts back the text the field had when it was entered.
Key EditField(App& app, const FieldSpec& f, bool numberHint) {
  PhoneEntry& entry = app.directory.At(app.directory.selection);
  std::string text = TrimRight(std::string_view(entry).substr(f.offset, f.width));
  const std::string saved = text;
  const int row = EntryRow(app);
  if (numberHint) {
    app.popups.Open({.window = kHintWindow, .column = 10, .row = row + 2, .width = 45,
                     .height = 1, .frameColor = kBrightWhite, .textColor = kYellow});
    app.win.WinPrint(kHintWindow, " Start The Number With 'X' To Ignore Prefix.");
  }
  app.popups.Open({.window = kFieldWindow, .column = f.column, .row = row, .width = f.viewWidth,
                   .height = 1, .textColor = kBrightWhite});
  app.Redraw();

  // Editing starts after the existing text.
  app.StuffKeys({keys::End});
  const LineEditResult edit = EditLine(
      app.win, app, text,
      {.allowed = kTypeableText, .exitChars = "\r\t\x1b", .maxLength = f.width});
  text = edit.exitKey == keys::Esc ? saved : edit.text;

  WindowLayer& win = app.win;
  win.WinSetColor(kDirectoryWindow, app.config.normalTextColor, app.config.normalBackColor);
  win.WinPrintAt(kDirectoryWindow, row, f.column, std::string(static_cast<size_t>(f.viewWidth), ' '));
  win.WinPrintAt(kDirectoryWindow, row, f.column,
                 VisibleText(std::string_view(text).substr(0, static_cast<size_t>(f.viewWidth))));
  app.popups.CloseAll();

  entry.replace(static_cast<size_t>(f.offset), static_cast<size_t>(f.width), PadField(text, f.width));
  return edit.exitKey;
}

// Passes over name, number and notes until the notes are left with something other than Tab.
void RunEntryForm(App& app) {
  for (;;) {
    EditField(app, kName, false);
    EditField(app, kNumber, true);
    if (EditField(app, kNotes, false) != keys::Tab) break;
  }
  SaveDirectory(app);
}

}  // namespace

void InsertEntry(App& app) {
  DirectoryTable& directory = app.directory;
  const int count = directory.Count();
  const int selection = directory.selection;
  if (count >= kMaxEntries || selection < 1 || selection > count + 1) return;
  directory.SetCount(count + 1);
  for (int i = count + 1; i > selection; --i) directory.SwapSlots(i, i - 1);
  directory.ClearSlot(selection);
  ShowList(app, false, false);
  RunEntryForm(app);
}

void EditEntry(App& app) {
  if (!app.directory.SelectionIsEntry()) return;
  ShowList(app, false, false);
  RunEntryForm(app);
}

void EditNotes(App& app) {
  if (!app.directory.SelectionIsEntry()) return;
  if (EditField(app, kNotes, false) == keys::Tab)
    RunEntryForm(app);
  else
    SaveDirectory(app);
}
