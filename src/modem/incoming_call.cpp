/*
 * Turns what the modem's port and the softphone's link report into one ringing call, shown in a
 * pop-up and then logged. Serve is the pass: it reads the modem, then the softphone, and both fill
 * caller_ and end in Ring, which finds the directory entries and calls Show. Over ends an
 * unanswered call and logs it, while Answer starts a timed log line in app.dial instead. WaitFd
 * and DueInMs tell the key wait what may wake it and when, and TakeKey sees keys while the pop-up
 * is up. ringing_ guards the whole: it is cleared as a call ends, so that a late event does not
 * log it again.
 */
#include "modem/incoming_call.h"

#include <algorithm>
#include <cmath>

#include "numbering/callee.h"
#include "modem/call_log.h"
#include "modem/dialer.h"
#include "platform/clock.h"
#include "platform/phone_numbers.h"
#include "platform/serial.h"
#include "platform/text_codec.h"
#include "records/number_match.h"
#include "screen/text.h"

namespace {

constexpr int kWidth = 44;      // the pop-up's text columns
// The title has row 1 and the keys row 7, which leaves rows 2 to 6: Show asks CallerLines for 7 -
// 2 = 5 lines of 44 - 2 = 42 characters.
constexpr int kTextRows = 7;    // title, caller lines, the keys
constexpr int kRow = 15, kColumn = 19;
constexpr const char* kTitle = "INCOMING CALL";

// What the softphone sends is UTF-8 from the far side: code page 437, one line, cut.
std::string ReplyCut(std::string_view utf8) {
  // Cut before converting, so an endless name costs little: 160 bytes hold 40 characters even at
  // UTF-8's longest, 4 bytes each.
  std::string s = Utf8ToCp437(utf8.substr(0, 160)).bytes;
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return s.substr(0, 40);
}

std::string Fit(std::string_view text, size_t width) {
  std::string s = VisibleText(text);
  // The cut comes before the trimming, so a cut just behind a blank leaves no blank at the end.
  if (s.size() > width) s.resize(width);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::vector<std::string> CallerLines(const DirectoryTable& table, const std::vector<int>& entries,
                                     const NetworkCaller& caller, const std::string& place,
                                     const std::string& localTime, size_t width, size_t maxLines) {
  std::vector<std::string> lines;
  // Lines past maxLines are dropped silently, so the order of the calls below is the order of
  // importance.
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
    // Cannot wrap below zero, since add never lets lines grow past maxLines.
    const size_t room = maxLines - lines.size();
    for (size_t i = 0; i < entries.size() && lines.size() < maxLines; ++i) {
      // The last free line tells how many are left out, but only if they do not all fit. With
      // maxLines 5 the count line leaves room 4: of 6 entries three names are shown, then at i = 3
      // "and 3 more"; 4 entries are all named.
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
  // The reason for withholding is told only when nothing else is known. With no reason either, the
  // result is empty and Show prints "Ringing".
  if (caller.number.empty() && caller.name.empty()) {
    if (caller.withheld == Withheld::Private) add("Private");
    if (caller.withheld == Withheld::OutOfArea) add("Out of area");
  }
  return lines;
}

std::string CallerLogName(const DirectoryTable& table, const std::vector<int>& entries,
                          const NetworkCaller& caller) {
  // Several entries may share the number; the first one stands for them all in the log.
  if (!entries.empty()) return TrimRight(table.At(entries[0]).substr(kNameStart, kNameWidth));
  if (!caller.name.empty()) return caller.name;
  if (caller.withheld == Withheld::Private) return "Private";
  if (caller.withheld == Withheld::OutOfArea) return "Out of area";
  return "Unknown caller";
}

IncomingCalls::IncomingCalls() = default;
IncomingCalls::~IncomingCalls() = default;

// Null when the app has no watch or one of another type, so callers must test the result.
IncomingCalls* IncomingCallsOf(App& app) { return dynamic_cast<IncomingCalls*>(app.Watch()); }

// There is room for one descriptor, so a softphone link goes before the modem's port; -1 means
// there is none to wait on.
int IncomingCalls::WaitFd(App& app) {
  if (link_) return link_->WaitFd();
  return app.dial.portWatched ? app.platform.serial.WaitFd() : -1;
}

// The same host and port again keep the connection as it is. Any other address, or an empty host,
// destroys the link, and with it what an earlier Link() pointed to.
void IncomingCalls::UseSoftphone(const std::string& host, int port) {
  if (host.empty()) {
    link_.reset();
  } else if (!link_ || !link_->Same(host, port)) {
    link_ = std::make_unique<BaresipLink>(host, port);
  }
}

int IncomingCalls::DueInMs(App& app) {
  if (!ringing_) return -1;
  // SecondsBetween carries this over midnight: a last ring at 86398 read at 1 is 3 s ago, which
  // leaves 5000 ms. Rounding up matters because 0 means the ringing is over: 0.4 ms left must give
  // 1.
  const double left =
      kRingingOverSeconds - SecondsBetween(lastRing_, app.platform.clock.SecondsSinceMidnight());
  return left <= 0 ? 0 : static_cast<int>(std::ceil(left * 1000.0));
}

void IncomingCalls::Serve(App& app) {
  // The port is read before the silence is tested, so a ring already waiting there renews
  // lastRing_ and the call is not ended by mistake.
  TakeModem(app);
  TakeSoftphone(app);
  // A softphone says when the call is over; only a modem's silence is timed.
  if (ringing_ && !answerable_ && DueInMs(app) == 0) Over(app);
}

void IncomingCalls::TakeSoftphone(App& app) {
  if (!link_ || link_->Lent()) return;
  std::string error;
  // A lost connection is made again at a clock tick, never with a wake-up of its own.
  if (!link_->Keep(app, false, error)) return;
  for (const BaresipMessage& m : link_->Take()) TakeEvent(app, m);
}

void IncomingCalls::TakeEvent(App& app, const BaresipMessage& m) {
  // An event without an id is no use: the id is what accept and hangup name, and what CALL_CLOSED
  // is matched by.
  if (m.kind != BaresipMessage::Kind::Event || m.eventClass != "call" || m.id.empty()) return;
  if (m.type == "CALL_INCOMING" && m.direction != "outgoing") {
    // A flood of calls, or one told twice: one pop-up, for the first while it rings.
    if (ringing_) return;
    ringing_ = true;
    answerable_ = true;
    dismissed_ = false;
    callId_ = m.id;
    caller_ = {};
    caller_.number = ReplyCut(NumberOfCaller(m.peer));
    // sip:anonymous@anonymous.invalid and the like: a caller who withheld the number.
    if (caller_.number.find_first_of("0123456789") == std::string::npos) caller_.number.clear();
    caller_.name = ReplyCut(m.peerName);
    if (caller_.number.empty() && caller_.name.empty()) caller_.withheld = Withheld::Private;
    // The whole caller is known from this one event, so it always counts as a change; Ring also
    // replaces the entries of the call before.
    Ring(app, true);
    return;
  }
  if (m.id != callId_) return;
  if (m.type == "CALL_CLOSED") {
    // After Answer or Reject ringing_ is already false: the close then just forgets the id and
    // logs nothing more.
    if (ringing_) Over(app);
    callId_.clear();
  }
}

// Needs link_, which TakeKey has tested. callId_ is kept for the CALL_CLOSED to come, and Over is
// not used, since the log line started here takes the place of the one it writes.
void IncomingCalls::Answer(App& app) {
  ringing_ = false;
  Hide(app);
  link_->Send("accept", callId_, "dolvane-accept");
  // Timed as a dialed call is: the clock line counts it, F10 or the next dial ends its log line.
  CompleteLogLine(app);
  DialState& d = app.dial;
  d.callStartTime = app.platform.clock.TimeText();
  d.callStartInstant = app.platform.clock.SecondsSinceMidnight();
  d.callTimerShown = true;
  // A log that cannot be written is said at the exit; no notice may leave the screen below.
  if (app.config.logCalls) StartIncomingLogLine(app, CallerLogName(app.directory, entries_, caller_), caller_.number);
  app.Redraw();
}

// Does not wait for the softphone to confirm: the pop-up goes and the call is logged at once.
void IncomingCalls::Reject(App& app) {
  link_->Send("hangup", callId_, "dolvane-reject");
  Over(app);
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
    // Other lines neither start a call nor count as a ring, so modem chatter does not keep the
    // pop-up up.
    if (line.kind == ModemLine::Kind::Other) continue;
    // The first telling line of a call clears the last caller and an earlier Esc. changed is set
    // so that the pop-up appears even before a number is known.
    if (!ringing_) {
      ringing_ = true;
      dismissed_ = false;
      caller_ = {};
      entries_.clear();
      changed = true;
    }
    heard = true;
    // Take stands first because || would skip it once changed is true, and the number or name on
    // later lines would be lost.
    changed = caller_.Take(line) || changed;
  }
  // Called once for all lines of the pass, so a number and a name that arrive together are looked
  // up and drawn once.
  if (heard) Ring(app, changed);
}

void IncomingCalls::Ring(App& app, bool changed) {
  // Renewed even when nothing new is known: a repeated ring puts off the end without a redraw.
  lastRing_ = app.platform.clock.SecondsSinceMidnight();
  if (!changed) return;
  entries_ = caller_.number.empty()
                 ? std::vector<int>{}
                 : MatchingEntries(app.directory, NumberMatcher(caller_.number, DefaultRegion()));
  // After Esc the entries are still brought up to date, because the log takes the name from them.
  if (!dismissed_) Show(app);
}

void IncomingCalls::Show(App& app) {
  WindowLayer& win = app.win;
  std::string localTime, place;
  // A single entry is placed by its stored number, an unknown caller by the number sent. For
  // several entries neither is worked out, as CallerLines would not show them.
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
  // Centers the title: (44 - 13) / 2 + 1 puts its 13 characters at column 16.
  win.WinPrintAt(kCallWindow, 1, (kWidth - static_cast<int>(std::string_view(kTitle).size())) / 2 + 1, kTitle);
  win.WinSetColor(kCallWindow, kBrightWhite, kBlack);
  if (lines.empty()) win.WinPrintAt(kCallWindow, 2, 2, "Ringing");
  for (size_t i = 0; i < lines.size(); ++i) {
    win.WinSetColor(kCallWindow, i == 0 ? kBrightWhite : kLightCyan, kBlack);
    win.WinPrintAt(kCallWindow, static_cast<int>(i) + 2, 2, lines[i]);
  }
  auto key = [&](int column, const char* name, const char* what) {
    win.WinSetColor(kCallWindow, kLightCyan, kBlack);
    win.WinPrintAt(kCallWindow, kTextRows, column, name);
    win.WinSetColor(kCallWindow, kBrightWhite, kBlack);
    win.WinPrint(kCallWindow, what);
  };
  if (answerable_) {
    key(2, "F5", " - Answer");
    key(16, "F6", " - Reject");
  }
  key(kWidth - 12, "Esc", " - Close");
  win.WinToTop(kCallWindow);
  shown_ = true;
  app.Redraw();
}

// Leaves ringing_ alone, so a call hidden with Esc is still timed and logged when it ends.
void IncomingCalls::Hide(App& app) {
  if (!shown_) return;
  shown_ = false;
  app.win.WinHide(kCallWindow);
  app.Redraw();
}

// Hands the call to the log each time it runs, so it must run once per call. caller_ and entries_
// are left standing for that.
void IncomingCalls::Over(App& app) {
  ringing_ = false;
  answerable_ = false;
  Hide(app);
  LogIncomingCall(app, CallerLogName(app.directory, entries_, caller_), caller_.number);
}

bool IncomingCalls::TakeKey(App& app, Key key) {
  if (!shown_) return false;
  // link_ is tested as well, since UseSoftphone may have dropped it while the call was ringing.
  if (answerable_ && link_ && key == Key::Extended(keys::kF5)) {
    Answer(app);
    return true;
  }
  if (answerable_ && link_ && key == Key::Extended(keys::kF6)) {
    Reject(app);
    return true;
  }
  if (key != keys::Esc) return false;
  dismissed_ = true;
  Hide(app);
  return true;
}

void IncomingCalls::End(App& app) {
  if (ringing_) Over(app);
}
