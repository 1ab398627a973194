/*
 * Runs a note pad of four rows in a pop-up: keys come in, the pad's text changes, and the window
 * is painted again from it. MemoPad holds one string of 155 characters and a cursor from 0 to 155;
 * the rows are slices of 39, so an insertion or deletion shifts the rows below too. MemoScreen's
 * Run reads each key, offers it to Handle for the editing keys, and types what Handle turns down.
 * Open has to come before Run, which lasts until Esc.
 */
#include "directory/quick_memo.h"

#include "platform/cp437_literal.h"
#include "platform/printer.h"
#include "runtime/popup_screen.h"
#include "screen/text.h"

// Brings the text back to 155 characters after an edit, the length CellChar and PrintBytes count
// on; after a deletion it adds a blank at the end.
void MemoPad::Fit() {
  text_.resize(kCells, ' ');  // an insertion pushes the last characters out
}

void MemoPad::Type(std::string_view key) {
  if (cursor_ >= kCells || key.empty()) return;
  if (insertMode)
    text_.insert(static_cast<size_t>(cursor_), key);
  else
    text_.replace(static_cast<size_t>(cursor_), 1, key);
  // A two-byte key makes the text one longer even when overwriting, so the cut is needed in both
  // modes.
  Fit();
  ++cursor_;
}

void MemoPad::Backspace() {
  if (cursor_ == 0) return;
  --cursor_;
  Delete();
}

void MemoPad::Delete() {
  if (cursor_ >= kCells) return;
  text_.erase(static_cast<size_t>(cursor_), 1);
  Fit();
}

void MemoPad::NextRow() {
  const int row = cursor_ / kRowWidth;
  // Cursor 50 is in row 1 (50 / 39) and goes to 78, the start of row 2; in the last row it goes
  // back to that row's start, 117.
  cursor_ = (row < kRows - 1 ? row + 1 : kRows - 1) * kRowWidth;
}

void MemoPad::Left() {
  if (cursor_ > 0) --cursor_;
}

void MemoPad::Right() {
  if (cursor_ < kCells) ++cursor_;
}

void MemoPad::Up() {
  if (cursor_ >= kRowWidth) cursor_ -= kRowWidth;
}

void MemoPad::Down() {
  // The highest cursor that may move is 116, and 116 + 39 = 155 is still a legal position.
  if (cursor_ < (kRows - 1) * kRowWidth) cursor_ += kRowWidth;
}

void MemoPad::End() {
  const size_t last = text_.find_last_not_of(' ');
  // A full pad gives 155, the cell past the text; a blank one gives 0.
  cursor_ = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
}

std::string MemoPad::PrintBytes() const {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    out += text_.substr(static_cast<size_t>(r * kRowWidth), kRowWidth);
    // The last row has 38 characters, as 155 - 117 = 38, and the blank brings it to 39.
    if (r == kRows - 1) out += ' ';
    out += '\r';
  }
  out += '\r';
  return out;
}

namespace {

// The gaps take the labels: -Print at column 4, -Exit at 15, the move label at 25 and the insert
// label at 36.
constexpr const char* kKeyLine = "F10        Esc       Tab        Ins";
constexpr const char* kNotReady = " The Printer Is Not Ready!  Try Again. ";
constexpr DragLimits kDragLimits{.leftmost = 2, .rightmost = 40, .topmost = 2, .bottom = 18};

// Codes 7-13 would act as controls in the window (bell, line feed, clear), yet any key can be
// typed into the memo: they show as blanks.
char Shown(char c) { return (c >= 7 && c <= 13) ? ' ' : c; }

class MemoScreen {
 public:
  MemoScreen(PopupScreen& app, Printer& printer) : app_(app), win_(app.win), printer_(printer) {}

  void Open() {
    app_.popups.Open({.column = 20, .row = 7, .width = 39, .height = 6, .frameColor = kYellow,
                      .textColor = kYellow});
    app_.Redraw();
    win_.WinPrintAt(kPopupWindow, 5, 1, Repeat("─"_cp437, MemoPad::kRowWidth));
    KeyLine();
    win_.WinLocate(kPopupWindow, 1, 1);
    win_.WinSetColor(kPopupWindow, kBlue, kBrightWhite);
    win_.WinPrint(kPopupWindow, " ");
    app_.Redraw();
  }

  void Run() {
    // Every extended key is the memo's: the arrows drag only in move mode.
    for (;;) {
      const Key k = app_.ReadModalKey({.helpTopic = help::kQuickMemo});
      if (k == keys::Esc) {
        app_.popups.CloseAll();
        return;
      }
      if (k.IsMouse()) continue;
      if (k.IsPaste()) {
        // The paste's first line, typed; no line end, no key of the memo's table.
        bool refused = false;
        // TypeCharacter stands first in the test so that the rest of the paste is still typed
        // after a refused character; the bell then sounds once for the whole paste.
        for (const Key typed : app_.Pasted()) refused = !TypeCharacter(typed) || refused;
        if (refused) app_.Bell();
        Repaint();
        continue;
      }
      if (Handle(k)) continue;
      if (k.IsUnicode()) {
        if (!TypeCharacter(k)) {
          app_.Bell();
          continue;
        }
      } else {
        pad_.Type(KeyBytes(k));
      }
      Repaint();
    }
  }

 private:
  // A character key into the memo; beyond ASCII its code page 437 form, one cell a byte. False
  // when it has none.
  bool TypeCharacter(Key k) {
    if (k.IsChar()) {
      pad_.Type(std::string(1, k.Character()));
      return true;
    }
    const TypedText typed = TextOfKey(k);
    if (typed.refused) return false;
    for (const char b : typed.bytes) pad_.Type(std::string(1, b));
    return true;
  }

  // What a key types into the memo: its character, or for an extended key a zero byte and the
  // scan code.
  static std::string KeyBytes(Key k) {
    if (k.IsChar()) return std::string(1, k.Character());
    return {'\0', static_cast<char>(k.ScanCode())};
  }

  // The keys of the memo's table; false for a key that is typed into the memo.
  bool Handle(Key k) {
    if (k == keys::Backspace) {
      pad_.Backspace();
      Repaint();
      return true;
    }
    if (k == keys::Tab) {
      moveMode_ = !moveMode_;
      MoveLabel();
      app_.Redraw();
      return true;
    }
    if (k == keys::Enter) {
      pad_.NextRow();
      Repaint();
      return true;
    }
    if (!k.IsExtended()) return false;
    switch (k.ScanCode()) {
      case keys::kF10: Print(); return true;
      case keys::kIns:
        pad_.insertMode = !pad_.insertMode;
        InsertLabel();
        app_.Redraw();
        return true;
      case keys::kLeft: case keys::kRight: case keys::kUp: case keys::kDown:
        if (moveMode_) {
          app_.popups.Drag(k.ScanCode(), kDragLimits);
          return true;
        }
        if (k == keys::Left) pad_.Left();
        if (k == keys::Right) pad_.Right();
        if (k == keys::Up) pad_.Up();
        if (k == keys::Down) pad_.Down();
        Repaint();
        return true;
      case keys::kDel: pad_.Delete(); Repaint(); return true;
      case keys::kHome: pad_.Home(); Repaint(); return true;
      case keys::kEnd: pad_.End(); Repaint(); return true;
      default: return false;
    }
  }

  void Repaint() {
    win_.WinSetColor(kPopupWindow, kLightCyan, kBlack);
    for (int r = 0; r < MemoPad::kRows; ++r) {
      std::string row;
      for (int c = 0; c < MemoPad::kRowWidth; ++c) row += Shown(pad_.CellChar(r * MemoPad::kRowWidth + c));
      win_.WinPrintAt(kPopupWindow, r + 1, 1, row);
    }
    const int c = pad_.Cursor();
    // Cursor 155 falls on row 4, column 39, the one cell with no character behind it, which
    // CellChar gives as a blank. The cursor is just this cell painted over in other colours, so
    // the rows must be drawn first.
    win_.WinLocate(kPopupWindow, c / MemoPad::kRowWidth + 1, c % MemoPad::kRowWidth + 1);
    win_.WinSetColor(kPopupWindow, kBlack, kWhite);
    win_.WinPrint(kPopupWindow, std::string(1, Shown(pad_.CellChar(c))));
    app_.Redraw();
  }

  void MoveLabel() {
    win_.WinLocate(kPopupWindow, 6, 25);
    win_.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
    win_.WinPrint(kPopupWindow, moveMode_ ? "-Move  " : "-Crsor");
  }

  void InsertLabel() {
    win_.WinLocate(kPopupWindow, 6, 36);
    win_.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
    win_.WinPrint(kPopupWindow, pad_.insertMode ? "-On " : "-Off");
  }

  void KeyLine() {
    win_.WinLocate(kPopupWindow, 6, 1);
    win_.WinSetColor(kPopupWindow, kLightCyan, kBlack);
    // Its blanks overwrite all four labels, so they are printed after it.
    win_.WinPrint(kPopupWindow, kKeyLine);
    win_.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
    win_.WinPrintAt(kPopupWindow, 6, 4, "-Print");
    win_.WinPrintAt(kPopupWindow, 6, 15, "-Exit");
    MoveLabel();
    InsertLabel();
  }

  void Print() {
    bool ok = printer_.Write(pad_.PrintBytes());
    // Finish stands before ok so that the job is ended even when the write failed.
    ok = printer_.Finish() && ok;
    if (ok) return;
    win_.WinLocate(kPopupWindow, 6, 1);
    win_.WinSetColor(kPopupWindow, kLightRed, kBlack);
    win_.WinPrint(kPopupWindow, kNotReady);
    app_.Redraw();
    app_.Delay(2000);
    // The key line and its labels together cover all 39 columns of the notice.
    KeyLine();
    app_.Redraw();
  }

  PopupScreen& app_;
  WindowLayer& win_;
  Printer& printer_;
  MemoPad pad_;
  bool moveMode_ = false;
};

}  // namespace

void QuickMemo(PopupScreen& app, Printer& printer) {
  // The pad lives in this object, so each call starts with blank text, overwriting, and the arrows
  // on the cursor.
  MemoScreen screen(app, printer);
  screen.Open();
  screen.Run();
}
