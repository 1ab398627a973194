#include "directory/entry_form.h"

#include <string>
#include <string_view>
#include <utility>

#include "directory/directory_file.h"
#include "screen/services.h"
#include "shell/app.h"
#include "shell/directory_screen.h"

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
  const int selection = app.state.selection;
  const int top = ((selection - 1) / 14) * 14 + 1;
  return 4 + selection - top;
}

void OpenPopup(App& app, int window, int column, int row, int width, int frameColor, int textColor) {
  app.popups.Open(window, column, row, width, 1, frameColor, textColor);
}

// Edits one field of the selected entry in a frameless window laid over it; returns the key that
// ended the editing. Esc puts back the text the field had when it was entered.
std::string EditField(App& app, const FieldSpec& f, bool numberHint) {
  PhoneEntry& entry = app.directory.At(app.state.selection);
  std::string text = TrimRight(std::string_view(entry).substr(f.offset, f.width));
  const std::string saved = text;
  const int row = EntryRow(app);
  if (numberHint) {
    OpenPopup(app, 2, 10, row + 2, 45, 15, 14);
    app.win.WinPrint(2, " Start The Number With 'X' To Ignore Prefix.");
  }
  OpenPopup(app, 3, f.column, row, f.viewWidth, 0, 15);
  app.Redraw();

  // Editing starts after the existing text.
  app.StuffKeys(ExtendedKey(key::End));
  std::string exitKey;
  WINPUT(app.win, app, 3, kTypeableChars, "\r\t\x1b", std::string_view("\0", 1), f.width, text,
         exitKey);
  if (exitKey == "\x1b") text = saved;

  WindowLayer& win = app.win;
  win.WinSetColor(0, app.config.normalTextColor, app.config.normalBackColor);
  win.WinLocate(0, row, f.column);
  win.WinPrint(0, std::string(static_cast<size_t>(f.viewWidth), ' '));
  win.WinLocate(0, row, f.column);
  win.WinPrint(0, VisibleText(std::string_view(text).substr(0, static_cast<size_t>(f.viewWidth))));
  app.popups.PopupsClose();

  entry.replace(static_cast<size_t>(f.offset), static_cast<size_t>(f.width), PadField(text, f.width));
  return exitKey;
}

// Passes over name, number and notes until the notes are left with something other than Tab.
void RunEntryForm(App& app) {
  for (;;) {
    EditField(app, kName, false);
    EditField(app, kNumber, true);
    if (EditField(app, kNotes, false) != "\t") break;
  }
  SaveDirectory(app);
}

bool SelectionIsEntry(const App& app) {
  return app.state.selection >= 1 && app.state.selection <= app.state.entryCount;
}

}  // namespace

void InsertEntry(App& app) {
  int& count = app.state.entryCount;
  const int selection = app.state.selection;
  if (count >= kMaxEntries || selection < 1 || selection > count + 1) return;
  ++count;
  for (int i = count; i > selection; --i) std::swap(app.directory.At(i), app.directory.At(i - 1));
  app.directory.At(selection) = BlankEntry();
  ShowList(app, false, false);
  RunEntryForm(app);
}

void EditEntry(App& app) {
  if (!SelectionIsEntry(app)) return;
  ShowList(app, false, false);
  RunEntryForm(app);
}

void EditNotes(App& app) {
  if (!SelectionIsEntry(app)) return;
  if (EditField(app, kNotes, false) == "\t")
    RunEntryForm(app);
  else
    SaveDirectory(app);
}
