/*
 * Places one call from the command line and turns its outcome into an exit status and a message.
 * RunDialCommand checks the number, loads the configuration, writes the call into app.directory as
 * its only entry and builds the dial plan and the backend from that. Follow then polls the backend
 * until the route answers or the wait ends. After the wait the backend is ended first and the log
 * line completed second, for a refused call too.
 */
#include "app/dial_command.h"

#include <algorithm>

#include "app/command_line.h"
#include "app/feature_handles.h"
#include "config/config_file.h"
#include "modem/baresip_backend.h"
#include "modem/call_log.h"
#include "modem/command_backend.h"
#include "modem/dial_backend.h"
#include "modem/dialer.h"
#include "modem/modem_port.h"
#include "platform/cp437.h"
#include "platform/phone_numbers.h"
#include "platform/serial.h"
#include "platform/text_codec.h"
#include "records/number_match.h"
#include "records/phonelis_file.h"
#include "runtime/app.h"

namespace {

// The scheme of a URI may be in either case, so TEL: counts as well.
bool StartsWithTel(const std::string& s) {
  if (s.size() < 4) return false;
  std::string head = s.substr(0, 4);
  for (char& c : head) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return head == "tel:";
}

// What is dialed for a tel: URI: a global number of the user's own country as people there dial
// it, any other as written in the URI (without its extension, which no route can dial).
std::string DialTextOf(const std::string& given) {
  if (!StartsWithTel(given)) return given;
  std::string number = NumberOfCaller(given);
  if (const size_t ext = number.find(" ext. "); ext != std::string::npos) number.erase(ext);
  const std::string region = DefaultRegion();
  if (const auto global = ReadAsPossibleE164(number, region)) {
    const int own = CountryCodeOf(region);
    // No country code begins with another, so comparing the start is enough: with own at 44,
    // "+4420" matches and "+4930" does not.
    if (own != 0 && global->e164.rfind("+" + std::to_string(own), 0) == 0) {
      std::string national = FormatForRegion({global->e164, ""}, region);
      if (!national.empty()) return national;
    }
  }
  return number;
}

// Looks the number up in a table of its own, leaving app.directory alone. The first match wins; an
// unreadable file or no match gives an empty name, and a found name keeps the blanks of its field.
std::string DirectoryName(App& app, const std::string& number) {
  const auto bytes = app.platform.files.ReadHead(app.DataFile("phonelis"), kDirectoryHeadBytes);
  if (!bytes) return "";
  DirectoryTable table;
  ParseDirectory(*bytes, table);
  const std::vector<int> found = MatchingEntries(table, NumberMatcher(number, DefaultRegion()));
  return found.empty() ? "" : table.At(found.front()).substr(kNameStart, kNameWidth);
}

// Waits for the route until `done` says so or the configured wait is over; false when the wait
// ran out.
template <typename Done>
bool Follow(App& app, DialBackend& backend, Done done) {
  Clock& clock = app.platform.clock;
  const double start = clock.SecondsSinceMidnight();
  const double wait = std::max(1, app.config.hangupWaitSeconds);
  for (;;) {
    // The route is asked before the time is checked, so it gets a last look after the final sleep.
    const DialProgress p = backend.Watch(app, app.dial.routeReply);
    if (done(p)) return true;
    const double left = wait - SecondsBetween(start, clock.SecondsSinceMidnight());
    if (left <= 0) return false;
    WatchedFd fd{backend.WaitFd(app)};
    // ReadKey serves as the sleep and its key is dropped. The timeout is about a second at most,
    // and the added millisecond keeps a tiny remainder from becoming zero: 0.0004 s gives 0 + 1 =
    // 1.
    app.platform.terminal.ReadKey(static_cast<int>(std::min(left, 1.0) * 1000) + 1, {&fd, 1});
  }
}

}  // namespace

int RunDialCommand(App& app, const std::string& given, const std::string& nameUtf8, std::string& message) {
  const std::string number = Utf8ToCp437(DialTextOf(given)).bytes;
  // Refused before anything is loaded: a number longer than its field, without a digit, or with a
  // control character. The cast keeps CP437 bytes above 0x7F from counting as negative where char
  // is signed.
  if (number.empty() || number.size() > kNumberWidth ||
      std::none_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      std::any_of(number.begin(), number.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    message = "--dial: '" + given.substr(0, 40) + "' is no number to dial";
    return kExitBadOption;
  }
  LoadConfig(ConfigFileOf(app), app.options.speedFromCommandLine);
  const DialSettings settings = ReadDialSettings(app);
  if (!settings.problem.empty()) {
    message = settings.problem;
    return kDialBadSettings;
  }
  std::string name = nameUtf8.empty() ? DirectoryName(app, number) : Utf8ToCp437(nameUtf8).bytes;
  if (name.find_first_not_of(' ') == std::string::npos) name = "Manual Dial";
  // The call is an entry of its own: the dial plan, the placeholders and the log line read it so.
  app.directory.At(1) = PadField(name, kNameWidth) + PadField(number, kNumberWidth) + PadField("", kNotesWidth);
  app.directory.SetCount(1);
  app.directory.selection = 1;
  app.dial.mode = DialMode::DirectoryEntry;
  const bool modem = settings.route == DialRoute::Modem;
  // The configured prefix is for a modem that is not in GSM mode; otherwise the plan gets an empty
  // one.
  const bool prefixApplies = modem && settings.hayesMode != HayesMode::Gsm;
  const DialPlan plan = PlanDial(DialMode::DirectoryEntry, app.directory.At(1).substr(kNumberStart, kNumberWidth), "",
                                 prefixApplies ? app.config.dialPrefix : std::string(), app.config.dialMethod);
  app.dial.dialNumber = plan.dialNumber;
  const std::string entryName = app.directory.At(1).substr(kNameStart, kNameWidth);
  const std::unique_ptr<DialBackend> backend = MakeDialBackend(app, settings, plan, entryName, false);

  auto failed = [&](const std::string& why, int status) {
    message = why;
    return status;
  };
  // Modem setup and Start share the try, so a ModemNotRespondingError from either ends in the one
  // handler, which closes the port.
  try {
    if (modem) {
      for (const ModemStep& step : SetupSteps(app.config)) {
        switch (step.kind) {
          case ModemStep::Kind::Open: OpenModemPort(app); break;
          case ModemStep::Kind::Close: CloseModemPort(app); break;
          case ModemStep::Kind::Pause: app.Delay(step.units); break;
          case ModemStep::Kind::Send: SendModemLine(app, step.line); break;
        }
      }
    }
    app.dial.callStartTime = app.platform.clock.TimeText();
    if (!backend->Start(app, app.dial.routeReply))
      return failed("the call did not begin: " + Cp437ToUtf8(app.dial.routeReply), kDialNotTaken);
  } catch (const ModemNotRespondingError&) {
    CloseModemPort(app);
    const std::string why = "the modem could not be used: COM" + std::to_string(PortNumber(app.config.comPort)) + ": " +
                            app.platform.serial.Failure();
    return failed(why, app.platform.serial.HeldByAnother() ? kDialPortHeld : kDialNotTaken);
  }
  app.dial.callStartInstant = app.platform.clock.SecondsSinceMidnight();
  // A call that cannot be logged is not left running. The back() below needs the message that
  // StartLogLine leaves when it fails.
  if (app.config.logCalls && !StartLogLine(app)) {
    backend->End(app);
    return failed("the call was hung up: " + app.exitMessages.Lines().back(), kDialNotTaken);
  }

  int status = 0;
  CallTaken taken = CallTaken::kNotYet;
  Follow(app, *backend, [&](const DialProgress& p) {
    taken = backend->Taken(p);
    return taken != CallTaken::kNotYet;
  });
  // A refusal fails outright; when the wait ran out with no answer, the backend decides whether
  // the call still counts as placed.
  const bool failedRoute = taken == CallTaken::kNo || (taken == CallTaken::kNotYet && !backend->PlacedWhenWaitEnds());
  // Has to precede End, and applies to a confirmed call only.
  if (taken == CallTaken::kYes) backend->KeepCallAfterEnd();
  if (failedRoute) {
    status = kDialNotTaken;
    message = "the call was not placed: " +
              (app.dial.routeReply.empty() ? std::string("no answer from the route") : Cp437ToUtf8(app.dial.routeReply));
  }
  backend->End(app);
  CompleteLogLine(app);
  return status;
}
