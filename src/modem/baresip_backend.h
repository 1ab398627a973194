#pragma once
// Calls placed through the baresip softphone's control socket (DOLVANE_DIAL=baresip://HOST:PORT):
// the dial command goes out as soon as the connection is up, and the reply area follows the
// call's events (ringing, established, closed). The end of the Dialing screen hangs the call up.
// The running program's connection (the one its incoming-call watch keeps) is used when there is
// one, so the softphone's events keep coming to it; otherwise the dial has a connection of its own.
#include <memory>
#include <string>

#include "modem/baresip_link.h"
#include "modem/dial_backend.h"

class BaresipBackend : public DialBackend {
 public:
  BaresipBackend(std::string host, int port, std::string target)
      : host_(std::move(host)), port_(port), target_(std::move(target)) {}
  bool Start(App& app, std::string& reply) override;
  DialProgress Watch(App& app, std::string& reply) override;
  int WaitFd(App& app) override;
  void End(App& app) override;
  // Taken once baresip has answered the dial or sent the call's first event; an unanswered call
  // is not placed.
  CallTaken Taken(const DialProgress& last) const override {
    if (last.failed) return CallTaken::kNo;
    return accepted_ || !callId_.empty() ? CallTaken::kYes : CallTaken::kNotYet;
  }
  bool PlacedWhenWaitEnds() const override { return false; }
  // The end leaves the call to the softphone instead of hanging it up.
  void KeepCallAfterEnd() override { keepCall_ = true; }

 private:
  void Take(const BaresipMessage& m, std::string& reply, DialProgress& p);

  std::string host_;
  int port_;
  std::string target_;
  BaresipLink* link_ = nullptr;        // the program's, or own_
  std::unique_ptr<BaresipLink> own_;
  bool dialSent_ = false;
  bool established_ = false;
  bool heard_ = false;  // the socket has sent something
  bool over_ = false;  // closed, refused or failed: nothing more to show or hang up
  bool accepted_ = false;
  bool keepCall_ = false;
  std::string callId_;
};

// The wait for baresip's answer to the hangup before the connection is closed.
inline constexpr int kBaresipHangupReplyMs = 500;
// How long H waits for the control socket to take the connection.
inline constexpr int kBaresipConnectMs = 1000;

// H: hangs up baresip's current call through the program's connection (or one of its own); ""
// when done, otherwise what went wrong.
std::string BaresipHangup(App& app, const std::string& host, int port);
