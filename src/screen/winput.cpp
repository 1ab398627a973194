/*
 * Edits one line of text inside a window until an exit key comes. WINPUT takes the starting cell
 * from the window's cursor, then changes `text` in place key by key; after an edit, Field's Show
 * reprints the text and its Place sets the cursor and scrolls the view. A key is one character, or
 * character 0 followed by a scan code. The Insert flag and the cursor size are shared with the
 * rest of the program and put back at the end.
 */
#include "screen/winput.h"

#include "screen/services.h"

namespace {

struct Field {
  WindowLayer& win;
  int w;
  int r0, c0;
  int viewRows, viewCols;
  // A reference to the live flag, so Place shows a toggle at once.
  bool& insert;

  void Place(int position) {
    win.WinLocate(w, r0, c0 + position);
    int orow = 1, ocol = 1;
    win.WinGetOrigin(w, orow, ocol);
    const int x = c0 + position;
    // Scrolls just far enough to keep the cursor in view: with 10 columns from origin 1, cursor
    // column 11 moves the origin to 2.
    if (x < ocol)
      win.WinSetOrigin(w, orow, x);
    else if (x > ocol + viewCols - 1)
      win.WinSetOrigin(w, orow, x - viewCols + 1);
    win.WinSetCursorSize(w, insert ? 3 : 1);
    win.WinRefresh();
  }

  void Show(const std::string& text, bool trailingBlank) {
    win.WinLocate(w, r0, c0);
    // A text read from a file may hold control codes: they show as blanks and stay in the text.
    win.WinPrint(w, VisibleText(text));
    // Wipes the last character left on screen when the text has become shorter.
    if (trailingBlank) win.WinPrint(w, " ");
  }
};

}  // namespace

void WINPUT(WindowLayer& win, KeySource& keys, int window, std::string_view allowed,
            std::string_view exitKeys, std::string_view exitCodes, int maxLength,
            std::string& text, std::string& exitKey) {
  if (!win.Exists(window)) return;
  bool& insert = keys.InsertLock();
  const bool savedInsert = insert;
  const int savedSize = win.WinGetCursorSize(window);
  int r0 = 1, c0 = 1, viewRows = 1, viewCols = 1, bufRows = 1, bufCols = 1;
  win.WinGetCursor(window, r0, c0);
  win.WinGetViewSize(window, viewRows, viewCols);
  win.WinGetBufferSize(window, bufRows, bufCols);
  // One column stays free for the cursor after the last character: 40 columns from column 1 leave
  // room for 39.
  const int room = bufCols - c0;
  const int limit = (maxLength >= 1 && maxLength <= room) ? maxLength : room;
  // Comes before any change, so `text` and `exitKey` keep the caller's values.
  if (limit <= 0) return;
  if (static_cast<int>(text.size()) > limit) text.resize(static_cast<size_t>(limit));
  int position = 0;
  exitKey.clear();
  // WinRefresh shows the cursor of the highest visible window only.
  if (win.WinTopmost() != window) win.WinToTop(window);

  Field f{win, window, r0, c0, viewRows, viewCols, insert};
  f.Show(text, false);
  f.Place(position);

  auto deleteAt = [&] {
    if (text.empty()) return;
    // At the end of the text there is nothing to erase, only a redraw.
    if (position < static_cast<int>(text.size())) text.erase(static_cast<size_t>(position), 1);
    f.Show(text, true);
    f.Place(position);
  };

  for (;;) {
    const std::string key = keys.ReadKey();
    if (key.empty()) continue;
    // Exit keys are tested before editing keys, so a key in both roles ends the editing.
    if (key.size() == 1 && exitKeys.find(key[0]) != std::string_view::npos) {
      exitKey = key;
      break;
    }
    if (key.size() == 2 && key[0] == '\0') {
      if (exitCodes.find(key[1]) != std::string_view::npos) {
        exitKey = key;
        break;
      }
      switch (static_cast<unsigned char>(key[1])) {
        case 71: position = 0; f.Place(position); break;
        case 75: if (position > 0) --position; f.Place(position); break;
        case 77:
          if (position < static_cast<int>(text.size())) ++position;
          f.Place(position);
          break;
        case 79: position = static_cast<int>(text.size()); f.Place(position); break;
        // Only redraws the cursor, whose height shows the flag; the toggling is left to the key
        // source.
        case 82: f.Place(position); break;
        case 83: deleteAt(); break;
        default: break;
      }
    } else if (key.size() == 1) {
      const auto c = static_cast<unsigned char>(key[0]);
      if (c < 32) {
        switch (c) {
          case 4:
            if (position < static_cast<int>(text.size())) ++position;
            f.Place(position);
            break;
          case 7: deleteAt(); break;
          case 8:
            if (position > 0) {
              // Backspace is a step left followed by a delete at the new place.
              --position;
              deleteAt();
            }
            break;
          case 19: if (position > 0) --position; f.Place(position); break;
          case 22: insert = !insert; f.Place(position); break;
          default: break;
        }
      } else if (static_cast<int>(text.size()) < limit &&
                 (allowed.empty() || allowed.find(key[0]) != std::string_view::npos)) {
        // At the end there is no character to replace, so overtyping appends as well.
        if (insert || position >= static_cast<int>(text.size()))
          text.insert(static_cast<size_t>(position), 1, key[0]);
        else
          text[static_cast<size_t>(position)] = key[0];
        f.Show(text, false);
        ++position;
        f.Place(position);
      }
    }
    win.WinRefresh();
  }
  win.WinSetCursorSize(window, savedSize);
  win.WinRefresh();
  insert = savedInsert;
}
