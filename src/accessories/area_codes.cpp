#include "accessories/area_codes.h"

#include <algorithm>
#include <array>
#include <string>

#include "numbering/area_code_table.h"
#include "platform/cp437_literal.h"
#include "platform/ascii_text.h"
#include "runtime/popup_screen.h"
#include "screen/text.h"

namespace {

// The stored text runs its words together where the 49-character lines break.
constexpr std::string_view kInstructions =
    "Type the first few characters of the city, state,"
    "or province you are searching for, or type in the"
    "area code to find the matching location.         "
    "Also use: ↑, ↓, Page Up, Page Down, Home, and End"
    "to scroll the listing.  Escape to exit.          "_cp437;
// Line k is cut out by position, so a blank lost from any line would shift all the later ones; the
// assertion on the total of 245 characters guards against that.
constexpr int kInstructionWidth = 49;
static_assert(kInstructions.size() == 5 * kInstructionWidth);

constexpr int kFirstListRow = 11;

// A state's entries shown a list at a time: a group longer than the list takes several pages.
constexpr std::size_t CountPages() {
  std::size_t n = 0;
  for (const AreaGroup& g : kAreaGroups)
    n += (static_cast<std::size_t>(g.last - g.first) + kAreaListRows) / kAreaListRows;
  return n;
}

constexpr std::array<AreaPage, CountPages()> MakePages() {
  std::array<AreaPage, CountPages()> pages{};
  std::size_t p = 0;
  for (const AreaGroup& g : kAreaGroups)
    for (int first = g.first; first <= g.last; first += static_cast<int>(kAreaListRows))
      pages[p++] = {first, std::min(g.last, first + static_cast<int>(kAreaListRows) - 1)};
  return pages;
}

constexpr auto kPages = MakePages();
constexpr int kPageCount = static_cast<int>(kPages.size());

// The finder's window and what it shows; the page is an index into kPages.
class AreaScreen {
 public:
  explicit AreaScreen(PopupScreen& app) : app_(app) {}

  void Open();
  void Run();

 private:
  void ClearList();
  void ShowEntry(int row, const AreaCode& entry);
  void ShowPage();
  void ShowSearchText(SearchEdit edit);
  void Search();
  // True when the key changed the screen.
  bool HandleExtended(int code);
  bool HandleCharacter(char c);

  PopupScreen& app_;
  int page_ = 0;
  std::string text_;
};

void AreaScreen::Open() {
  app_.popups.Open({.column = 24, .row = 2, .width = 56, .height = 23, .textColor = kYellow});
  WindowLayer& w = app_.win;
  w.WinSetFrame(kPopupWindow, 2, kYellow, kBlack);

  w.WinPrintAt(kPopupWindow, 10, 1, Repeat("─"_cp437, 45) + std::string("┬"_cp437) + Repeat("─"_cp437, 10));

  w.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  for (int k = 1; k <= 5; ++k) {
    w.WinPrintAt(kPopupWindow, k, 6, AreaInstructionLine(k));
  }

  w.WinSetColor(kPopupWindow, kWhite, kBlack);
  w.WinPrintAt(kPopupWindow, 6, 8, BoxRow("╔═╗"_cp437, {31}));
  w.WinPrintAt(kPopupWindow, 7, 8, BoxRow("║ ║"_cp437, {31}));
  w.WinPrintAt(kPopupWindow, 8, 8, BoxRow("╚═╝"_cp437, {31}));

  w.WinSetColor(kPopupWindow, kLightCyan, kBlack);
  w.WinPrintAt(kPopupWindow, 9, 8, "     CITY, STATE OR PROVINCE           AREA CODE");

  w.WinSetColor(kPopupWindow, kBlink | kBrightWhite, kBlack);
  w.WinPrintAt(kPopupWindow, 7, 10, "_");

  ShowPage();
  app_.Redraw();
}

void AreaScreen::ClearList() {
  static const std::string kRow = std::string(44, ' ') + std::string("│"_cp437) + std::string(9, ' ');
  app_.win.WinSetColor(kPopupWindow, kYellow, kBlack);
  for (int r = 0; r < static_cast<int>(kAreaListRows); ++r) {
    app_.win.WinPrintAt(kPopupWindow, kFirstListRow + r, 2, kRow);
  }
  app_.win.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
}

void AreaScreen::ShowEntry(int row, const AreaCode& entry) {
  app_.win.WinPrintAt(kPopupWindow, row, 3, entry.region());
  app_.win.WinPrintAt(kPopupWindow, row, 51, entry.code());
}

void AreaScreen::ShowPage() {
  ClearList();
  const AreaPage p = kPages[page_];
  for (int i = p.first; i <= p.last; ++i) ShowEntry(kFirstListRow + i - p.first, kAreaCodes[i - 1]);
}

void AreaScreen::ShowSearchText(SearchEdit edit) {
  WindowLayer& w = app_.win;
  w.WinSetColor(kPopupWindow, kBrightWhite, kBlack);
  w.WinPrintAt(kPopupWindow, 7, 10, text_);
  w.WinSetColor(kPopupWindow, kBlink | kBrightWhite, kBlack);
  // The trailing blank wipes the character Backspace just removed.
  w.WinPrint(kPopupWindow, edit == SearchEdit::kRemoved ? "_ " : "_");
}

void AreaScreen::Search() {
  ClearList();
  int row = kFirstListRow;
  for (std::size_t i : SearchAreaCodes(text_)) ShowEntry(row++, kAreaCodes[i]);
}

bool AreaScreen::HandleExtended(int code) {
  switch (code) {
    case keys::kDown:
    case keys::kPgDn:
      if (page_ + 1 >= kPageCount) return false;
      ++page_;
      break;
    case keys::kUp:
    case keys::kPgUp:
      if (page_ == 0) return false;
      --page_;
      break;
    case keys::kHome:
      page_ = 0;
      break;
    case keys::kEnd:
      page_ = kPageCount - 1;
      break;
    default:
      return false;
  }
  ShowPage();
  return true;
}

bool AreaScreen::HandleCharacter(char c) {
  const SearchEdit edit = EditAreaSearch(text_, c);
  if (edit == SearchEdit::kNone) return false;
  ShowSearchText(edit);
  // An emptied text starts no search, so the previous matches stay listed until another key
  // replaces them.
  if (!text_.empty()) Search();
  return true;
}

void AreaScreen::Run() {
  static constexpr Key kOwnKeys[] = {keys::Down, keys::PgDn, keys::Up, keys::PgUp, keys::Home, keys::End};
  const ModalKeys modal{.helpTopic = help::kAreaCodes,
                        .drag = DragLimits{.leftmost = 2, .rightmost = 24, .topmost = 2, .bottom = 2},
                        .own = kOwnKeys};
  for (;;) {
    const Key key = app_.ReadModalKey(modal);
    if (key == keys::Esc) break;
    bool changed = false;
    if (key.IsPaste()) {
      // The first line, typed in: its characters only.
      for (const Key typed : app_.Pasted())
        if (typed.IsChar()) changed = HandleCharacter(typed.Character()) || changed;
    } else if (!key.IsMouse()) {
      changed = key.IsExtended() ? HandleExtended(key.ScanCode()) : HandleCharacter(key.Character());
    }
    if (changed) app_.Redraw();
  }
  app_.popups.CloseAll();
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
    const std::string_view name = entry.region();
    for (std::size_t c = 0; c < name.size(); ++c) region[c] = UpperAscii(name[c]);
    // The instructions promise that typing a code finds its region.
    if (region.find(text) != std::string::npos || entry.code().starts_with(text))
      found.push_back(i);
  }
  return found;
}

std::span<const AreaPage> AreaListPages() { return kPages; }

SearchEdit EditAreaSearch(std::string& text, char key) {
  if (key == keys::Backspace.Character()) {
    if (text.empty()) return SearchEdit::kNone;
    text.pop_back();
    return SearchEdit::kRemoved;
  }
  const char c = UpperAscii(key);
  if (c < 32 || c > 90 || text.size() + 1 >= kAreaSearchLimit) return SearchEdit::kNone;
  text.push_back(c);
  return SearchEdit::kAppended;
}

void AreaCodes(PopupScreen& app) {
  AreaScreen screen(app);
  screen.Open();
  screen.Run();
}
