#include "platform/phone_numbers.h"

#include <phonenumbers/phonenumberutil.h>

#include <cstdlib>
#include <regex>

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {

std::string RealGetenv(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// "en_GB.UTF-8@euro" -> "GB"; "C", "POSIX", "C.UTF-8" -> "".
std::string CountryOfLocale(const std::string& locale) {
  const size_t underscore = locale.find('_');
  if (underscore == std::string::npos) return "";
  std::string country;
  for (size_t i = underscore + 1; i < locale.size() && country.size() < 3; ++i) {
    const char c = locale[i];
    if (c == '.' || c == '@') break;
    country += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  return country;
}

bool KnownRegion(const std::string& region) {
  return PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(region) != 0;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Plain numbers only: what a dialer would send differently (pauses, star codes, X) stays text.
bool LooksLikePlainNumber(std::string_view text) {
  if (text.size() > 64) return false;  // no telephone number is longer; keeps the regex shallow
  static const std::regex plain(R"(\s*\+?[-0-9 ()./]*[0-9][-0-9 ()./]*(\s*(ext\.?|x)\s*[0-9]+)?\s*)",
                                std::regex::icase | std::regex::optimize);
  return std::regex_match(text.begin(), text.end(), plain);
}

E164Number ToE164(const PhoneNumber& n) {
  E164Number out;
  PhoneNumberUtil::GetInstance()->Format(n, PhoneNumberUtil::E164, &out.e164);
  if (n.has_extension()) out.extension = n.extension();
  return out;
}

bool Parse(std::string_view text, const std::string& region, PhoneNumber& n) {
  return PhoneNumberUtil::GetInstance()->Parse(std::string(text), region, &n) == PhoneNumberUtil::NO_PARSING_ERROR;
}

}  // namespace

std::string DefaultRegion(std::string (*getenv)(const char*)) {
  std::string chosen = Upper(getenv("DOLVANE_REGION"));
  if (!chosen.empty() && KnownRegion(chosen)) return chosen;
  for (const char* var : {"LC_ALL", "LC_TELEPHONE", "LANG"}) {
    const std::string value = getenv(var);
    if (value.empty()) continue;
    std::string country = CountryOfLocale(value);
    if (!country.empty() && KnownRegion(country)) return country;
    break;  // the first one set decides, as for any locale category
  }
  return "US";
}

std::string DefaultRegion() { return DefaultRegion(RealGetenv); }

std::optional<E164Number> ReadAsE164(std::string_view text, const std::string& region) {
  if (!LooksLikePlainNumber(text)) return std::nullopt;
  PhoneNumber n;
  if (!Parse(text, region, n) || !PhoneNumberUtil::GetInstance()->IsValidNumber(n)) return std::nullopt;
  return ToE164(n);
}

std::string TelUri(const E164Number& number) {
  std::string uri = "tel:" + number.e164;
  if (!number.extension.empty()) uri += ";ext=" + number.extension;
  return uri;
}

std::optional<E164Number> ReadTelUri(std::string_view uri) {
  if (uri.size() < 5) return std::nullopt;
  std::string lower(uri.substr(0, 4));
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (lower != "tel:") return std::nullopt;
  std::string_view rest = uri.substr(4);
  std::string extension;
  const size_t semicolon = rest.find(';');
  if (semicolon != std::string_view::npos) {
    const std::string_view params = rest.substr(semicolon);
    const size_t at = params.find(";ext=");
    if (at != std::string_view::npos) {
      const std::string_view value = params.substr(at + 5);
      extension = std::string(value.substr(0, value.find(';')));
    }
    rest = rest.substr(0, semicolon);
  }
  if (rest.empty() || rest[0] != '+') return std::nullopt;  // a local number needs its context
  PhoneNumber n;
  if (!Parse(rest, "ZZ", n)) return std::nullopt;
  if (!extension.empty()) n.set_extension(extension);
  return ToE164(n);
}

std::string FormatForRegion(const E164Number& number, const std::string& region) {
  PhoneNumber n;
  if (!Parse(number.e164, "ZZ", n)) return "";
  if (!number.extension.empty()) n.set_extension(number.extension);
  PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
  std::string out;
  std::string numberRegion;
  util->GetRegionCodeForNumber(n, &numberRegion);
  util->Format(n, numberRegion == region ? PhoneNumberUtil::NATIONAL : PhoneNumberUtil::INTERNATIONAL, &out);
  return out;
}

std::string NumberDigitsKey(std::string_view text) {
  std::string digits;
  for (const char c : text)
    if (c >= '0' && c <= '9') digits += c;
  if (!digits.empty() && digits[0] == '1') digits.erase(0, 1);
  return digits;
}

bool SameNumber(std::string_view a, std::string_view b, const std::string& region) {
  const std::string ka = NumberDigitsKey(a);
  if (!ka.empty() && ka == NumberDigitsKey(b)) return true;
  const auto ea = ReadAsE164(a, region);
  if (!ea) return false;
  const auto eb = ReadAsE164(b, region);
  return eb && ea->e164 == eb->e164 && ea->extension == eb->extension;
}
