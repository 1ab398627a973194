#include "directory/directory_file.h"

#include "shell/app.h"
#include "shell/directory_screen.h"
#include "shell/help_notice_shell_exit.h"

// Interim directory file; replaced by the full implementation.
std::string FormatDirectory(const DirectoryTable& table, int count) {
  std::string s = std::to_string(count) + "\r\n";
  for (int i = 1; i <= count; ++i) s += table.At(i) + "\r\n";
  return s;
}

bool ParseDirectory(std::string_view data, DirectoryTable& table, int& count) {
  count = 0;
  size_t pos = 0;
  while (pos < data.size() && data[pos] == ' ') ++pos;
  long n = 0;
  while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9' && n <= kMaxEntries)
    n = n * 10 + (data[pos++] - '0');
  while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9') ++pos;
  if (n > kMaxEntries) n = kMaxEntries;
  const size_t eol = data.find('\n', pos);
  pos = eol == std::string_view::npos ? data.size() : eol + 1;
  for (int i = 1; i <= n; ++i) {
    if (pos + 91 > data.size() && pos + 89 > data.size()) return false;
    table.At(i) = std::string(data.substr(pos, 89));
    count = i;
    pos += 91;
  }
  return true;
}

void LoadDirectory(App& app) {
  app.state.entryCount = 0;
  if (!app.platform.files.Exists("phonelis")) {
    DirectoryTable t;
    t.At(1) = PadField("Sample Entry", 21) + PadField("555-0100", 30) + PadField("Delete me", 38);
    if (!app.platform.files.WriteAtomic("phonelis", FormatDirectory(t, 1))) DiskError(app);
  }
  auto data = app.platform.files.ReadAll("phonelis");
  if (!data) DiskError(app);
  int count = 0;
  const bool whole = ParseDirectory(*data, app.directory, count);
  app.state.entryCount = count;
  if (!whole) DiskError(app);
}

void SaveDirectory(App& app) {
  app.popups.PopupsClose();
  PopupParams& p = app.state.popup;
  p.window = 1;
  p.column = 20;
  p.row = 8;
  p.width = 41;
  p.height = 1;
  p.frameColor = 7;
  p.openTextColor = 15;
  app.popups.PopupOpen();
  app.win.WinPrint(1, " Please Wait While I Update The Entries.");
  app.Redraw();
  if (app.state.entryCount > kMaxEntries) app.state.entryCount = kMaxEntries;
  if (!app.platform.files.WriteAtomic("phonelis", FormatDirectory(app.directory, app.state.entryCount)))
    DiskError(app);
  app.popups.PopupsClose();
  ShowList(app);
}
