#include "directory/directory_file.h"

#include <algorithm>
#include <memory>

#include "directory/directory_screen.h"
#include "runtime/app.h"
#include "runtime/notices.h"

namespace {

constexpr const char* kDirectoryFile = "phonelis";
constexpr size_t kLineBytes = kEntryLength + 2;  // the entry and its CR LF

PhoneEntry SampleEntry() {
  return PadField("Dolvane Sample Entry", kNameWidth) + PadField("555-0100", kNumberWidth) +
         PadField("Press Del to remove me, Ins to add", kNotesWidth);
}

// Skips the rest of the count line and its end: CR, LF or CR LF, whichever comes first.
size_t SkipLine(std::string_view data, size_t pos) {
  const size_t end = data.find_first_of("\r\n", pos);
  if (end == std::string_view::npos) return data.size();
  if (data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n') return end + 2;
  return end + 1;
}

}  // namespace

std::string FormatDirectory(const DirectoryTable& table) {
  const int count = table.Count();
  std::string s = std::to_string(count) + "\r\n";
  s.reserve(s.size() + kLineBytes * static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) {
    const PhoneEntry& e = table.At(i);
    // A malformed entry must not shift every later line of the file.
    if (e.size() == static_cast<size_t>(kEntryLength))
      s += e;
    else
      s += PadField(e, kEntryLength);
    s += "\r\n";
  }
  return s;
}

bool ParseDirectory(std::string_view data, DirectoryTable& table) {
  int count = 0;
  size_t pos = data.find_first_not_of(' ');
  if (pos == std::string_view::npos) pos = data.size();
  long announced = 0;
  while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9') {
    announced = std::min<long>(announced * 10 + (data[pos] - '0'), kMaxEntries + 1);
    ++pos;
  }
  announced = std::min<long>(announced, kMaxEntries);  // and no digits at all is an empty table
  pos = SkipLine(data, pos);

  bool whole = true;
  for (int i = 1; i <= announced; ++i) {
    // Entries are fixed 91-byte records; line ends are not looked for. A last entry that lacks
    // only its line end is still whole.
    if (data.size() - pos < static_cast<size_t>(kEntryLength)) {
      whole = false;
      break;
    }
    table.At(i).assign(data.substr(pos, kEntryLength));
    count = i;
    pos = std::min(data.size(), pos + kLineBytes);
  }
  for (int i = count + 1; i <= kTableSlots; ++i) table.At(i).assign(kEntryLength, ' ');
  table.SetCount(count);
  return whole;
}

void LoadDirectory(App& app) {
  DirectoryTable& directory = app.directory;
  directory.SetCount(0);
  Files& files = app.platform.files;
  if (!files.Exists(kDirectoryFile)) {
    // On the heap: a table on the stack would take its room there at every load.
    auto first = std::make_unique<DirectoryTable>();
    first->At(1) = SampleEntry();
    first->SetCount(1);
    if (!files.WriteAtomic(kDirectoryFile, FormatDirectory(*first))) DiskError(app);
  }
  const std::optional<std::string> data = files.ReadAll(kDirectoryFile);
  if (!data) {
    for (PhoneEntry& e : directory.slots) e = BlankEntry();
    DiskError(app);
  }
  // A load that failed part-way keeps the entries read before the failure, and counts them.
  if (!ParseDirectory(*data, directory)) DiskError(app);
}

void SaveDirectory(App& app) {
  app.popups.CloseAll();
  app.popups.Open({.column = 20, .row = 8, .width = 41, .height = 1, .frameColor = kWhite,
                   .textColor = kBrightWhite});
  app.win.WinPrint(kPopupWindow, " Please Wait While I Update The Entries.");
  app.Redraw();
  // The rewrite goes to a temporary file renamed over the old one: a failed save leaves the
  // previous directory file whole.
  if (!app.platform.files.WriteAtomic(kDirectoryFile, FormatDirectory(app.directory)))
    DiskError(app);
  app.popups.CloseAll();
  ShowList(app);
}
