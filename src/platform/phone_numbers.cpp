#include "platform/phone_numbers.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ascii_text.h"
#include "platform/phone_module/phone_module.h"

namespace {

// No telephone number is longer, written with every separator and an extension; libphonenumber's
// first regex takes time that grows far faster than a text's length, so nothing longer reaches it.
constexpr size_t kMaxNumberText = 64;
constexpr size_t kMaxRegion = 3;

struct LoadedModule {
  const DolvanePhoneModule* calls = nullptr;
  std::string problem;
};

// dlopen searches the run path of the object that calls it, and a sanitizer's runtime calls it on
// the program's behalf: the module is then also looked for in each folder of the program's own
// search path, as the loader expanded it.
void* OpenFromProgramSearchPath(const char* file) {
  void* self = dlopen(nullptr, RTLD_NOW);
  Dl_serinfo size{};
  if (self == nullptr || dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0 || size.dls_size < sizeof(Dl_serinfo))
    return nullptr;
  std::vector<unsigned char> buffer(size.dls_size);
  auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
  *info = size;
  if (dlinfo(self, RTLD_DI_SERINFO, info) != 0) return nullptr;
  for (unsigned i = 0; i < info->dls_cnt; ++i) {
    const std::string path = std::string(info->dls_serpath[i].dls_name) + "/" + file;
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  return nullptr;
}

LoadedModule LoadModule(const char* file) {
  LoadedModule m;
  // Never unloaded: libphonenumber and protobuf keep singletons to the end of the program.
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();  // the first search's reason, before another call replaces it
    m.problem = why != nullptr ? why : std::string(file) + ": cannot be loaded";
    if (std::strchr(file, '/') == nullptr) handle = OpenFromProgramSearchPath(file);
    if (handle == nullptr) return m;
    m.problem.clear();
  }
  const auto entry = reinterpret_cast<DolvanePhoneModuleEntry>(dlsym(handle, DOLVANE_PHONE_MODULE_ENTRY));
  const DolvanePhoneModule* calls = entry != nullptr ? entry() : nullptr;
  if (calls == nullptr || calls->version != DOLVANE_PHONE_MODULE_VERSION) {
    m.problem = std::string(file) + " is not a telephone-number module of this program's version";
    dlclose(handle);
    return m;
  }
  m.calls = calls;
  return m;
}

const LoadedModule* gLoaded = nullptr;  // once a number needed the module

// Loaded on the first number to read, not at the start: the screens seldom need it.
const LoadedModule& Module() {
  static const LoadedModule loaded = LoadModule(DOLVANE_PHONE_MODULE_FILE);
  gLoaded = &loaded;
  return loaded;
}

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
  if (region.size() > kMaxRegion) return false;
  const DolvanePhoneModule* calls = Module().calls;
  return calls != nullptr && calls->country_code_for_region(region.data(), region.size()) != 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Plain numbers only: what a dialer would send differently (pauses, star codes, X) stays text.
// An optional '+', digits with - ( ) . / and blanks between them, then perhaps "ext" or "x" and
// the extension's digits, blanks around it all. Read by hand: a regex costs more than the number's
// reading itself.
bool LooksLikePlainNumber(std::string_view text) {
  if (text.size() > kMaxNumberText) return false;
  size_t i = 0;
  const size_t n = text.size();
  const auto lower = [&](size_t at) {
    if (at >= n) return '\0';
    return text[at] >= 'A' && text[at] <= 'Z' ? static_cast<char>(text[at] + 32) : text[at];
  };
  while (i < n && IsBlank(text[i])) ++i;
  if (i < n && text[i] == '+') ++i;
  bool digit = false;
  for (; i < n && std::string_view("-0123456789 ()./").find(text[i]) != std::string_view::npos; ++i)
    digit = digit || (text[i] >= '0' && text[i] <= '9');
  if (!digit) return false;
  size_t j = i;
  while (j < n && IsBlank(text[j])) ++j;
  if (lower(j) == 'e' && lower(j + 1) == 'x' && lower(j + 2) == 't') {
    j += 3;
    if (j < n && text[j] == '.') ++j;
  } else if (lower(j) == 'x') {
    ++j;
  } else {
    j = i;  // no extension: only blanks may follow
  }
  if (j != i) {
    while (j < n && IsBlank(text[j])) ++j;
    const size_t digits = j;
    while (j < n && text[j] >= '0' && text[j] <= '9') ++j;
    if (j == digits) return false;
    i = j;
  }
  while (i < n && IsBlank(text[i])) ++i;
  return i == n;
}

// libphonenumber's reading of the text in E.164; `validOnly`: only a number valid for its country
// (DOLVANE_READ_POSSIBLE: of a possible length for it).
std::optional<E164Number> Read(std::string_view text, const std::string& region, int validOnly) {
  if (text.size() > kMaxNumberText || region.size() > kMaxRegion) return std::nullopt;
  const DolvanePhoneModule* calls = Module().calls;
  if (calls == nullptr) return std::nullopt;
  // An E.164 number has at most 15 digits; libphonenumber reads no text over 250 characters, so
  // no extension it finds in one is longer.
  char e164[32];
  char extension[256];
  if (calls->read_number(text.data(), text.size(), region.data(), region.size(), validOnly, e164,
                         sizeof e164, extension, sizeof extension) == 0)
    return std::nullopt;
  return E164Number{e164, extension};
}

}  // namespace

std::string DefaultRegion(std::string (*getenv)(const char*)) {
  std::string chosen = UpperAscii(getenv("DOLVANE_REGION"));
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

const std::string& RegionChoice::Get() const {
  if (!chosen_) {
    region_ = getenv_ != nullptr ? DefaultRegion(getenv_) : DefaultRegion();
    chosen_ = true;
  }
  return region_;
}

std::optional<E164Number> ReadAsE164(std::string_view text, const std::string& region) {
  if (!LooksLikePlainNumber(text)) return std::nullopt;
  return Read(text, region, 1);
}

std::optional<E164Number> ReadAsPossibleE164(std::string_view text, const std::string& region) {
  if (!LooksLikePlainNumber(text)) return std::nullopt;
  return Read(text, region, DOLVANE_READ_POSSIBLE);
}

int CountryCodeOf(const std::string& region) {
  const DolvanePhoneModule* calls = Module().calls;
  return calls == nullptr ? 0 : calls->country_code_for_region(region.data(), region.size());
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
  if (extension.size() > kMaxNumberText) return std::nullopt;
  std::optional<E164Number> number = Read(rest, "ZZ", 0);
  if (number && !extension.empty()) number->extension = extension;
  return number;
}

std::string FormatForRegion(const E164Number& number, const std::string& region) {
  if (number.e164.size() > kMaxNumberText || number.extension.size() > kMaxNumberText || region.size() > kMaxRegion)
    return "";
  const DolvanePhoneModule* calls = Module().calls;
  if (calls == nullptr) return "";
  std::string out(64, '\0');
  for (;;) {
    const long size = calls->format_for_region(number.e164.data(), number.e164.size(), number.extension.data(),
                                               number.extension.size(), region.data(), region.size(),
                                               out.data(), out.size());
    if (size < 0) return "";
    if (static_cast<std::size_t>(size) < out.size()) {
      out.resize(static_cast<std::size_t>(size));
      return out;
    }
    out.assign(static_cast<std::size_t>(size) + 1, '\0');
  }
}

std::string PhoneNumbersProblem() {
  if (gLoaded == nullptr || gLoaded->problem.empty()) return "";
  return "telephone numbers were taken as written: libphonenumber could not be loaded (" + gLoaded->problem + ")";
}

std::string CheckPhoneNumberModule(const char* file) { return LoadModule(file).problem; }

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
