#pragma once
// The one control connection to baresip. baresip gives its events to its newest control client
// only, so the dial, H and the watch for incoming calls share one connection, kept open and made
// again when it is lost.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modem/baresip_protocol.h"

class App;
class TcpConnection;

class BaresipLink {
 public:
  BaresipLink(std::string host, int port);
  ~BaresipLink();
  BaresipLink(const BaresipLink&) = delete;
  BaresipLink& operator=(const BaresipLink&) = delete;

  bool Same(const std::string& host, int port) const { return host == host_ && port == port_; }
  // Begins a connection when there is none: at once when `now`, otherwise not sooner than
  // kRetrySeconds after the last attempt, twice that after each further one up to
  // kLongestRetrySeconds (a softphone that is away is not knocked on every second).
  // False when there is none and none could be begun; `error` says why.
  bool Keep(App& app, bool now, std::string& error);
  bool Alive() const { return connection_ != nullptr; }  // connecting or open
  bool Connected() const;   // open (not still connecting)
  bool Connecting() const;
  int WaitFd() const;       // -1 while there is no connection
  // Moves the connection on and returns the messages that came, in order. A connection that
  // broke is dropped (Error says why) and made again by a later Keep.
  std::vector<BaresipMessage> Take();
  bool Send(std::string_view command, std::string_view params, std::string_view token);
  // Waits at most `ms` for the answer to `token`, taking in what comes meanwhile; the other
  // messages are kept for the next Take.
  bool AwaitResponse(App& app, const std::string& token, int ms);
  // The peer said nothing that baresip would say (a wrong port).
  bool Broken() const { return broken_; }
  std::string Error() const { return error_; }
  void Drop();
  // A dial follows its call over the connection: until it ends, the events are the dial's.
  void Lend(bool lent) { lent_ = lent; }
  bool Lent() const { return lent_; }

  static constexpr double kRetrySeconds = 3.0;
  static constexpr double kLongestRetrySeconds = 60.0;

 private:
  void Read();

  std::string host_;
  int port_;
  std::unique_ptr<TcpConnection> connection_;
  NetstringReader reader_;
  std::vector<BaresipMessage> kept_;
  double lastTry_ = -1;
  double retry_ = kRetrySeconds;
  bool tried_ = false;
  bool broken_ = false;
  bool lent_ = false;
  std::string error_;
};
