#include "modem/baresip_backend.h"

#include "modem/incoming_call.h"
#include "modem/modem_port.h"
#include "modem/reply_text.h"
#include "platform/clock.h"
#include "runtime/app.h"

namespace {

// Sent along with a command and compared with the token of a response, which tells the answer to
// dial from the answer to hangup.
constexpr const char* kDialToken = "dolvane-dial";
constexpr const char* kHangupToken = "dolvane-hangup";

// The program's own connection to this softphone, when its watch keeps one.
BaresipLink* SharedLink(App& app, const std::string& host, int port) {
  IncomingCalls* incoming = IncomingCallsOf(app);
  BaresipLink* link = incoming ? incoming->Link() : nullptr;
  return link && link->Same(host, port) ? link : nullptr;
}

}  // namespace

bool BaresipBackend::Start(App& app, std::string& reply) {
  link_ = SharedLink(app, host_, port_);
  if (!link_) {
    own_ = std::make_unique<BaresipLink>(host_, port_);
    link_ = own_.get();
  }
  std::string error;
  if (!link_->Keep(app, true, error)) {
    reply = ReplyText(error);
    return false;
  }
  link_->Lend(true);
  reply = ReplyText("Connecting");
  return true;
}

void BaresipBackend::Take(const BaresipMessage& m, std::string& reply, DialProgress& p) {
  auto show = [&](const std::string& text) {
    const std::string shown = ReplyText(text);
    if (shown != reply) {
      reply = shown;
      p.changed = true;
    }
  };
  if (m.kind == BaresipMessage::Kind::Response) {
    if (m.token == kDialToken && m.ok) accepted_ = true;
    if (m.token == kDialToken && !m.ok) {
      show("Dial failed: " + m.data);
      p.failed = true;
      over_ = true;
    }
    return;
  }
  if (m.kind != BaresipMessage::Kind::Event || m.eventClass != "call") return;
  // Only our call: the first outgoing call to what we dialed (baresip completes a number to a
  // URI, so the number is part of it).
  if (callId_.empty()) {
    if (m.direction != "outgoing" || m.id.empty() || m.peer.find(target_) == std::string::npos) return;
    callId_ = m.id;
  } else if (m.id != callId_) {
    return;
  }
  if (m.type == "CALL_RINGING") {
    show("Ringing");
  } else if (m.type == "CALL_PROGRESS") {
    show("Progress");
  } else if (m.type == "CALL_ESTABLISHED") {
    established_ = true;
    show("Established");
  } else if (m.type == "CALL_CLOSED") {
    show(m.param.empty() ? "Closed" : "Closed: " + m.param);
    if (!established_) p.failed = true;
    over_ = true;
  }
}

DialProgress BaresipBackend::Watch(App&, std::string& reply) {
  DialProgress p;
  if (!link_ || over_) return p;
  if (link_->Connected() && !dialSent_) {
    dialSent_ = true;
    link_->Send("dial", target_, kDialToken);
    reply = ReplyText("Calling");
    p.changed = true;
  }
  const std::vector<BaresipMessage> messages = link_->Take();
  p.activity = !messages.empty();
  heard_ = heard_ || p.activity;
  for (const BaresipMessage& m : messages) {
    if (over_) break;
    Take(m, reply, p);
  }
  if (!over_ && !link_->Alive()) {
    // The connection broke or was refused.
    reply = ReplyText(link_->Error().empty() ? "Connection closed" : link_->Error());
    p.changed = true;
    if (!established_) p.failed = true;
    over_ = true;
  }
  return p;
}

int BaresipBackend::WaitFd(App&) { return link_ && !over_ ? link_->WaitFd() : -1; }

void BaresipBackend::End(App& app) {
  ShowHangingUp(app);
  if (!link_) return;
  if (!over_ && !keepCall_ && dialSent_ && link_->Connected()) {
    // A socket that never said a word is not waited on for an answer to the hangup either.
    // With the call's id the hangup ends our call and no other; baresip before 1.1 ends its
    // current call, which is ours.
    link_->Send("hangup", callId_, kHangupToken);
    if (heard_) link_->AwaitResponse(app, kHangupToken, kBaresipHangupReplyMs);
  }
  // The program's connection stays for its watch; one of the dial's own goes with it.
  link_->Lend(false);
  if (own_) own_->Drop();
  own_.reset();
  link_ = nullptr;
}

std::string BaresipHangup(App& app, const std::string& host, int port) {
  BaresipLink* link = SharedLink(app, host, port);
  std::unique_ptr<BaresipLink> own;
  if (!link) {
    own = std::make_unique<BaresipLink>(host, port);
    link = own.get();
  }
  std::string error;
  if (!link->Keep(app, true, error)) return error;
  Clock& clock = app.platform.clock;
  const double start = clock.SecondsSinceMidnight();
  while (link->Connecting()) {
    const double spent = (clock.SecondsSinceMidnight() - start) * 1000.0;
    if (spent < 0 || spent >= kBaresipConnectMs) {
      link->Drop();  // a connection that never came up is tried afresh next time
      return "no answer";
    }
    link->AwaitResponse(app, "", 50);
  }
  if (!link->Connected()) return link->Error().empty() ? "no connection" : link->Error();
  link->Send("hangup", "", kHangupToken);
  const bool answered = link->AwaitResponse(app, kHangupToken, kBaresipHangupReplyMs);
  if (own) own->Drop();
  return answered ? "" : "no answer to the hangup";
}
