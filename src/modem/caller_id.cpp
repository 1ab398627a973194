#include "modem/caller_id.h"

#include <cctype>

namespace {

// A caller-ID value is short; what is longer is cut (a garbled block cannot grow the pop-up).
constexpr size_t kValueKept = 40;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

std::string Kept(std::string_view value) { return std::string(value.substr(0, kValueKept)); }

// "O" and "P" stand for out of area and private in both the number and the name; iaxmodem writes
// "<NONE>" for a value it has not got.
ModemLine Valued(ModemLine::Kind kind, std::string_view value) {
  ModemLine m;
  m.kind = kind;
  value = Trim(value);
  if (value == "P" || value == "p") {
    m.withheld = Withheld::Private;
  } else if (value == "O" || value == "o") {
    m.withheld = Withheld::OutOfArea;
  } else if (value != "<NONE>") {
    m.value = Kept(value);
  }
  return m;
}

// +CLIP: "+12125550100",145,"",,"",0 -- the number, its type, a subaddress and its type, a name
// from the phone's own book, and whether the number was withheld (1) or is not known (2).
ModemLine ReadClip(std::string_view rest) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (const char c : rest) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(field);
  ModemLine m;
  m.kind = ModemLine::Kind::Number;
  m.value = Kept(Trim(fields[0]));
  if (fields.size() > 5) {
    const std::string_view validity = Trim(fields[5]);
    if (validity == "1") m.withheld = Withheld::Private;
    if (validity == "2") m.withheld = Withheld::OutOfArea;
  }
  if (!m.value.empty()) m.withheld = Withheld::No;
  return m;
}

}  // namespace

std::vector<std::string> ModemLineReader::Feed(std::string_view bytes) {
  std::vector<std::string> lines;
  for (const char c : bytes) {
    if (c == '\r' || c == '\n') {
      if (!line_.empty()) lines.push_back(line_);
      line_.clear();
      overlong_ = false;
      continue;
    }
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F || overlong_) continue;
    if (line_.size() >= kMaxLineKept) {
      overlong_ = true;
      continue;
    }
    line_ += c;
  }
  return lines;
}

ModemLine ReadModemLine(std::string_view line) {
  line = Trim(line);
  if (line == "RING" || StartsWithNoCase(line, "+CRING:")) return {ModemLine::Kind::Ring, {}, Withheld::No};
  if (StartsWithNoCase(line, "+CLIP:")) {
    return ReadClip(line.substr(6));
  }
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  const std::string_view key = Trim(line.substr(0, eq));
  const std::string_view value = line.substr(eq + 1);
  if (key == "NMBR") return Valued(ModemLine::Kind::Number, value);
  if (key == "NAME") return Valued(ModemLine::Kind::Name, value);
  return {};
}

bool NetworkCaller::Take(const ModemLine& line) {
  switch (line.kind) {
    case ModemLine::Kind::Number:
      if (line.value == number && line.withheld == withheld) return false;
      number = line.value;
      withheld = line.withheld;
      return true;
    case ModemLine::Kind::Name:
      if (line.withheld != Withheld::No) {
        // A name withheld says why only while no number has come.
        if (!number.empty() || withheld != Withheld::No) return false;
        withheld = line.withheld;
        return true;
      }
      if (line.value.empty() || line.value == name) return false;
      name = line.value;
      return true;
    case ModemLine::Kind::Ring:
    case ModemLine::Kind::Other: break;
  }
  return false;
}
