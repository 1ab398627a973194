#include "directory/quick_memo.h"

#include "screen/services.h"
#include "shell/app.h"
#include "shell/help_notice_shell_exit.h"

void MemoPad::Fit() {
  text_.resize(kCells, ' ');  // an insertion pushes the last characters out
}

void MemoPad::Type(std::string_view key) {
  if (cursor_ >= kCells || key.empty()) return;
  if (insertMode)
    text_.insert(static_cast<size_t>(cursor_), key);
  else
    text_.replace(static_cast<size_t>(cursor_), 1, key);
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
  if (cursor_ < (kRows - 1) * kRowWidth) cursor_ += kRowWidth;
}

void MemoPad::End() {
  const size_t last = text_.find_last_not_of(' ');
  cursor_ = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
}

std::string MemoPad::PrintBytes() const {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    out += text_.substr(static_cast<size_t>(r * kRowWidth), kRowWidth);
    if (r == kRows - 1) out += ' ';
    out += '\r';
  }
  out += '\r';
  return out;
}

namespace {

constexpr const char* kKeyLine = "F10        Esc       Tab        Ins";
constexpr const char* kNotReady = " The Printer Is Not Ready!  Try Again. ";

// Codes 7-13 would act as controls in the window (bell, line feed, clear), yet any key can be
// typed into the memo: they show as blanks.
char Shown(char c) { return (c >= 7 && c <= 13) ? ' ' : c; }

class MemoScreen {
 public:
  explicit MemoScreen(App& app) : app_(app), win_(app.win) {}

  void Open() {
    PopupParams& p = app_.state.popup;
    app_.popups.Open(1, 20, 7, 39, 6, 14, 14);
    app_.Redraw();
    p.leftmost = 2;
    p.rightmost = 40;
    p.topmost = 2;
    p.bottom = 18;
    win_.WinLocate(1, 5, 1);
    win_.WinPrint(1, std::string(MemoPad::kRowWidth, '\xC4'));
    KeyLine();
    win_.WinLocate(1, 1, 1);
    win_.WinSetColor(1, 1, 15);
    win_.WinPrint(1, " ");
    app_.Redraw();
  }

  void Run() {
    for (;;) {
      app_.PollKey();
      const std::string k = app_.state.lastKey;
      if (k.empty()) continue;
      if (app_.state.helpRequested) {
        app_.state.helpTopic = "Q - Quick";
        ShowHelp(app_);
        continue;
      }
      if (k == "\x1b") {
        app_.popups.PopupsClose();
        return;
      }
      if (!Handle(k)) {
        pad_.Type(k);
        Repaint();
      }
    }
  }

 private:
  // The keys of the memo's table; false for a key that is typed into the memo.
  bool Handle(const std::string& k) {
    if (k.size() == 1) {
      switch (k[0]) {
        case key::Backspace: pad_.Backspace(); Repaint(); return true;
        case key::Tab: moveMode_ = !moveMode_; MoveLabel(); app_.Redraw(); return true;
        case key::Enter: pad_.NextRow(); Repaint(); return true;
        default: return false;
      }
    }
    if (k.size() != 2 || k[0] != '\0') return false;
    const int code = KeyCodeAt(k, 2);
    switch (code) {
      case key::F10: Print(); return true;
      case key::Ins:
        pad_.insertMode = !pad_.insertMode;
        InsertLabel();
        app_.Redraw();
        return true;
      case key::Left: case key::Right: case key::Up: case key::Down:
        if (moveMode_) {
          app_.state.extendedKeyCode = code;
          app_.popups.PopupDrag(code);
          return true;
        }
        if (code == key::Left) pad_.Left();
        if (code == key::Right) pad_.Right();
        if (code == key::Up) pad_.Up();
        if (code == key::Down) pad_.Down();
        Repaint();
        return true;
      case key::Del: pad_.Delete(); Repaint(); return true;
      case key::Home: pad_.Home(); Repaint(); return true;
      case key::End: pad_.End(); Repaint(); return true;
      default: return false;
    }
  }

  void Repaint() {
    win_.WinSetColor(1, 11, 0);
    for (int r = 0; r < MemoPad::kRows; ++r) {
      std::string row;
      for (int c = 0; c < MemoPad::kRowWidth; ++c) row += Shown(pad_.CellChar(r * MemoPad::kRowWidth + c));
      win_.WinLocate(1, r + 1, 1);
      win_.WinPrint(1, row);
    }
    const int c = pad_.Cursor();
    win_.WinLocate(1, c / MemoPad::kRowWidth + 1, c % MemoPad::kRowWidth + 1);
    win_.WinSetColor(1, 0, 7);
    win_.WinPrint(1, std::string(1, Shown(pad_.CellChar(c))));
    app_.Redraw();
  }

  void MoveLabel() {
    win_.WinLocate(1, 6, 25);
    win_.WinSetColor(1, 15, 0);
    win_.WinPrint(1, moveMode_ ? "-Move  " : "-Crsor");
  }

  void InsertLabel() {
    win_.WinLocate(1, 6, 36);
    win_.WinSetColor(1, 15, 0);
    win_.WinPrint(1, pad_.insertMode ? "-On " : "-Off");
  }

  void KeyLine() {
    win_.WinLocate(1, 6, 1);
    win_.WinSetColor(1, 11, 0);
    win_.WinPrint(1, kKeyLine);
    win_.WinSetColor(1, 15, 0);
    win_.WinLocate(1, 6, 4);
    win_.WinPrint(1, "-Print");
    win_.WinLocate(1, 6, 15);
    win_.WinPrint(1, "-Exit");
    MoveLabel();
    InsertLabel();
  }

  void Print() {
    Printer& printer = app_.platform.printer;
    bool ok = printer.Write(pad_.PrintBytes());
    ok = printer.Finish() && ok;
    if (ok) return;
    win_.WinLocate(1, 6, 1);
    win_.WinSetColor(1, 12, 0);
    win_.WinPrint(1, kNotReady);
    app_.Redraw();
    app_.Delay(2000);
    KeyLine();
    app_.Redraw();
  }

  App& app_;
  WindowLayer& win_;
  MemoPad pad_;
  bool moveMode_ = false;
};

}  // namespace

void QuickMemo(App& app) {
  MemoScreen screen(app);
  screen.Open();
  screen.Run();
}
