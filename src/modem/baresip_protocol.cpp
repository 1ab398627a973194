/*
 * Packs commands for the softphone as JSON in netstrings and unpacks what it sends back. Received
 * bytes go through Feed into a buffer, Next cuts whole payloads from its front, and
 * ReadBaresipMessage sorts each into a response, an event or Other. A framing error is final for a
 * reader: Feed then ignores bytes and Next returns nothing, so a new connection needs a new
 * reader.
 */
#include "modem/baresip_protocol.h"

#include <nlohmann/json.hpp>

std::string Netstring(std::string_view payload) {
  return std::to_string(payload.size()) + ":" + std::string(payload) + ",";
}

void NetstringReader::Feed(std::string_view bytes) {
  if (!broken_) buffer_.append(bytes);
}

std::optional<std::string> NetstringReader::Next() {
  if (broken_) return std::nullopt;
  size_t length = 0, i = 0;
  for (; i < buffer_.size() && buffer_[i] != ':'; ++i) {
    const char c = buffer_[i];
    // Ten digits at most: a stream that never sends a colon is given up here instead of filling
    // the buffer.
    if (c < '0' || c > '9' || i >= 10) {
      broken_ = true;
      return std::nullopt;
    }
    length = length * 10 + static_cast<size_t>(c - '0');
  }
  if (i == buffer_.size()) return std::nullopt;  // the length is still coming
  if (i == 0 || length > kMaxNetstring) {
    broken_ = true;
    return std::nullopt;
  }
  // For "5:hello," i is 1, so 8 bytes are needed and the comma sits at index 7. A shorter buffer
  // is left whole, and the next call reads the length again from its start.
  if (buffer_.size() < i + 1 + length + 1) return std::nullopt;
  if (buffer_[i + 1 + length] != ',') {
    broken_ = true;
    return std::nullopt;
  }
  std::string payload = buffer_.substr(i + 1, length);
  buffer_.erase(0, i + 1 + length + 1);
  return payload;
}

std::string BaresipCommand(std::string_view command, std::string_view params, std::string_view token) {
  nlohmann::json j;
  j["command"] = std::string(command);
  if (!params.empty()) j["params"] = std::string(params);
  j["token"] = std::string(token);
  // Anything not valid UTF-8 is replaced rather than thrown on.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// Numbers and booleans come back as their JSON text, so a token sent as 7 reads "7"; a missing
// key, null, array or object gives "".
std::string Text(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number() || it->is_boolean()) return it->dump();
  return "";
}

bool Flag(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  return it->is_string() && it->get<std::string>() == "true";  // as some versions write it
}

}  // namespace

BaresipMessage ReadBaresipMessage(std::string_view json) {
  BaresipMessage m;
  // The last argument turns exceptions off: bad JSON gives a discarded value, tested next.
  const nlohmann::json j = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return m;
  if (Flag(j, "response")) {
    m.kind = BaresipMessage::Kind::Response;
    m.ok = Flag(j, "ok");
    m.data = Text(j, "data");
    m.token = Text(j, "token");
  } else if (Flag(j, "event")) {
    m.kind = BaresipMessage::Kind::Event;
    m.eventClass = Text(j, "class");
    m.type = Text(j, "type");
    m.param = Text(j, "param");
    m.id = Text(j, "id");
    m.direction = Text(j, "direction");
    m.peer = Text(j, "peeruri");
    if (m.peer.empty()) m.peer = Text(j, "peer");  // the name in older versions' messages
    m.peerName = Text(j, "peerdisplayname");
  }
  return m;
}
