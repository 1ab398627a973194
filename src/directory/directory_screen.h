#pragma once
// The directory screen in window 0: frame, column titles, key help and the page of entries.
#include <cstddef>
#include <span>
#include <string_view>

class DirectoryTable;
class PopupScreen;
class WindowLayer;
struct AppConfig;

// The directory screen as a feature draws and moves on it: the pop-up screen, the table and the
// settings that give the list its colours. The program layer makes one from App; it is a handle of
// references, passed by value.
struct DirectoryView {
  PopupScreen& screen;
  DirectoryTable& table;
  const AppConfig& colors;
};

// One cell of the key help in rows 19-24: the key as shown, and what it does.
struct KeyHelp {
  std::string_view key;
  std::string_view what;
};
// The key help's room: four cells a row, six rows.
inline constexpr std::size_t kKeyHelpCells = 24;

// Frame, column titles and the key help (its cells row by row, as many as there is room for) into
// window 0 (no refresh).
void DrawDirectoryScreen(WindowLayer& win, const AppConfig& colors, std::span<const KeyHelp> keyHelp);
// Entries the list shows at a time: a page.
inline constexpr int kListRows = 14;

// The page holding the selection; `highlight` paints the selected row in the highlight colours,
// `refresh` ends with Redraw.
void ShowList(DirectoryView view, bool highlight = true, bool refresh = true);
