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

class DialBackend {
 public:
  virtual ~DialBackend() = default;
  // Places the call; false when it could not even begin, `reply` then says why. The modem throws
  // ModemNotRespondingError instead, as it always has.
  virtual bool Start(App& app, std::string& reply) = 0;
  // Takes in what has come and updates `reply`; called on every pass of the Dialing screen.
  virtual DialProgress Watch(App& app, std::string& reply) = 0;
  // A descriptor that ends the wait for a key when something comes, -1 for none.
  virtual int WaitFd(App& app) = 0;
  // The Dialing screen ends (its wait is over, a key was pressed, the call log failed).
  virtual void End(App& app) = 0;
};

// The placeholders' values for the call being made (`name` is the entry's 21 characters, unused
// for a keypad dial).
DialValues ValuesForCall(const DialPlan& plan, const std::string& name, bool keypad);
// The same for a dial number (code page 437) and a name already in UTF-8.
DialValues ValuesForNumber(const std::string& dialNumber, const std::string& nameUtf8);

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
