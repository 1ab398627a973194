#pragma once
#include <string>
#include <string_view>

#include "records/app_config.h"
#include "records/dial_state.h"

class App;

void DialEntry(App& app);        // Enter on the directory screen
void DialTypedNumber(App& app);  // from the keypad, after it set the dial mode and typed number

// What a dial will show and send, worked out from the dial mode and the settings.
struct DialPlan {
  bool ignorePrefix = false;
  std::string dialNumber;   // as shown and logged
  std::string commandWord;  // "ATDT", "ATDP", or empty when the prefix stands in for it
  // What the Ready screen shows will be dialed: the prefix when it stands in for the command word,
  // else the number; and the number under the prefix (empty when no prefix is used).
  std::string shownPrefixOrNumber;
  std::string shownNumberAfterPrefix;
  std::string dialLine;     // sent without its carriage return
  bool operator==(const DialPlan&) const = default;
};

// numberField is the entry's 30-character number field (unused in the keypad modes).
DialPlan PlanDial(DialMode mode, std::string_view numberField, std::string_view typedNumber,
                  std::string_view dialPrefix, DialMethod dialMethod);

// Column of the "Ready to Dial:" and "Now Dialing:" lines for an entry's 21-character name.
int NameColumn(std::string_view name);

// Seconds between two readings of a seconds-since-midnight clock, the later one possibly past
// midnight (so a call dialled before midnight keeps counting towards its hang-up); 0 when the
// clock was set back.
double SecondsBetween(double earlier, double later);
