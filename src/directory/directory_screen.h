#pragma once
// The directory screen in window 0: frame, column titles, key help and the page of entries.
#include <span>

class App;

// Frame, column titles and key help into window 0 (no refresh).
void DrawDirectoryScreen(App& app);
// The page holding the selection; `highlight` paints the selected row in the highlight colours,
// `refresh` ends with Redraw.
void ShowList(App& app, bool highlight = true, bool refresh = true);

// One key of the key help in rows 19-24: the key as shown, and what it does.
struct KeyHelp {
  const char* key;
  const char* text;
};
std::span<const KeyHelp> DirectoryKeyHelp();
