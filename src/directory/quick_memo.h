#pragma once
#include <string>
#include <string_view>

class PopupScreen;
class Printer;

// Q: a four-line note pad in a pop-up that can be moved and printed; nothing is kept after Esc.
void QuickMemo(PopupScreen& app, Printer& printer);

// The memo's text and cursor. The text is always kCells characters; cell kCells (the last cell
// of row 4) is never part of it.
class MemoPad {
 public:
  static constexpr int kCells = 155;
  static constexpr int kRowWidth = 39;
  static constexpr int kRows = 4;

  const std::string& Text() const { return text_; }
  int Cursor() const { return cursor_; }
  bool insertMode = false;

  // Types a key's text (one character, or two for an extended key) at the cursor.
  void Type(std::string_view key);
  void Backspace();
  void Delete();
  void NextRow();
  void Left();
  void Right();
  void Up();
  void Down();
  void Home() { cursor_ = 0; }
  void End();

  // The character shown in cell c (a blank for the cell past the text).
  char CellChar(int c) const { return c < kCells ? text_[static_cast<size_t>(c)] : ' '; }
  // What goes to the printer: four rows, each ended by CR, then an empty line.
  std::string PrintBytes() const;

 private:
  void Fit();
  std::string text_ = std::string(kCells, ' ');
  int cursor_ = 0;
};
