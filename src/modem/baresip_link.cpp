/*
 * Owns a single TCP connection to a softphone's control port and turns its byte stream into a
 * queue of messages. Keep begins the connection; Read, reached through Take or AwaitResponse,
 * feeds the received bytes to the netstring reader and queues what it yields in kept_. Take
 * empties that queue, while AwaitResponse removes just the answer it waits for. Send fails until
 * Keep has made a connection.
 */
#include "modem/baresip_link.h"

#include <algorithm>

#include "modem/dialer.h"
#include "platform/clock.h"
#include "platform/tcp_connection.h"
#include "runtime/app.h"

BaresipLink::BaresipLink(std::string host, int port) : host_(std::move(host)), port_(port) {}
BaresipLink::~BaresipLink() = default;

bool BaresipLink::Keep(App& app, bool now, std::string& error) {
  if (connection_) return true;
  const double at = app.platform.clock.SecondsSinceMidnight();
  // The clock starts over at midnight, so a time before lastTry_ counts as due. Unforced attempts
  // that keep failing are spaced 3, 6, 12, 24, 48 and then 60 seconds apart; one made with `now`
  // set goes back to 3.
  if (!now && tried_ && SecondsBetween(lastTry_, at) < retry_ && at >= lastTry_) {
    error = error_;
    return false;
  }
  // A softphone that stays away is asked less and less often (a host name is looked up each time).
  retry_ = tried_ && !now ? std::min(retry_ * 2, kLongestRetrySeconds) : kRetrySeconds;
  tried_ = true;
  lastTry_ = at;
  if (!app.platform.network) {
    error = error_ = "No network";
    return false;
  }
  connection_ = app.platform.network->Connect(host_, port_, error);
  if (!connection_) {
    error_ = error;
    return false;
  }
  // Half a frame left from the last connection would spoil the framing of this one. Messages
  // already in kept_ stay for Take.
  reader_ = NetstringReader();
  broken_ = false;
  error_.clear();
  return true;
}

bool BaresipLink::Connected() const { return connection_ && connection_->Poll() == TcpConnection::State::Open; }

bool BaresipLink::Connecting() const {
  return connection_ && connection_->Poll() == TcpConnection::State::Connecting;
}

int BaresipLink::WaitFd() const { return connection_ ? connection_->WaitFd() : -1; }

void BaresipLink::Read() {
  if (!connection_) return;
  reader_.Feed(connection_->Receive());
  if (connection_->Poll() == TcpConnection::State::Open) retry_ = kRetrySeconds;  // it was up: ask soon again
  while (auto payload = reader_.Next()) kept_.push_back(ReadBaresipMessage(*payload));
  if (reader_.Broken() || connection_->Poll() == TcpConnection::State::Closed) {
    broken_ = reader_.Broken();
    const std::string why = connection_->Error();
    error_ = broken_ ? "Not a baresip control port" : why.empty() ? "Connection closed" : why;
    Drop();
  }
}

std::vector<BaresipMessage> BaresipLink::Take() {
  Read();
  std::vector<BaresipMessage> out;
  out.swap(kept_);
  return out;
}

bool BaresipLink::Send(std::string_view command, std::string_view params, std::string_view token) {
  return connection_ && connection_->Send(Netstring(BaresipCommand(command, params, token)));
}

bool BaresipLink::AwaitResponse(App& app, const std::string& token, int ms) {
  Clock& clock = app.platform.clock;
  const double start = clock.SecondsSinceMidnight();
  // Messages queued before this call are not searched, just those Read adds from here on.
  size_t seen = kept_.size();
  for (;;) {
    Read();
    for (size_t i = seen; i < kept_.size(); ++i) {
      if (kept_[i].kind == BaresipMessage::Kind::Response && kept_[i].token == token) {
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    seen = kept_.size();
    if (!connection_) return false;
    const double spent = (clock.SecondsSinceMidnight() - start) * 1000.0;
    if (spent < 0 || spent >= ms) return false;
    // The cast cuts the fraction, so 0.4 ms left would become a wait of 0; the added 1 keeps the
    // loop from spinning.
    connection_->WaitReadable(static_cast<int>(ms - spent) + 1);
  }
}

void BaresipLink::Drop() {
  if (connection_) connection_->Close();
  connection_.reset();
}
