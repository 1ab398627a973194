#pragma once
// baresip's TCP control interface (its ctrl_tcp module): JSON messages framed as netstrings
// ("LENGTH:PAYLOAD,"). Commands go one way; responses and the softphone's events come back.
#include <optional>
#include <string>
#include <string_view>

// Far beyond any message baresip sends; a longer frame means the stream is not what we expect.
inline constexpr size_t kMaxNetstring = 65536;

std::string Netstring(std::string_view payload);

class NetstringReader {
 public:
  void Feed(std::string_view bytes);
  // The next whole payload, nothing while none is complete (or once the stream is broken).
  std::optional<std::string> Next();
  // The framing was wrong: nothing more can be read from this stream.
  bool Broken() const { return broken_; }

 private:
  std::string buffer_;
  bool broken_ = false;
};

// {"command":..., "params":..., "token":...}; params left out when empty.
std::string BaresipCommand(std::string_view command, std::string_view params, std::string_view token);

struct BaresipMessage {
  enum class Kind { Response, Event, Other } kind = Kind::Other;
  // A response to a command.
  bool ok = false;
  std::string data, token;
  // An event: its class ("call"), type ("CALL_RINGING"), parameter, call id, direction and the
  // URI of the far side.
  std::string eventClass, type, param, id, direction, peer;
  std::string peerName;  // the caller's display name, when the softphone has one
};

// One payload read; anything that is not a JSON object of one of the two kinds is Other.
BaresipMessage ReadBaresipMessage(std::string_view json);
