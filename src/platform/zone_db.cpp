#include "platform/zone_db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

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

// The zone's file, when it is one of the database: the C library silently takes UTC for a zone it
// cannot read, which would show a wrong time instead of none.
std::string ZoneFile(std::string_view zone) {
  if (!PlausibleZoneName(zone)) return "";
  const char* dir = std::getenv("TZDIR");  // where the C library looks too
  std::string path = dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
  path += '/';
  path += zone;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  struct stat st {};
  char magic[4] = {};
  const bool isZone = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                      read(fd, magic, sizeof magic) == static_cast<ssize_t>(sizeof magic) &&
                      std::memcmp(magic, "TZif", sizeof magic) == 0;
  close(fd);
  return isZone ? path : "";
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
