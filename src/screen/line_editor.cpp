#include "screen/line_editor.h"

#include <algorithm>

#include "screen/text.h"

namespace {

// The field being edited: its text and the cursor in it, where it stands in its window, and the
// edits that keys make to it. Every edit shows at once.
class Field {
 public:
  Field(WindowLayer& win, int window, std::string text, int limit, std::string_view allowed, bool& insert)
      : win_(win), w_(window), text_(std::move(text)), limit_(limit), allowed_(allowed), insert_(insert) {
    int viewRows = 1;
    win_.WinGetCursor(w_, r0_, c0_);
    win_.WinGetViewSize(w_, viewRows, viewCols_);
    if (static_cast<int>(text_.size()) > limit_) text_.resize(static_cast<size_t>(limit_));
  }

  void Start() {
    Show(false);
    Place();
  }
  std::string Take() { return std::move(text_); }

  // A full field and a character outside the set take nothing, without a sound.
  void Type(char ch) {
    if (static_cast<int>(text_.size()) >= limit_ || !IsAllowed(ch)) return;
    if (insert_ || position_ >= Length())
      text_.insert(static_cast<size_t>(position_), 1, ch);
    else
      text_[static_cast<size_t>(position_)] = ch;
    Show(false);
    ++position_;
    Place();
  }

  // A character beyond ASCII goes in as its code page 437 byte or stand-in; true when one could
  // not (the caller rings the bell rather than let it vanish).
  bool TypeUnicode(Key key) {
    const TypedText typed = TextOfKey(key);
    bool refused = typed.refused;
    for (const char ch : typed.bytes) {
      if (!IsAllowed(ch)) refused = true;
      Type(ch);
    }
    return refused;
  }

  // A paste types its first line's characters; true when one could not.
  bool TypePaste(std::span<const Key> pasted) {
    bool refused = false;
    for (const Key k : pasted) {
      if (k.IsUnicode())
        refused = TypeUnicode(k) || refused;
      else if (k.IsChar() && static_cast<unsigned char>(k.Character()) >= 32)
        Type(k.Character());
    }
    return refused;
  }

  void CursorKey(int scanCode) {
    switch (scanCode) {
      case keys::kHome: MoveTo(0); break;
      case keys::kLeft: MoveTo(position_ - 1); break;
      case keys::kRight: MoveTo(position_ + 1); break;
      case keys::kEnd: MoveTo(Length()); break;
      case keys::kIns: Place(); break;  // the reader has toggled the Insert lock: a new cursor
      case keys::kDel: DeleteAtCursor(); break;
      default: break;
    }
  }

  // The WordStar cursor keys, as on the PC.
  void ControlKey(unsigned char c) {
    switch (c) {
      case 4: MoveTo(position_ + 1); break;   // Ctrl-D: right
      case 7: DeleteAtCursor(); break;         // Ctrl-G: delete
      case 8:                                  // Backspace
        if (position_ > 0) {
          --position_;
          DeleteAtCursor();
        }
        break;
      case 19: MoveTo(position_ - 1); break;  // Ctrl-S: left
      case 22:                                 // Ctrl-V: insert
        insert_ = !insert_;
        Place();
        break;
      default: break;
    }
  }

 private:
  int Length() const { return static_cast<int>(text_.size()); }
  bool IsAllowed(char ch) const {
    return allowed_.empty() ? static_cast<unsigned char>(ch) >= 32 : allowed_.find(ch) != std::string_view::npos;
  }
  // Within the text and one past its end.
  void MoveTo(int position) {
    position_ = std::clamp(position, 0, Length());
    Place();
  }
  void DeleteAtCursor() {
    if (text_.empty()) return;
    if (position_ < Length()) text_.erase(static_cast<size_t>(position_), 1);
    Show(true);
    Place();
  }
  // The cursor at the position, the view scrolled to it, its size telling the Insert lock.
  void Place() {
    win_.WinLocate(w_, r0_, c0_ + position_);
    int orow = 1, ocol = 1;
    win_.WinGetOrigin(w_, orow, ocol);
    const int x = c0_ + position_;
    if (x < ocol)
      win_.WinSetOrigin(w_, orow, x);
    else if (x > ocol + viewCols_ - 1)
      win_.WinSetOrigin(w_, orow, x - viewCols_ + 1);
    win_.WinSetCursorSize(w_, insert_ ? 3 : 1);
    win_.WinRefresh();
  }
  void Show(bool trailingBlank) {
    win_.WinLocate(w_, r0_, c0_);
    // A text read from a file may hold control codes: they show as blanks and stay in the text.
    win_.WinPrint(w_, VisibleText(text_));
    if (trailingBlank) win_.WinPrint(w_, " ");
  }

  WindowLayer& win_;
  int w_;
  int r0_ = 1, c0_ = 1, viewCols_ = 1;
  std::string text_;
  int limit_;
  std::string_view allowed_;
  bool& insert_;
  int position_ = 0;
};

bool EndsEditing(Key key, const LineEditOptions& options) {
  if (key.IsChar()) return options.exitChars.find(key.Character()) != std::string_view::npos;
  return key.IsExtended() && std::find(options.exitKeys.begin(), options.exitKeys.end(), key) != options.exitKeys.end();
}

}  // namespace

LineEditResult EditLine(WindowLayer& win, KeySource& keys, std::string text,
                        const LineEditOptions& options) {
  const int window = options.window;
  if (!win.Exists(window)) return {std::move(text), {}};
  int row = 1, col = 1, bufRows = 1, bufCols = 1;
  win.WinGetCursor(window, row, col);
  win.WinGetBufferSize(window, bufRows, bufCols);
  const int room = bufCols - col;
  const int limit = (options.maxLength >= 1 && options.maxLength <= room) ? options.maxLength : room;
  if (limit <= 0) return {std::move(text), {}};

  bool& insert = keys.InsertLock();
  const bool savedInsert = insert;
  const int savedSize = win.WinGetCursorSize(window);
  if (win.WinTopmost() != window) win.WinToTop(window);
  Field field(win, window, std::move(text), limit, options.allowed, insert);
  field.Start();
  Key exitKey;
  for (;;) {
    const Key key = keys.ReadKey();
    if (key.IsNone() || key.IsMouse()) continue;
    if (EndsEditing(key, options)) {
      exitKey = key;
      break;
    }
    if (key.IsPaste()) {
      if (field.TypePaste(keys.Pasted())) keys.Bell();  // a paste never ends the editing
    } else if (key.IsUnicode()) {
      if (field.TypeUnicode(key)) keys.Bell();
    } else if (key.IsExtended()) {
      field.CursorKey(key.ScanCode());
    } else if (static_cast<unsigned char>(key.Character()) < 32) {
      field.ControlKey(static_cast<unsigned char>(key.Character()));
    } else {
      field.Type(key.Character());
    }
    win.WinRefresh();
  }
  win.WinSetCursorSize(window, savedSize);
  win.WinRefresh();
  insert = savedInsert;
  return {field.Take(), exitKey};
}
