#pragma once
// The one rule by which a number someone gives (--lookup's argument, a caller's number from the
// modem or the softphone) finds the directory entries with that number.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/phone_numbers.h"
#include "records/phone_entry.h"

// The number a caller's address or a typed argument carries, as a number to read: the user part
// of a SIP URI ("sip:+12125550100@host:5060;user=phone"), a tel: URI's number (a local one with
// its phone-context in front), angle brackets and quotes dropped, and a leading international
// "00" as "+" ("0049 30 1234567" is "+49 30 1234567"). Other text is returned as it is.
std::string NumberOfCaller(std::string_view text);

class NumberMatcher {
 public:
  // The region is chosen (and the wanted number read through libphonenumber) only when an entry's
  // digits alone cannot tell.
  NumberMatcher(std::string_view wanted, const RegionChoice& region);
  NumberMatcher(std::string_view wanted, std::string region) : NumberMatcher(wanted, RegionChoice(std::move(region))) {}
  // Nothing to look for: the wanted text has no digit.
  bool Empty() const { return key_.empty(); }
  // The same digits (punctuation and a leading 1 aside), or the same number in E.164 once both
  // are read for the region: so "+49 30 1234567" finds "030 1234567" in Germany and
  // "+1 212 555 0100" finds "(212) 555-0100" in the US.
  bool Matches(std::string_view entryNumber) const;

 private:
  const std::optional<E164Number>& Global() const;

  RegionChoice region_;
  std::string number_;  // the wanted number, out of its address
  std::string key_;     // NumberDigitsKey of it
  // Its last digits: two writings of one E.164 number end in the same digits (the national number
  // and its extension come last, whatever trunk, country or call prefix stands before them).
  std::string tail_;
  mutable bool read_ = false;
  mutable std::optional<E164Number> global_;
};

// The entries (1-based) whose number matches.
std::vector<int> MatchingEntries(const DirectoryTable& table, const NumberMatcher& matcher);
