// libphonenumber behind the module's C interface. Every function catches whatever the library or
// the C++ runtime throws (an allocation failing): no exception may leave the module.
#include "platform/phone_module/phone_module.h"

#include <phonenumbers/phonenumberutil.h>

#include <cstring>
#include <string>

namespace {

// What libphonenumber reads at most; its first regex would take minutes over a longer text before
// it looked at the length. The program passes far less.
constexpr size_t kMaxText = 250;

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// Text and its NUL must both fit, or nothing is written: a 32-byte buffer takes 31 characters and
// refuses 32.
bool CopyOut(const std::string& text, char* out, size_t size) {
  if (text.size() >= size) return false;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return true;
}

int CountryCodeForRegion(const char* region, size_t regionSize) noexcept {
  if (regionSize > kMaxText) return 0;
  try {
    return PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(std::string(region, regionSize));
  } catch (...) {
    return 0;
  }
}

int ReadNumber(const char* text, size_t textSize, const char* region, size_t regionSize, int validOnly,
               char* e164, size_t e164Size, char* extension, size_t extensionSize) noexcept {
  if (textSize > kMaxText || regionSize > kMaxText) return 0;
  try {
    const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    PhoneNumber n;
    if (util->Parse(std::string(text, textSize), std::string(region, regionSize), &n) !=
        PhoneNumberUtil::NO_PARSING_ERROR)
      return 0;
    // A length possible only inside an area (seven digits in the US) is no whole number.
    if (validOnly == DOLVANE_READ_POSSIBLE ? util->IsPossibleNumberWithReason(n) != PhoneNumberUtil::IS_POSSIBLE
                                           : validOnly != 0 && !util->IsValidNumber(n))
      return 0;
    std::string formatted;
    util->Format(n, PhoneNumberUtil::E164, &formatted);
    return CopyOut(formatted, e164, e164Size) && CopyOut(n.extension(), extension, extensionSize) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

long FormatForRegion(const char* e164, size_t e164Size, const char* extension, size_t extensionSize,
                     const char* region, size_t regionSize, char* out, size_t outSize) noexcept {
  if (e164Size > kMaxText || extensionSize > kMaxText || regionSize > kMaxText) return -1;
  try {
    const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    PhoneNumber n;
    if (util->Parse(std::string(e164, e164Size), "ZZ", &n) != PhoneNumberUtil::NO_PARSING_ERROR) return -1;
    if (extensionSize > 0) n.set_extension(std::string(extension, extensionSize));
    std::string numberRegion;
    util->GetRegionCodeForNumber(n, &numberRegion);
    std::string formatted;
    util->Format(n,
                 numberRegion == std::string(region, regionSize) ? PhoneNumberUtil::NATIONAL
                                                                 : PhoneNumberUtil::INTERNATIONAL,
                 &formatted);
    if (outSize > 0) {
      const size_t written = formatted.size() < outSize ? formatted.size() : outSize - 1;
      std::memcpy(out, formatted.data(), written);
      out[written] = '\0';
    }
    return static_cast<long>(formatted.size());
  } catch (...) {
    return -1;
  }
}

// Filled by position, so the order must follow the fields of DolvanePhoneModule.
constexpr DolvanePhoneModule kModule = {DOLVANE_PHONE_MODULE_VERSION, CountryCodeForRegion, ReadNumber,
                                        FormatForRegion};

}  // namespace

extern "C" const DolvanePhoneModule* dolvane_phone_module(void) { return &kModule; }
