#pragma once
// Incoming calls: while the program waits for keys in any screen, the modem's port (kept open
// between calls) or the softphone's control connection is watched, and a ringing phone puts up a
// pop-up with the caller's entry over whatever is on the screen. It goes when the ringing stops
// or on Esc; every other key goes on to the screen below.
#include <memory>
#include <string>
#include <vector>

#include "modem/baresip_link.h"
#include "modem/caller_id.h"
#include "records/phone_entry.h"
#include "runtime/app.h"

// How long a modem's silence means the ringing has stopped (a ring comes every 5-6 s).
inline constexpr double kRingingOverSeconds = 8.0;

// What the pop-up says about the caller, a line each (code page 437, at most `width`
// characters): the entries with the number (one: its name, number as stored, the place it rings,
// local time there, notes; several: every name), else the number as sent, its place and the
// network's name, else "Private" or "Out of area". `place` ("New York, NY") and `localTime`
// ("HH:MM") may be empty.
std::vector<std::string> CallerLines(const DirectoryTable& table, const std::vector<int>& entries,
                                     const NetworkCaller& caller, const std::string& place,
                                     const std::string& localTime, size_t width, size_t maxLines);

// The caller's name for the call log: the first entry's, the network's, "Private", "Out of area",
// or "Unknown caller".
std::string CallerLogName(const DirectoryTable& table, const std::vector<int>& entries,
                          const NetworkCaller& caller);

class IncomingCalls : public KeyWaitWatch {
 public:
  IncomingCalls();
  ~IncomingCalls() override;
  int WaitFd(App& app) override;
  int DueInMs(App& app) override;
  void Serve(App& app) override;
  bool TakeKey(App& app, Key key) override;
  // The exit: a call still ringing is logged.
  void End(App& app);

  // The softphone to watch (baresip://HOST:PORT is the route), or none (host empty): the
  // connection is kept from now on, shared with the dial and H.
  void UseSoftphone(const std::string& host, int port);
  BaresipLink* Link() { return link_.get(); }

 private:
  void TakeModem(App& app);
  void TakeSoftphone(App& app);
  void TakeEvent(App& app, const BaresipMessage& m);
  void Answer(App& app);
  void Reject(App& app);
  void Ring(App& app, bool changed);
  void Over(App& app);
  void Show(App& app);
  void Hide(App& app);

  ModemLineReader lines_;
  std::unique_ptr<BaresipLink> link_;
  std::string callId_;     // the softphone's ringing call
  bool answerable_ = false;  // a softphone call: the pop-up's keys answer and reject it
  bool ringing_ = false;
  bool dismissed_ = false;  // Esc: the pop-up stays down for this call
  bool shown_ = false;
  double lastRing_ = 0;
  NetworkCaller caller_;
  std::vector<int> entries_;
};

// The watch of the running program, when there is one.
IncomingCalls* IncomingCallsOf(App& app);
