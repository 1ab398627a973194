#pragma once

class App;

// Frame, column titles and key help into window 0 (no refresh).
void DrawDirectoryScreen(App& app);
// The page holding the selection; `highlight` paints the selected row in the highlight colours,
// `refresh` ends with Redraw.
void ShowList(App& app, bool highlight = true, bool refresh = true);
