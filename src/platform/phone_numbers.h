#pragma once
// Telephone numbers read and written through libphonenumber, for a default region.
// libphonenumber, and protobuf, ICU and the shared C++ runtime under it, are in a module of the
// program's own (libdolvane-phonenumbers.so, found through the program's run path: LIBDIR/dolvane
// beside it), loaded on the first number to read. Without the module every number reads as one
// libphonenumber cannot read, and the region is US.
#include <optional>
#include <string>
#include <string_view>

// The region (ISO 3166 code, "US", "GB") for numbers written without a country code: the
// variable DOLVANE_REGION, else the country of the locale (LC_ALL, LC_TELEPHONE, LANG), else US.
// `getenv` is passed in so tests choose the environment.
std::string DefaultRegion(std::string (*getenv)(const char*));
std::string DefaultRegion();

// The default region, chosen the first time it is asked for: choosing asks the module which
// regions it knows, and only a number read as E.164 needs the region at all.
class RegionChoice {
 public:
  explicit RegionChoice(std::string (*getenv)(const char*)) : getenv_(getenv) {}
  explicit RegionChoice(std::string region) : region_(std::move(region)), chosen_(true) {}
  const std::string& Get() const;

 private:
  std::string (*getenv_)(const char*) = nullptr;
  mutable std::string region_;
  mutable bool chosen_ = false;
};

struct E164Number {
  std::string e164;       // "+12125550100"
  std::string extension;  // "12", or empty
};

// The number in E.164 when the text is a plain telephone number (digits and the usual
// punctuation, an extension allowed) that is valid for its country; nothing for dial strings
// with pauses, star codes, a leading X, letters or incomplete numbers.
std::optional<E164Number> ReadAsE164(std::string_view text, const std::string& region);

// The same for any number libphonenumber reads as one of a possible length for its country, valid
// or not ("555-867-5309" is +15558675309; "911" is no such number).
std::optional<E164Number> ReadAsPossibleE164(std::string_view text, const std::string& region);

// The country calling code of a region ("US": 1, "DE": 49); 0 when it is not known.
int CountryCodeOf(const std::string& region);

// "tel:+12125550100" or "tel:+12125550100;ext=12".
std::string TelUri(const E164Number& number);
// The number of a tel: URI ("tel:+1-212-555-0100;ext=12"), when it is a global one.
std::optional<E164Number> ReadTelUri(std::string_view uri);

// The number as people of the region write it: national form inside the region, international
// outside ("(212) 555-0100", "+44 20 7946 0958"). Empty when libphonenumber cannot read it.
std::string FormatForRegion(const E164Number& number, const std::string& region);

// The digits that identify a number when comparing: every digit of the text, without a leading
// 1 (the North American trunk or country code), so "+1 (212) 555-0100" and "212.555.0100" agree.
std::string NumberDigitsKey(std::string_view text);

// Whether two written numbers are the same line: the same digit key, or the same E.164 number.
bool SameNumber(std::string_view a, std::string_view b, const std::string& region);

// What to tell the user when numbers could not be read: "" while the module is loaded or has not
// been needed, else a sentence with the loader's reason (a missing or foreign file).
std::string PhoneNumbersProblem();

// Whether the file is a telephone-number module of this program: "" when it loads, else why not.
std::string CheckPhoneNumberModule(const char* file);
