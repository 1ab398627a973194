#include "modem/baresip_backend.h"

#include "modem/modem_port.h"
#include "modem/reply_text.h"
#include "platform/tcp_connection.h"
#include "runtime/app.h"

namespace {

constexpr const char* kDialToken = "dolvane-dial";
constexpr const char* kHangupToken = "dolvane-hangup";

// Waits for the answer to a command at most `ms`, reading what comes meanwhile.
bool AwaitResponse(TcpConnection& c, NetstringReader& reader, const std::string& token, int ms,
                   Clock& clock) {
  const double start = clock.SecondsSinceMidnight();
  for (;;) {
    reader.Feed(c.Receive());
    while (auto payload = reader.Next()) {
      const BaresipMessage m = ReadBaresipMessage(*payload);
      if (m.kind == BaresipMessage::Kind::Response && m.token == token) return true;
    }
    if (reader.Broken() || c.Poll() == TcpConnection::State::Closed) return false;
    const double spent = (clock.SecondsSinceMidnight() - start) * 1000.0;
    if (spent < 0 || spent >= ms) return false;
    c.WaitReadable(static_cast<int>(ms - spent) + 1);
  }
}

}  // namespace

bool BaresipBackend::Start(App& app, std::string& reply) {
  if (!app.platform.network) {
    reply = ReplyText("No network");
    return false;
  }
  std::string error;
  connection_ = app.platform.network->Connect(host_, port_, error);
  if (!connection_) {
    reply = ReplyText(error);
    return false;
  }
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
  if (!connection_ || over_) return p;
  TcpConnection::State state = connection_->Poll();
  if (state == TcpConnection::State::Open && !dialSent_) {
    dialSent_ = true;
    connection_->Send(Netstring(BaresipCommand("dial", target_, kDialToken)));
    reply = ReplyText("Calling");
    p.changed = true;
  }
  const std::string got = connection_->Receive();
  p.activity = !got.empty();
  heard_ = heard_ || p.activity;
  reader_.Feed(got);
  while (!over_) {
    const auto payload = reader_.Next();
    if (!payload) break;
    Take(ReadBaresipMessage(*payload), reply, p);
  }
  state = connection_->Poll();
  if (!over_ && (reader_.Broken() || state == TcpConnection::State::Closed)) {
    const std::string why =
        reader_.Broken() ? "Not a baresip control port" : connection_->Error();
    reply = ReplyText(why.empty() ? "Connection closed" : why);
    p.changed = true;
    if (!established_) p.failed = true;
    over_ = true;
    connection_->Close();
  }
  return p;
}

int BaresipBackend::WaitFd(App&) { return connection_ && !over_ ? connection_->WaitFd() : -1; }

void BaresipBackend::End(App& app) {
  ShowHangingUp(app);
  if (!connection_) return;
  if (!over_ && !keepCall_ && dialSent_ && connection_->Poll() == TcpConnection::State::Open) {
    // A socket that never said a word is not waited on for an answer to the hangup either.
    // With the call's id the hangup ends our call and no other; baresip before 1.1 ends its
    // current call, which is ours.
    connection_->Send(Netstring(BaresipCommand("hangup", callId_, kHangupToken)));
    if (heard_) AwaitResponse(*connection_, reader_, kHangupToken, kBaresipHangupReplyMs, app.platform.clock);
  }
  connection_->Close();
  connection_.reset();
}

std::string BaresipHangup(App& app, const std::string& host, int port) {
  if (!app.platform.network) return "no network";
  std::string error;
  std::unique_ptr<TcpConnection> c = app.platform.network->Connect(host, port, error);
  if (!c) return error;
  Clock& clock = app.platform.clock;
  const double start = clock.SecondsSinceMidnight();
  while (c->Poll() == TcpConnection::State::Connecting) {
    const double spent = (clock.SecondsSinceMidnight() - start) * 1000.0;
    if (spent < 0 || spent >= kBaresipConnectMs) return "no answer";
    c->WaitReadable(50);
  }
  if (c->Poll() != TcpConnection::State::Open) return c->Error().empty() ? "no connection" : c->Error();
  c->Send(Netstring(BaresipCommand("hangup", "", kHangupToken)));
  NetstringReader reader;
  const bool answered = AwaitResponse(*c, reader, kHangupToken, kBaresipHangupReplyMs, clock);
  c->Close();
  return answered ? "" : "no answer to the hangup";
}
