#include "modem/call_log.h"

#include "runtime/app.h"
#include "runtime/notices.h"
#include "screen/clock_text.h"
#include "screen/text.h"

namespace {

std::string Fit(std::string_view text, size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

}  // namespace

std::string CallLogHeader() {
  return "        NAME                 NUMBER             DATE         TIME      ELAPSED\r\n" +
         std::string(79, '-') + "\r\n";
}

std::string CallLogLineStart(std::string_view name, bool keypadDial, std::string_view number,
                             std::string_view date, std::string_view time) {
  // A name or number from a damaged directory file may hold line ends or tabs: blanked, so every
  // call stays one line with its columns in place.
  std::string line = keypadDial ? "Manual Dial             #" : Fit(VisibleText(name), 21) + "   #";
  line += Fit(VisibleText(number), 17);
  line += "   ";
  line += Fit(date, 10);
  line += "    ";
  line += Fit(time, 8);
  line += "    ";
  return line;
}

std::string CallLogLineEnd(std::string_view elapsed) { return Fit(elapsed, 8) + "\r\n"; }

bool StartLogLine(App& app) {
  Files& files = app.platform.files;
  CallLogState& log = app.callLog;
  const std::string path = app.DataFile(kCallLogName);
  log.newFile = !files.Exists(path);
  std::string data;
  if (log.newFile) {
    data = CallLogHeader();
  } else {
    // A line left without its duration (the program was killed, or completing it failed) is
    // ended first, so the new line does not run on behind it.
    const auto old = files.ReadAll(path);
    if (old && !old->empty() && old->back() != '\n') data = "\r\n";
  }
  const bool keypad = app.dial.mode != DialMode::DirectoryEntry;
  const int s = app.directory.selection;
  const std::string name =
      (!keypad && s >= 1 && s <= kTableSlots) ? app.directory.At(s).substr(0, 21) : "";
  data += CallLogLineStart(name, keypad, app.dial.dialNumber, app.platform.clock.DateText(),
                           app.platform.clock.TimeText());
  // Pending only once the start is on disk: a duration must never be appended to a line that
  // was not written.
  if (!files.Append(path, data)) {
    app.exitMessages.Set(kCallLogName, "cannot log a call in " + path + ": " + files.LastFailure().Brief());
    return false;  // the caller ends the call, then shows the disk-error notice
  }
  log.newFile = false;
  log.pending = true;
  return true;
}

void CompleteLogLine(App& app) {
  CallLogState& log = app.callLog;
  if (!log.pending) return;
  log.pending = false;
  Files& files = app.platform.files;
  const std::string path = app.DataFile(kCallLogName);
  // A log deleted meanwhile is not recreated without its header; the next logged call starts it.
  if (!files.Exists(path)) return;
  // Called from the key reader anywhere in the program: a failure here must not throw the user
  // out of what they are doing. The next line start ends the unfinished line.
  files.Append(path,
               CallLogLineEnd(ElapsedClockTime(app.dial.callStartTime, app.platform.clock.TimeText())));
}

void ViewCallLog(App& app) {
  const std::string path = app.DataFile(kCallLogName);
  if (!app.platform.files.Exists(path)) ShowNotice(app, kNoticeLogMissing);
  std::vector<std::string> viewer = FindViewer(app);
  if (viewer.empty()) ShowNotice(app, kNoticeViewerMissing);
  viewer.push_back(path);
  RunExternal(app, viewer);
  app.Redraw();
}
