#include "screen/line_editor.h"

#include <algorithm>

#include "screen/text.h"

namespace {

struct Field {
  WindowLayer& win;
  int w;
  int r0, c0;
  int viewRows, viewCols;
  bool& insert;

  void Place(int position) {
    win.WinLocate(w, r0, c0 + position);
    int orow = 1, ocol = 1;
    win.WinGetOrigin(w, orow, ocol);
    const int x = c0 + position;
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
    if (trailingBlank) win.WinPrint(w, " ");
  }
};

}  // namespace

LineEditResult EditLine(WindowLayer& win, KeySource& keys, std::string text,
                        const LineEditOptions& options) {
  const int window = options.window;
  if (!win.Exists(window)) return {std::move(text), {}};
  bool& insert = keys.InsertLock();
  const bool savedInsert = insert;
  const int savedSize = win.WinGetCursorSize(window);
  int r0 = 1, c0 = 1, viewRows = 1, viewCols = 1, bufRows = 1, bufCols = 1;
  win.WinGetCursor(window, r0, c0);
  win.WinGetViewSize(window, viewRows, viewCols);
  win.WinGetBufferSize(window, bufRows, bufCols);
  const int room = bufCols - c0;
  const int maxLength = options.maxLength;
  const int limit = (maxLength >= 1 && maxLength <= room) ? maxLength : room;
  if (limit <= 0) return {std::move(text), {}};
  if (static_cast<int>(text.size()) > limit) text.resize(static_cast<size_t>(limit));
  int position = 0;
  Key exitKey;
  if (win.WinTopmost() != window) win.WinToTop(window);

  Field f{win, window, r0, c0, viewRows, viewCols, insert};
  f.Show(text, false);
  f.Place(position);

  auto deleteAt = [&] {
    if (text.empty()) return;
    if (position < static_cast<int>(text.size())) text.erase(static_cast<size_t>(position), 1);
    f.Show(text, true);
    f.Place(position);
  };
  const std::string_view allowed = options.allowed;
  auto isAllowed = [&](char ch) {
    return allowed.empty() ? static_cast<unsigned char>(ch) >= 32
                           : allowed.find(ch) != std::string_view::npos;
  };
  // A full field and a character outside the set take nothing, without a sound.
  auto type = [&](char ch) {
    if (static_cast<int>(text.size()) >= limit || !isAllowed(ch)) return;
    if (insert || position >= static_cast<int>(text.size()))
      text.insert(static_cast<size_t>(position), 1, ch);
    else
      text[static_cast<size_t>(position)] = ch;
    f.Show(text, false);
    ++position;
    f.Place(position);
  };

  // A character beyond ASCII goes in as its code page 437 byte or stand-in; one that cannot
  // rings the bell rather than vanish.
  auto typeUnicode = [&](Key key) {
    const TypedText typed = TextOfKey(key);
    bool refused = typed.refused;
    for (const char ch : typed.bytes) {
      if (!isAllowed(ch)) refused = true;
      type(ch);
    }
    return refused;
  };

  for (;;) {
    const Key key = keys.ReadKey();
    if (key.IsNone() || key.IsMouse()) continue;
    if (key.IsChar() && options.exitChars.find(key.Character()) != std::string_view::npos) {
      exitKey = key;
      break;
    }
    if (key.IsPaste()) {
      // A paste types its first line's characters, and never ends the editing.
      bool refused = false;
      for (const Key k : keys.Pasted()) {
        if (k.IsUnicode()) refused = typeUnicode(k) || refused;
        else if (k.IsChar() && static_cast<unsigned char>(k.Character()) >= 32) type(k.Character());
      }
      if (refused) keys.Bell();
    } else if (key.IsUnicode()) {
      if (typeUnicode(key)) keys.Bell();
    } else if (key.IsExtended()) {
      if (std::find(options.exitKeys.begin(), options.exitKeys.end(), key) != options.exitKeys.end()) {
        exitKey = key;
        break;
      }
      switch (key.ScanCode()) {
        case keys::kHome: position = 0; f.Place(position); break;
        case keys::kLeft: if (position > 0) --position; f.Place(position); break;
        case keys::kRight:
          if (position < static_cast<int>(text.size())) ++position;
          f.Place(position);
          break;
        case keys::kEnd: position = static_cast<int>(text.size()); f.Place(position); break;
        case keys::kIns: f.Place(position); break;
        case keys::kDel: deleteAt(); break;
        default: break;
      }
    } else {
      const char ch = key.Character();
      const auto c = static_cast<unsigned char>(ch);
      if (c < 32) {
        // The WordStar cursor keys, as on the PC.
        switch (c) {
          case 4:  // Ctrl-D: right
            if (position < static_cast<int>(text.size())) ++position;
            f.Place(position);
            break;
          case 7: deleteAt(); break;  // Ctrl-G: delete
          case 8:
            if (position > 0) {
              --position;
              deleteAt();
            }
            break;
          case 19: if (position > 0) --position; f.Place(position); break;  // Ctrl-S: left
          case 22: insert = !insert; f.Place(position); break;              // Ctrl-V: insert
          default: break;
        }
      } else {
        type(ch);
      }
    }
    win.WinRefresh();
  }
  win.WinSetCursorSize(window, savedSize);
  win.WinRefresh();
  insert = savedInsert;
  return {std::move(text), exitKey};
}
