#pragma once
// What a modem says while the phone rings: RING (or a GSM modem's +CRING: VOICE) and the caller-ID
// block in the forms modems print it: "NMBR = 2125550100" with blanks (hardware modems, after the
// first RING), "NMBR=2125550100" without (iaxmodem, before it), a GSM modem's
// +CLIP: "+12125550100",145,... Lines are taken apart here, without a port.
#include <string>
#include <string_view>
#include <vector>

// The bytes from the port as lines: CR and LF end a line, blank lines are dropped, a line is kept
// to its first kMaxLineKept bytes (the rest up to its end is dropped), and control bytes and bytes
// beyond ASCII are left out of what is kept.
class ModemLineReader {
 public:
  static constexpr size_t kMaxLineKept = 120;
  std::vector<std::string> Feed(std::string_view bytes);

 private:
  std::string line_;
  bool overlong_ = false;
};

// Why a caller's number was not sent.
enum class Withheld { No, Private, OutOfArea };

struct ModemLine {
  enum class Kind { Ring, Number, Name, Other } kind = Kind::Other;
  std::string value;  // Number: the digits as sent; Name: the network's name for the caller
  Withheld withheld = Withheld::No;  // Number or Name: "P" (private), "O" (out of area)
};

ModemLine ReadModemLine(std::string_view line);

// The caller as the network gave it; filled line by line while the phone rings.
struct NetworkCaller {
  std::string number;
  std::string name;
  Withheld withheld = Withheld::No;
  // Takes one line in; true when it told something new about the caller (a RING does not).
  bool Take(const ModemLine& line);
};
