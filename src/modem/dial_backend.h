#pragma once
// The ways of placing a call behind one seam: the Dialing screen starts the call, shows what the
// far side says, and ends it; the H key, the start-up set-up and the exit reach the same route
// between calls.
#include <memory>
#include <string>
#include <vector>

#include "modem/command_words.h"
#include "modem/dial_settings.h"

class App;
struct DialPlan;

// What one look at the call found.
struct DialProgress {
  bool activity = false;  // something came from the far side
  bool changed = false;   // the reply text is new: show it again
  bool failed = false;    // the call did not come about: it is not timed
};

// The contract between the Dialing screen and a route, in the order the screen calls it:
// - One route object a dial, made when Enter on the Ready screen starts the Dialing screen.
// - Start, once, after the Dialing screen is drawn and before the call's start instant is taken.
//   True: the call began; it is timed and logged. A reply set in Start is then never shown: only
//   a Watch that reports `changed` puts the reply on the screen. False: nothing began; the reply
//   is shown at once and the call is neither timed nor logged (its clock line dropped). Only the
//   modem throws (ModemNotRespondingError, to the command loop); no other route throws.
// - Watch, on every pass of the screen's loop, also after the call failed or ended: it never
//   waits, takes in what has come and keeps `reply` to the area's 26 characters. `failed` is
//   taken once; later ones are ignored.
// - WaitFd, before every wait for a key: a descriptor that stays readable yet gives nothing
//   (a vanished device) is no longer waited on after three such wake-ups in a row.
// - End, exactly once, when the screen ends (a key, the wait over, a call log that cannot be
//   written, which calls it right after Start): it shows "Hanging Up Modem!", ends the call as
//   the route does, may wait a bounded moment for the far side, and releases what Start took.
//   Nothing is called after it.
// - Without the screen (dlv13 --dial), Taken after every Watch until it says yes or no or the
//   configured wait is over, then PlacedWhenWaitEnds for a route that said neither, and
//   KeepCallAfterEnd before End for a call taken.
enum class CallTaken { kNotYet, kYes, kNo };

class DialBackend {
 public:
  virtual ~DialBackend() = default;
  // Places the call; false when it could not even begin, `reply` then says why.
  virtual bool Start(App& app, std::string& reply) = 0;
  // Takes in what has come and updates `reply`.
  virtual DialProgress Watch(App& app, std::string& reply) = 0;
  // A descriptor that ends the wait for a key when something comes, -1 for none.
  virtual int WaitFd(App& app) = 0;
  // The Dialing screen ends.
  virtual void End(App& app) = 0;
  // Whether the route has taken the call so far, from what the last Watch found.
  virtual CallTaken Taken(const DialProgress& last) const = 0;
  // Whether a call the route has not answered for when the wait is over counts as placed.
  virtual bool PlacedWhenWaitEnds() const = 0;
  // The call goes on once the program has gone, instead of being ended by End.
  virtual void KeepCallAfterEnd() {}
};

// The placeholders' values for the call being made (`name` is the entry's 21 characters, unused
// for a keypad dial); {e164} and {tel} only when `global`, as they load the telephone-number module.
DialValues ValuesForCall(const DialPlan& plan, const std::string& name, bool keypad, bool global);
// The same for a dial number (code page 437) and a name already in UTF-8.
DialValues ValuesForNumber(const std::string& dialNumber, const std::string& nameUtf8, bool global);

// The route the settings choose, for this plan; `name` is the entry's 21 characters. The call's
// name is kept in the dial state for the hang-up command.
std::unique_ptr<DialBackend> MakeDialBackend(App& app, const DialSettings& settings,
                                             const DialPlan& plan, const std::string& name,
                                             bool keypad);

// H on the directory screen for the routes other than the modem: the hang-up command, or the
// softphone's hangup. A failure is shown in a message.
void HangUpWithoutModem(App& app, const DialSettings& settings);

// A red one-line message (a faulty dolvane.conf, a hang-up that failed), three seconds.
void ShowDialProblem(App& app, const std::string& text);
