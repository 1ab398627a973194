#include "modem/call_log.h"

#include "platform/clock.h"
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

std::string IncomingLogLine(std::string_view name, std::string_view number, std::string_view date,
                            std::string_view time, std::string_view elapsed) {
  std::string line = CallLogLineStart(name, false, number, date, time);
  line.replace(21, 3, "in ");
  return line + CallLogLineEnd(elapsed);
}

std::string CallLogLineEnd(std::string_view elapsed) { return Fit(elapsed, 8) + "\r\n"; }

namespace {

bool StartLogLineWith(App& app, const std::string& lineStart) {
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
  data += lineStart;
  // Pending only once the start is on disk: a duration must never be appended to a line that
  // was not written.
  if (!files.Append(path, data)) {
    app.exitMessages.Set(kCallLogName, "cannot log a call in " + path + ": " + files.LastFailure().Brief());
    return false;  // the caller ends the call, then shows the disk-error notice
  }
  log.newFile = false;
  log.pending = true;
  log.pendingStart = lineStart;
  const auto stamp = files.Stamp(path);
  log.sizeAfterStart = stamp ? stamp->size : -1;
  return true;
}

}  // namespace

bool StartLogLine(App& app) {
  const bool keypad = app.dial.mode != DialMode::DirectoryEntry;
  const int s = app.directory.selection;
  const std::string name =
      (!keypad && s >= 1 && s <= kTableSlots) ? app.directory.At(s).substr(0, 21) : "";
  return StartLogLineWith(app, CallLogLineStart(name, keypad, app.dial.dialNumber, app.platform.clock.DateText(),
                                                app.platform.clock.TimeText()));
}

bool StartIncomingLogLine(App& app, std::string_view name, std::string_view number) {
  std::string start =
      CallLogLineStart(name, false, number, app.platform.clock.DateText(), app.platform.clock.TimeText());
  start.replace(21, 3, "in ");
  return StartLogLineWith(app, start);
}

namespace {

// Whole lines appended, ending first a line another program left open.
void AppendLines(App& app, const std::string& path, std::string lines) {
  Files& files = app.platform.files;
  if (!files.Exists(path)) {
    lines = CallLogHeader() + lines;
  } else if (const auto old = files.ReadAll(path); old && !old->empty() && old->back() != '\n') {
    lines = "\r\n" + lines;
  }
  if (!files.Append(path, lines))
    app.exitMessages.Set(kCallLogName, "cannot log a call in " + path + ": " + files.LastFailure().Brief());
}

void WriteQueued(App& app) {
  CallLogState& log = app.callLog;
  if (log.queued.empty()) return;
  std::string lines;
  for (const std::string& l : log.queued) lines += l;
  log.queued.clear();
  AppendLines(app, app.DataFile(kCallLogName), lines);
}

}  // namespace

void LogIncomingCall(App& app, std::string_view name, std::string_view number) {
  if (!app.config.logCalls) return;
  Clock& clock = app.platform.clock;
  app.callLog.queued.push_back(IncomingLogLine(name, number, clock.DateText(), clock.TimeText(), "00:00:00"));
  if (!app.callLog.pending) WriteQueued(app);
}

void CompleteLogLine(App& app) {
  CallLogState& log = app.callLog;
  if (!log.pending) return;
  log.pending = false;
  Files& files = app.platform.files;
  const std::string path = app.DataFile(kCallLogName);
  // A log deleted meanwhile is not recreated without its header; the next logged call starts it.
  if (!files.Exists(path)) {
    WriteQueued(app);
    return;
  }
  // Called from the key reader anywhere in the program: a failure here must not throw the user
  // out of what they are doing. The next line start ends the unfinished line.
  const std::string end = CallLogLineEnd(ElapsedClockTime(app.dial.callStartTime, app.platform.clock.TimeText()));
  const auto stamp = files.Stamp(path);
  if (stamp && log.sizeAfterStart >= 0 && stamp->size != log.sizeAfterStart) {
    // Another program wrote behind the open line: the call gets a whole line of its own.
    AppendLines(app, path, log.pendingStart + end);
  } else {
    files.Append(path, end);
  }
  WriteQueued(app);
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
