#include "accessories/area_codes.h"

#include <string>

#include "accessories/area_code_table.h"
#include "screen/services.h"
#include "shell/app.h"
#include "shell/help_notice_shell_exit.h"

namespace {

// The stored text runs its words together where the 49-character lines break.
constexpr std::string_view kInstructions =
    "Type the first few characters of the city, state,"
    "or province you are searching for, or type in the"
    "area code to find the matching location.         "
    "Also use: \x18, \x19, Page Up, Page Down, Home, and End"
    "to scroll the listing.  Escape to exit.          ";
constexpr int kInstructionWidth = 49;
static_assert(kInstructions.size() == 5 * kInstructionWidth);

constexpr int kWindow = 1;
constexpr int kFirstListRow = 11;
constexpr int kGroupCount = static_cast<int>(kAreaGroups.size());

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The finder's window and what it shows; the group is an index into kAreaGroups.
class AreaScreen {
 public:
  explicit AreaScreen(App& app) : app_(app) {}

  void Open();
  void Run();

 private:
  void ClearList();
  void ShowEntry(int row, const AreaCode& entry);
  void ShowGroup();
  void ShowSearchText(SearchEdit edit);
  void Search();
  void Drag(int code);
  // True when the key changed the screen.
  bool HandleExtended(int code);
  bool HandleCharacter(char c);

  App& app_;
  int group_ = 0;
  std::string text_;
  int column_ = 24, row_ = 2;
};

void AreaScreen::Open() {
  app_.popups.Open(kWindow, column_, row_, 56, 23, 0, 14);
  WindowLayer& w = app_.win;
  w.WinSetFrame(kWindow, 2, 14, 0);

  w.WinLocate(kWindow, 10, 1);
  w.WinPrint(kWindow, std::string(45, '\xC4') + '\xC2' + std::string(10, '\xC4'));

  w.WinSetColor(kWindow, 15, 0);
  for (int k = 1; k <= 5; ++k) {
    w.WinLocate(kWindow, k, 6);
    w.WinPrint(kWindow, AreaInstructionLine(k));
  }

  w.WinSetColor(kWindow, 7, 0);
  w.WinLocate(kWindow, 6, 8);
  w.WinPrint(kWindow, '\xC9' + std::string(31, '\xCD') + '\xBB');
  w.WinLocate(kWindow, 7, 8);
  w.WinPrint(kWindow, '\xBA' + std::string(31, ' ') + '\xBA');
  w.WinLocate(kWindow, 8, 8);
  w.WinPrint(kWindow, '\xC8' + std::string(31, '\xCD') + '\xBC');

  w.WinSetColor(kWindow, 11, 0);
  w.WinLocate(kWindow, 9, 8);
  w.WinPrint(kWindow, "     CITY, STATE OR PROVINCE           AREA CODE");

  w.WinSetColor(kWindow, 31, 0);
  w.WinLocate(kWindow, 7, 10);
  w.WinPrint(kWindow, "_");

  ShowGroup();
  app_.Redraw();
}

void AreaScreen::ClearList() {
  static const std::string kRow = std::string(44, ' ') + '\xB3' + std::string(9, ' ');
  app_.win.WinSetColor(kWindow, 14, 0);
  for (int r = 0; r < static_cast<int>(kAreaListRows); ++r) {
    app_.win.WinLocate(kWindow, kFirstListRow + r, 2);
    app_.win.WinPrint(kWindow, kRow);
  }
  app_.win.WinSetColor(kWindow, 15, 0);
}

void AreaScreen::ShowEntry(int row, const AreaCode& entry) {
  app_.win.WinLocate(kWindow, row, 3);
  app_.win.WinPrint(kWindow, entry.region);
  app_.win.WinLocate(kWindow, row, 51);
  app_.win.WinPrint(kWindow, entry.code);
}

void AreaScreen::ShowGroup() {
  ClearList();
  const AreaGroup g = kAreaGroups[group_];
  for (int i = g.first; i <= g.last; ++i) ShowEntry(kFirstListRow + i - g.first, kAreaCodes[i - 1]);
}

void AreaScreen::ShowSearchText(SearchEdit edit) {
  WindowLayer& w = app_.win;
  w.WinSetColor(kWindow, 15, 0);
  w.WinLocate(kWindow, 7, 10);
  w.WinPrint(kWindow, text_);
  w.WinSetColor(kWindow, 31, 0);
  // The trailing blank wipes the character Backspace just removed.
  w.WinPrint(kWindow, edit == SearchEdit::kRemoved ? "_ " : "_");
}

void AreaScreen::Search() {
  ClearList();
  int row = kFirstListRow;
  for (std::size_t i : SearchAreaCodes(text_)) ShowEntry(row++, kAreaCodes[i]);
}

void AreaScreen::Drag(int code) {
  PopupParams& p = app_.state.popup;
  p.window = kWindow;
  p.column = column_;
  p.row = row_;
  p.leftmost = 2;
  p.rightmost = 24;
  p.topmost = 2;
  p.bottom = 2;
  app_.popups.PopupDrag(code);
  column_ = p.column;
  row_ = p.row;
}

bool AreaScreen::HandleExtended(int code) {
  switch (code) {
    case key::Down:
    case key::PgDn:
      if (group_ + 1 >= kGroupCount) return false;
      ++group_;
      break;
    case key::Up:
    case key::PgUp:
      if (group_ == 0) return false;
      --group_;
      break;
    case key::Home:
      group_ = 0;
      break;
    case key::End:
      group_ = kGroupCount - 1;
      break;
    default:
      Drag(code);  // redraws by itself
      return false;
  }
  ShowGroup();
  return true;
}

bool AreaScreen::HandleCharacter(char c) {
  const SearchEdit edit = EditAreaSearch(text_, c);
  if (edit == SearchEdit::kNone) return false;
  ShowSearchText(edit);
  if (!text_.empty()) Search();
  return true;
}

void AreaScreen::Run() {
  for (;;) {
    app_.PollKey();
    if (app_.state.helpRequested) {
      app_.state.helpTopic = "A - Area";
      ShowHelp(app_);
      app_.Redraw();
      continue;
    }
    const std::string key = app_.state.lastKey;
    bool changed = false;
    if (key.size() == 2 && key[0] == '\0') {
      changed = HandleExtended(KeyCodeAt(key, 2));
    } else if (key.size() == 1) {
      if (key[0] == key::Esc) break;
      changed = HandleCharacter(key[0]);
    }
    if (changed) app_.Redraw();
  }
  app_.popups.PopupsClose();
}

}  // namespace

std::string_view AreaInstructionLine(int k) {
  if (k < 1 || k > 5) return {};
  return kInstructions.substr(static_cast<std::size_t>(kInstructionWidth * (k - 1)),
                              kInstructionWidth);
}

std::vector<std::size_t> SearchAreaCodes(std::string_view text, std::size_t limit) {
  std::vector<std::size_t> found;
  if (text.empty()) return found;
  std::string region;
  for (std::size_t i = 0; i < kAreaCodes.size() && found.size() < limit; ++i) {
    const AreaCode& entry = kAreaCodes[i];
    // Compared over the full blank-padded width, so trailing blanks in the text can match.
    region.assign(kAreaRegionWidth, ' ');
    for (std::size_t c = 0; c < entry.region.size(); ++c) region[c] = Upper(entry.region[c]);
    // The instructions promise that typing a code finds its region.
    if (region.find(text) != std::string::npos || entry.code.starts_with(text))
      found.push_back(i);
  }
  return found;
}

SearchEdit EditAreaSearch(std::string& text, char key) {
  if (key == key::Backspace) {
    if (text.empty()) return SearchEdit::kNone;
    text.pop_back();
    return SearchEdit::kRemoved;
  }
  const char c = Upper(key);
  if (c < 32 || c > 90 || text.size() + 1 >= kAreaSearchLimit) return SearchEdit::kNone;
  text.push_back(c);
  return SearchEdit::kAppended;
}

void AreaCodes(App& app) {
  AreaScreen screen(app);
  screen.Open();
  screen.Run();
}
