#include "platform/zone_db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace {

// "America/Argentina/Buenos_Aires", "Etc/GMT+5": a relative path inside the database. The names
// come from the program's own tables; this keeps a wrong one from naming a file elsewhere.
bool PlausibleZoneName(std::string_view zone) {
  if (zone.empty() || zone.size() > 255 || zone.front() == '/') return false;
  std::size_t start = 0;
  while (start <= zone.size()) {
    std::size_t slash = zone.find('/', start);
    if (slash == std::string_view::npos) slash = zone.size();
    const std::string_view part = zone.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (const char c : part)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
            c == '-' || c == '+' || c == '.'))
        return false;
    start = slash + 1;
  }
  return true;
}

std::string ZoneDir() {
  const char* dir = std::getenv("TZDIR");  // where the C library looks too
  return dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
}

std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Whether the bytes are a whole TZif file: each header's counts consistent, every block there,
// every transition's type and every type's abbreviation in range. The C library takes UTC for a
// file it cannot read, which would show a wrong time instead of none.
bool WholeTzif(std::string_view data) {
  constexpr size_t kHeader = 44;
  size_t at = 0;
  const auto block = [&](int timeBytes) {
    if (data.size() - at < kHeader || data.substr(at, 4) != "TZif") return false;
    const auto* h = reinterpret_cast<const unsigned char*>(data.data() + at + 20);
    const std::uint64_t isUt = BigEndian32(h), isStd = BigEndian32(h + 4), leaps = BigEndian32(h + 8),
                        times = BigEndian32(h + 12), types = BigEndian32(h + 16), chars = BigEndian32(h + 20);
    if (types == 0 || types > 256 || chars == 0 || (isStd != 0 && isStd != types) || (isUt != 0 && isUt != types))
      return false;
    const std::uint64_t size = times * (timeBytes + 1) + types * 6 + chars + leaps * (timeBytes + 4) + isStd + isUt;
    if (data.size() - at - kHeader < size) return false;
    const auto* body = reinterpret_cast<const unsigned char*>(data.data() + at + kHeader);
    for (std::uint64_t i = 0; i < times; ++i)
      if (body[times * timeBytes + i] >= types) return false;
    const unsigned char* info = body + times * (timeBytes + 1);
    for (std::uint64_t i = 0; i < types; ++i)
      if (info[i * 6 + 4] > 1 || info[i * 6 + 5] >= chars) return false;
    at += kHeader + size;
    return true;
  };
  if (!block(4)) return false;
  if (data[4] == '\0') return true;  // version 1: no second part
  if (!block(8)) return false;
  // The footer: a rule between two newlines.
  return at < data.size() && data[at] == '\n' && data.find('\n', at + 1) != std::string_view::npos;
}

// The zone's file, when it is a whole one of the database.
std::string ZoneFile(std::string_view zone) {
  if (!PlausibleZoneName(zone)) return "";
  std::string path = ZoneDir();
  path += '/';
  path += zone;
  // Non-blocking: a FIFO there must not hang the program.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return "";
  struct stat st {};
  std::string data;
  constexpr off_t kMaxZoneFile = 1 << 20;  // the largest of the database is some 3 kB
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxZoneFile) {
    data.resize(static_cast<size_t>(st.st_size));
    size_t used = 0;
    while (used < data.size()) {
      const ssize_t n = read(fd, data.data() + used, data.size() - used);
      if (n <= 0) break;
      used += static_cast<size_t>(n);
    }
    data.resize(used);
  }
  close(fd);
  return WholeTzif(data) ? path : "";
}

// TZ names the zone while it lives, then the user's own setting (or none) again, so the clock
// line and every other local time stay the user's.
class ZoneInTz {
 public:
  explicit ZoneInTz(const std::string& file) {
    const char* user = std::getenv("TZ");
    hadUserTz_ = user != nullptr;
    if (hadUserTz_) userTz_ = user;
    setenv("TZ", (":" + file).c_str(), 1);
    tzset();
  }
  ~ZoneInTz() {
    if (hadUserTz_)
      setenv("TZ", userTz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ZoneInTz(const ZoneInTz&) = delete;
  ZoneInTz& operator=(const ZoneInTz&) = delete;

 private:
  bool hadUserTz_ = false;
  std::string userTz_;
};

}  // namespace

std::optional<int> ZoneUtcOffset(std::string_view zone, std::int64_t unixSeconds) {
  const std::string file = ZoneFile(zone);
  if (file.empty()) return std::nullopt;
  const auto at = static_cast<std::time_t>(unixSeconds);
  if (at != unixSeconds) return std::nullopt;
  std::tm local{};
  const ZoneInTz inZone(file);
  if (localtime_r(&at, &local) == nullptr) return std::nullopt;
  return static_cast<int>(local.tm_gmtoff);
}

std::string KeepUserZoneFromHanging() {
  const char* tz = std::getenv("TZ");
  std::string file = tz == nullptr ? "" : tz;
  if (!file.empty() && file[0] == ':') file.erase(0, 1);
  if (tz == nullptr || (tz[0] == ':' && file.empty())) {
    file = "/etc/localtime";
  } else if (file.empty()) {
    return "";  // UTC
  } else if (file[0] != '/') {
    file = ZoneDir() + "/" + file;  // a zone's name, or a rule ("EST5EDT,M3.2.0,M11.1.0") with no such file
  }
  struct stat st {};
  if (stat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
  setenv("TZ", "UTC0", 1);
  tzset();
  return "TZ names " + file + ", which is no time-zone file; the clock shows UTC";
}
