#include "directory/delete_entry.h"

#include <string>
#include <string_view>
#include <utility>

#include "directory/directory_file.h"
#include "screen/services.h"
#include "shell/app.h"
#include "shell/directory_screen.h"
#include "shell/help_notice_shell_exit.h"

namespace {

struct PromptPart {
  const char* text;  // "a" stands for the entry's name
  int color;
};

constexpr PromptPart kPrompt[] = {
    {"Are You Sure You Want To Delete ", 10},
    {"a", 15},
    {"?   (", 14},
    {"Y", 15},
    {")es Or (", 14},
    {"N", 15},
    {")o", 14},
};


// Removes entry `selection` of `count`, closing the gap. The last entry is not removed but
// blanked, so the count then stays as it was.
void RemoveEntry(DirectoryTable& table, int& count, int selection) {
  if (selection < 1 || selection > count) return;
  --count;
  if (selection > count) {
    table.At(selection) = BlankEntry();
    count = selection;
    return;
  }
  for (int i = selection; i <= count; ++i) std::swap(table.At(i), table.At(i + 1));
  table.At(count + 1) = BlankEntry();
}

}  // namespace

void DeleteEntry(App& app) {
  const int selection = app.state.selection;
  if (selection < 1 || selection > app.state.entryCount) return;
  PopupParams& p = app.state.popup;
  app.popups.Open(1, 4, 8, 72, 1, 12, 15);

  const std::string name =
      TrimRight(std::string_view(app.directory.At(selection)).substr(kNameStart, kNameWidth));
  const int length = static_cast<int>(name.size());
  WindowLayer& win = app.win;
  win.WinSetFrame(1, 1, 12, 0);
  win.WinLocate(1, 1, (21 - length) / 2 + 2);  // the prompt is 50 + length wide
  for (const PromptPart& part : kPrompt) {
    win.WinSetColor(1, part.color, 0);
    win.WinPrint(1, std::string_view(part.text) == "a" ? VisibleText(name) : std::string(part.text));
  }
  app.Redraw();
  p.leftmost = 2;
  p.rightmost = 7;
  p.topmost = 2;
  p.bottom = 23;

  for (;;) {
    app.PollKey();
    const std::string k = app.state.lastKey;
    if (k.empty()) continue;
    if (app.state.helpRequested) {
      app.state.helpTopic = "Del -";
      ShowHelp(app);
      continue;
    }
    if (k.size() == 2 && k[0] == '\0') {
      app.state.extendedKeyCode = KeyCodeAt(k, 2);
      app.popups.PopupDrag(app.state.extendedKeyCode);
      continue;
    }
    const std::string upper = UpperAscii(k);
    if (upper == "N" || upper == "\x1b") {
      app.popups.PopupsClose();
      return;
    }
    if (upper == "Y") break;
  }

  RemoveEntry(app.directory, app.state.entryCount, selection);
  app.popups.PopupsClose();
  ShowList(app, true, false);
  SaveDirectory(app);
}
