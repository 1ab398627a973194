/*
 * Builds the dial settings from the text of dolvane.conf and two environment variables.
 * ReadDialSettings fetches these and notes whether the file could be read and is guarded.
 * MakeDialSettings then goes through the lines, lets the variables replace the file's commands,
 * and only after that has ReadDial choose the route. The first problem found is the one kept, and
 * it puts everything except the mouse setting back to its default.
 */
#include "modem/dial_settings.h"

#include <algorithm>

#include "modem/command_words.h"
#include "platform/ascii_text.h"
#include "runtime/app.h"

namespace {

constexpr std::string_view kBaresipScheme = "baresip://";

// A line of dolvane.conf may end in CR LF.
std::string TrimSetting(std::string_view s) { return Trim(s, " \t\r"); }

// Only printable text belongs in a message, and only the start of a long one.
std::string Excerpt(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 24)) out += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  return s.size() > 24 ? out + "..." : out;
}

// "baresip://HOST:PORT" or "baresip://HOST:PORT/TARGET"; HOST may be an IPv6 address in brackets.
std::string ReadBaresip(std::string_view where, std::string_view value, DialSettings& s) {
  // ReadDial has already matched the scheme, so cutting off its length cannot run past the end.
  std::string_view rest = value.substr(kBaresipScheme.size());
  // The first slash ends the address, and later ones belong to the target. The target and host may
  // already be set when an error is returned; MakeDialSettings then resets them.
  const size_t slash = rest.find('/');
  if (slash != std::string_view::npos) {
    s.target = std::string(rest.substr(slash + 1));
    rest = rest.substr(0, slash);
    if (s.target.empty()) return std::string(where) + ": nothing to dial after the \"/\"";
  }
  std::string_view portText;
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    // The bracket must be followed by a colon: "[::1]:4444" gives the host "::1" and the port text
    // "4444". Colons inside the brackets are thus never taken for the one before the port.
    if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
      return std::string(where) + ": write baresip://HOST:PORT";
    s.host = std::string(rest.substr(1, close - 1));
    portText = rest.substr(close + 2);
  } else {
    const size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return std::string(where) + ": write baresip://HOST:PORT";
    s.host = std::string(rest.substr(0, colon));
    portText = rest.substr(colon + 1);
  }
  long port = 0;
  for (char c : portText) {
    // The size is tested before the next digit is added, so a long row of digits is refused before
    // it can overflow. At most 655359 is reached, which the check after the loop catches.
    if (c < '0' || c > '9' || port > 65535) return std::string(where) + ": the port is not a number 1-65535";
    port = port * 10 + (c - '0');
  }
  if (s.host.empty()) return std::string(where) + ": no host before the port";
  // An empty port text passes through the loop untouched and is caught here, as is 0.
  if (portText.empty() || port < 1 || port > 65535)
    return std::string(where) + ": the port is not a number 1-65535";
  s.port = static_cast<int>(port);
  s.route = DialRoute::Baresip;
  return "";
}

std::string ReadDial(std::string_view where, const std::string& value, DialSettings& s) {
  if (value.substr(0, kBaresipScheme.size()) == kBaresipScheme) return ReadBaresip(where, value, s);
  const CommandWords words = SplitCommandLine(value);
  if (!words.error.empty()) return std::string(where) + ": " + words.error;
  s.route = DialRoute::Command;
  // The line is kept whole although it was just split: the words were needed only to find errors,
  // and MakeDialBackend splits it again to fill in the values of each call.
  s.dialCommand = value;
  return "";
}

}  // namespace

DialSettings MakeDialSettings(const std::string& dialVariable, const std::string& hangupVariable,
                              const std::optional<std::string>& confText, const ConfFileState& file) {
  DialSettings s;
  std::string dial, hangup, dialWhere = "DOLVANE_DIAL", hangupWhere = "DOLVANE_HANGUP";
  std::optional<std::string> callerId;
  // Later problems are dropped, so the message names the first one met.
  auto fail = [&s](std::string problem) {
    if (s.problem.empty()) s.problem = std::move(problem);
  };
  if (file.unreadable) fail(std::string(kDialConfName) + " cannot be read" + (file.why.empty() ? "" : ": " + file.why));
  if (confText) {
    int lineNo = 0;
    size_t pos = 0;
    // With "<=" an empty text, or the end after a final newline, gives one more empty line, which
    // is skipped. When no newline is left, pos is set past the size to end the loop.
    while (pos <= confText->size() && s.problem.empty()) {
      const size_t end = confText->find('\n', pos);
      const std::string line =
          TrimSetting(std::string_view(*confText).substr(pos, end == std::string::npos ? std::string::npos : end - pos));
      pos = end == std::string::npos ? confText->size() + 1 : end + 1;
      ++lineNo;
      if (line.empty() || line[0] == '#') continue;
      const std::string where = std::string(kDialConfName) + ", line " + std::to_string(lineNo);
      // Only the first "=" separates, so "callerid=AT+CLIP=1" keeps "AT+CLIP=1" as its value.
      const size_t eq = line.find('=');
      if (eq == std::string::npos) {
        fail(where + ": no \"=\" in \"" + Excerpt(line) + "\"");
        break;
      }
      const std::string key = LowerAscii(TrimSetting(std::string_view(line).substr(0, eq)));
      const std::string value = TrimSetting(std::string_view(line).substr(eq + 1));
      // This holds even when an environment variable would replace the value later, since the
      // problem is recorded at once.
      if ((key == "dial" || key == "hangup") && !file.guarded) {
        // Anyone who can write the file could make us run anything.
        fail(where + ": " + key + " is not used: others may write this file");
      } else if (key == "dial") {
        // A repeated key replaces the earlier value. Its place is kept with it, because the
        // command is checked only after the loop and the message must name the right line.
        dial = value;
        dialWhere = where;
      } else if (key == "hangup") {
        hangup = value;
        hangupWhere = where;
      } else if (key == "modem") {
        const std::string mode = LowerAscii(value);
        if (mode == "standard") s.hayesMode = HayesMode::Standard;
        else if (mode == "voice") s.hayesMode = HayesMode::Voice;
        else if (mode == "gsm") s.hayesMode = HayesMode::Gsm;
        else fail(where + ": modem is standard, voice or gsm, not \"" + Excerpt(value) + "\"");
      } else if (key == "mouse") {
        const std::string on = LowerAscii(value);
        if (on == "on") s.mouse = true;
        else if (on == "off") s.mouse = false;
        else fail(where + ": mouse is on or off, not \"" + Excerpt(value) + "\"");
      } else if (key == "callerid") {
        // A modem line: no quote (the setup menu refuses it too) and nothing beyond ASCII.
        const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
          return c != '"' && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
        });
        // An empty value is refused, so having no command must be written out as "none".
        if (!plain || value.empty()) {
          fail(where + ": callerid is a modem command of plain ASCII, or none");
        } else {
          // An optional holding "" means none was wanted, while an unset one gets the default for
          // the modem mode below.
          callerId = LowerAscii(value) == "none" ? "" : value;
        }
      } else if (key == "sync-conflict") {
        // --sync's, which reads and checks it
      } else {
        fail(where + ": no setting called \"" + Excerpt(key) + "\"");
      }
    }
  }
  // A variable that is unset or empty leaves the file's value in force. One that is set replaces
  // only the command: a problem already found in the file still stands.
  if (!dialVariable.empty()) {
    dial = dialVariable;
    dialWhere = "DOLVANE_DIAL";
  }
  if (!hangupVariable.empty()) {
    hangup = hangupVariable;
    hangupWhere = "DOLVANE_HANGUP";
  }
  if (!dial.empty()) {
    const std::string problem = ReadDial(dialWhere, dial, s);
    if (!problem.empty()) fail(problem);
  }
  if (!hangup.empty()) {
    const CommandWords words = SplitCommandLine(hangup);
    if (!words.error.empty()) fail(hangupWhere + ": " + words.error);
    s.hangupCommand = hangup;
  }
  // The default is chosen after the whole file is read, so a modem line counts wherever it stands:
  // "modem=gsm" without a callerid line gives "AT+CLIP=1".
  s.callerIdCommand = callerId ? *callerId : s.hayesMode == HayesMode::Gsm ? "AT+CLIP=1" : "AT+VCID=1";
  if (!s.problem.empty()) {
    // Nothing of a faulty setting is used: no half-understood route.
    const std::string problem = s.problem;
    const bool mouse = s.mouse;  // not a dial setting: a fault elsewhere does not take it away
    // The assignment wipes the problem text too, which is why it is copied out first.
    s = DialSettings{};
    s.problem = problem;
    s.mouse = mouse;
  }
  return s;
}

DialSettings ReadDialSettings(App& app) {
  Files& files = app.platform.files;
  std::optional<std::string> text;
  ConfFileState state;
  const std::string path = app.DataFile(kDialConfName);
  // Without the file, text stays unset and state keeps its defaults, so the environment alone
  // decides and nothing is reported.
  if (files.Exists(path)) {
    text = files.ReadAll(path);
    if (!text) {
      state.unreadable = true;
      const FileFailure failure = files.LastFailure();
      if (failure.foreign)
        state.why = failure.foreignLink ? "another user's link in a shared folder" : "another user's file in a shared folder";
    } else {
      // Seen on the descriptor that was read: the file cannot be swapped in between.
      const std::optional<FileStamp> read = files.LastRead();
      // When there is no stamp for the read, the file counts as unguarded, and its dial and hangup
      // lines are refused.
      state.guarded = read && read->guarded;
    }
  }
  return MakeDialSettings(app.platform.env("DOLVANE_DIAL"), app.platform.env("DOLVANE_HANGUP"),
                          text, state);
}
