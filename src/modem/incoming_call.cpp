#include "modem/incoming_call.h"

#include <algorithm>
#include <cmath>

#include "numbering/callee.h"
#include "modem/call_log.h"
#include "modem/dialer.h"
#include "platform/phone_numbers.h"
#include "records/number_match.h"
#include "screen/text.h"

namespace {

constexpr int kWidth = 44;      // the pop-up's text columns
constexpr int kTextRows = 7;    // title, caller lines, the keys
constexpr int kRow = 15, kColumn = 19;
constexpr const char* kTitle = "INCOMING CALL";

std::string Fit(std::string_view text, size_t width) {
  std::string s = VisibleText(text);
  if (s.size() > width) s.resize(width);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::vector<std::string> CallerLines(const DirectoryTable& table, const std::vector<int>& entries,
                                     const NetworkCaller& caller, const std::string& place,
                                     const std::string& localTime, size_t width, size_t maxLines) {
  std::vector<std::string> lines;
  auto add = [&](std::string_view text) {
    if (lines.size() < maxLines) lines.push_back(Fit(text, width));
  };
  if (entries.size() == 1) {
    const std::string_view e = table.At(entries[0]);
    add(TrimRight(e.substr(kNameStart, kNameWidth)));
    add(TrimRight(e.substr(kNumberStart, kNumberWidth)));
    if (!place.empty()) add(place);
    if (!localTime.empty()) add("Local time there: " + localTime);
    const std::string notes = TrimRight(e.substr(kNotesStart, kNotesWidth));
    if (!notes.empty()) add(notes);
    return lines;
  }
  if (entries.size() > 1) {
    add(std::to_string(entries.size()) + " entries have " + caller.number + ":");
    const size_t room = maxLines - lines.size();
    for (size_t i = 0; i < entries.size() && lines.size() < maxLines; ++i) {
      if (i + 1 == room && entries.size() > room) {
        add("and " + std::to_string(entries.size() - i) + " more");
        break;
      }
      add(TrimRight(table.At(entries[i]).substr(kNameStart, kNameWidth)));
    }
    return lines;
  }
  if (!caller.number.empty()) add(caller.number);
  if (!caller.number.empty() && !place.empty()) add(place);
  if (!caller.name.empty()) add(caller.name);
  if (caller.number.empty() && caller.name.empty()) {
    if (caller.withheld == Withheld::Private) add("Private");
    if (caller.withheld == Withheld::OutOfArea) add("Out of area");
  }
  return lines;
}

std::string CallerLogName(const DirectoryTable& table, const std::vector<int>& entries,
                          const NetworkCaller& caller) {
  if (!entries.empty()) return TrimRight(table.At(entries[0]).substr(kNameStart, kNameWidth));
  if (!caller.name.empty()) return caller.name;
  if (caller.withheld == Withheld::Private) return "Private";
  if (caller.withheld == Withheld::OutOfArea) return "Out of area";
  return "Unknown caller";
}

IncomingCalls::IncomingCalls() = default;
IncomingCalls::~IncomingCalls() = default;

IncomingCalls* IncomingCallsOf(App& app) { return dynamic_cast<IncomingCalls*>(app.keyWaitWatch); }

int IncomingCalls::WaitFd(App& app) { return app.dial.portWatched ? app.platform.serial.WaitFd() : -1; }

int IncomingCalls::DueInMs(App& app) {
  if (!ringing_) return -1;
  const double left =
      kRingingOverSeconds - SecondsBetween(lastRing_, app.platform.clock.SecondsSinceMidnight());
  return left <= 0 ? 0 : static_cast<int>(std::ceil(left * 1000.0));
}

void IncomingCalls::Serve(App& app) {
  TakeModem(app);
  if (ringing_ && DueInMs(app) == 0) Over(app);
}

void IncomingCalls::TakeModem(App& app) {
  if (!app.dial.portWatched) return;
  SerialPort& port = app.platform.serial;
  if (!port.IsOpen() || port.LineDown()) {
    // The device went away (a pty closed, a USB modem pulled): the watch stops; the next dial
    // finds the port as it is.
    app.dial.portWatched = false;
    return;
  }
  std::string bytes;
  // A modem that never stops talking cannot keep the program here: the rest waits for the next pass.
  while (bytes.size() < 4096 && port.HasChar()) {
    const int c = port.ReadChar();
    if (c < 0) break;
    bytes += static_cast<char>(c);
  }
  if (bytes.empty()) return;
  bool heard = false, changed = false;
  for (const std::string& text : lines_.Feed(bytes)) {
    const ModemLine line = ReadModemLine(text);
    if (line.kind == ModemLine::Kind::Other) continue;
    if (!ringing_) {
      ringing_ = true;
      dismissed_ = false;
      caller_ = {};
      entries_.clear();
      changed = true;
    }
    heard = true;
    changed = caller_.Take(line) || changed;
  }
  if (heard) Ring(app, changed);
}

void IncomingCalls::Ring(App& app, bool changed) {
  lastRing_ = app.platform.clock.SecondsSinceMidnight();
  if (!changed) return;
  entries_ = caller_.number.empty()
                 ? std::vector<int>{}
                 : MatchingEntries(app.directory, NumberMatcher(caller_.number, DefaultRegion()));
  if (!dismissed_) Show(app);
}

void IncomingCalls::Show(App& app) {
  WindowLayer& win = app.win;
  std::string localTime, place;
  if (entries_.size() == 1) {
    const std::string number = TrimRight(app.directory.At(entries_[0]).substr(kNumberStart, kNumberWidth));
    localTime = CalleeLocalTime(number, app.platform.clock.UnixSeconds()).value_or("");
    place = CalleePlace(number).value_or("");
  } else if (entries_.empty() && !caller_.number.empty()) {
    place = CalleePlace(caller_.number).value_or("");
  }
  const std::vector<std::string> lines =
      CallerLines(app.directory, entries_, caller_, place, localTime, kWidth - 2, kTextRows - 2);
  app.popups.Open({.window = kCallWindow, .column = kColumn, .row = kRow, .width = kWidth,
                   .height = kTextRows, .frameColor = kLightRed, .textColor = kBrightWhite});
  win.WinSetColor(kCallWindow, kBlink | kYellow, kBlack);
  win.WinPrintAt(kCallWindow, 1, (kWidth - static_cast<int>(std::string_view(kTitle).size())) / 2 + 1, kTitle);
  win.WinSetColor(kCallWindow, kBrightWhite, kBlack);
  if (lines.empty()) win.WinPrintAt(kCallWindow, 2, 2, "Ringing");
  for (size_t i = 0; i < lines.size(); ++i) {
    win.WinSetColor(kCallWindow, i == 0 ? kBrightWhite : kLightCyan, kBlack);
    win.WinPrintAt(kCallWindow, static_cast<int>(i) + 2, 2, lines[i]);
  }
  win.WinSetColor(kCallWindow, kLightCyan, kBlack);
  win.WinPrintAt(kCallWindow, kTextRows, kWidth - 12, "Esc");
  win.WinSetColor(kCallWindow, kBrightWhite, kBlack);
  win.WinPrint(kCallWindow, " - Close");
  win.WinToTop(kCallWindow);
  shown_ = true;
  app.Redraw();
}

void IncomingCalls::Hide(App& app) {
  if (!shown_) return;
  shown_ = false;
  app.win.WinHide(kCallWindow);
  app.Redraw();
}

void IncomingCalls::Over(App& app) {
  ringing_ = false;
  Hide(app);
  LogIncomingCall(app, CallerLogName(app.directory, entries_, caller_), caller_.number);
}

bool IncomingCalls::TakeKey(App& app, Key key) {
  if (!shown_ || key != keys::Esc) return false;
  dismissed_ = true;
  Hide(app);
  return true;
}

void IncomingCalls::End(App& app) {
  if (ringing_) Over(app);
}
