#include "directory/find_entry.h"

#include <algorithm>
#include <string>

#include "directory/directory_screen.h"
#include "platform/cp437.h"
#include "platform/cp437_literal.h"
#include "runtime/popup_screen.h"
#include "screen/text.h"

namespace {

// Upper case across code page 437, so that é finds É as e finds E.
char UpperChar(char c) { return static_cast<char>(Cp437Upper(static_cast<std::uint8_t>(c))); }

}  // namespace

int FindText(const DirectoryTable& table, int start, std::string_view text) {
  const int count = table.Count();
  start = std::max(start, 1);
  std::string wanted(text);
  for (char& c : wanted) c = UpperChar(c);
  auto same = [](char a, char b) { return UpperChar(a) == b; };
  for (int i = start; i <= count; ++i) {
    const PhoneEntry& entry = table.At(i);
    if (wanted.empty() ||
        std::search(entry.begin(), entry.end(), wanted.begin(), wanted.end(), same) != entry.end())
      return i;
  }
  return 0;
}

namespace {

constexpr const char* kFindPrompt =
    " Type The Letters To Search For.  'F2' To Continue.  'Esc' Exits ";

void ShowFindText(PopupScreen& screen, const std::string& text) {
  WindowLayer& win = screen.win;
  win.WinLocate(kPopupWindow, 3, 2);
  win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  win.WinPrint(kPopupWindow, text);
  win.WinSetColor(kPopupWindow, kBlink | kBrightWhite, kBlack);
  win.WinPrint(kPopupWindow, std::string("█"_cp437) + std::string(18, ' '));
  screen.Redraw();
}

// Moves the selection to the first match from `start`; `wrap` goes on from entry 1 when nothing
// matches after it.
void SearchFrom(DirectoryView view, const std::string& text, int start, bool wrap) {
  int found = FindText(view.table, start, text);
  if (found == 0 && wrap && start > 1) found = FindText(view.table, 1, text);
  if (found == 0) return;
  view.table.selection = found;
  ShowList(view);
}

// A typed key into the search text; false when there is nothing to look for again (the bell
// rung for a letter that has no code page 437 form). Backspace always looks again.
bool AddTyped(PopupScreen& screen, std::string& text, Key k) {
  if (k == keys::Backspace) {
    if (!text.empty()) text.pop_back();
    return true;
  }
  const size_t before = text.size();
  if (k.IsUnicode()) {
    // A letter beyond ASCII is looked for as the directory holds it.
    const TypedText typed = TextOfKey(k);
    if (typed.refused) {
      screen.Bell();
      return false;
    }
    text += typed.bytes;
  } else {
    const auto code = static_cast<unsigned char>(k.Character());
    if (!k.IsChar() || code < 32 || code >= 128) return false;
    text += k.Character();
  }
  if (static_cast<int>(text.size()) > kFindTextMax) text.resize(kFindTextMax);
  return text.size() != before;
}

void RunFind(DirectoryView view, bool pasted) {
  PopupScreen& screen = view.screen;
  screen.popups.Open({.column = 9, .row = 19, .width = 65, .height = 3, .frameColor = kBrightWhite,
                      .textColor = kYellow});
  WindowLayer& win = screen.win;
  win.WinPrintLine(kPopupWindow, kFindPrompt);
  win.WinPrintLine(kPopupWindow, Repeat("─"_cp437, 65));
  win.WinSetColor(kPopupWindow, kBlink | kBrightWhite, kBlack);
  win.WinPrint(kPopupWindow, " █"_cp437);

  std::string text;
  screen.Redraw();
  static constexpr Key kOwnKeys[] = {keys::F2};
  const ModalKeys modal{.helpTopic = help::kFind,
                        .drag = DragLimits{.leftmost = 2, .rightmost = 14, .topmost = 2, .bottom = 21},
                        .own = kOwnKeys};
  for (;;) {
    const Key k = pasted ? Key::Paste() : screen.ReadModalKey(modal);
    pasted = false;
    if (k.IsPaste()) {
      // The pasted line is typed in whole and looked for once; the bell says when nothing has it.
      for (const Key typed : screen.Pasted()) AddTyped(screen, text, typed);
      ShowFindText(screen, text);
      if (text.empty() || FindText(view.table, 1, text) == 0)
        screen.Bell();
      else
        SearchFrom(view, text, 1, false);
      continue;
    }
    if (k == keys::F2) {
      // Continue after the entry found last, round to the top when nothing follows it.
      int start = view.table.selection + 1;
      if (start > view.table.Count()) start = 1;
      ShowFindText(screen, text);
      SearchFrom(view, text, start, true);
      continue;
    }
    if (k == keys::Esc || k == keys::Enter) {
      screen.popups.CloseAll();
      return;
    }
    if (!AddTyped(screen, text, k)) continue;
    ShowFindText(screen, text);
    SearchFrom(view, text, 1, false);
  }
}

}  // namespace

void FindEntry(DirectoryView view) { RunFind(view, false); }

void FindPastedText(DirectoryView view) {
  if (view.screen.Pasted().empty()) {
    view.screen.Bell();  // an empty first line: nothing to look for
    return;
  }
  RunFind(view, true);
}
