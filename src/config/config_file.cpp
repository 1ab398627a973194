#include "config/config_file.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/data_dir_lock.h"
#include "platform/files.h"
#include "runtime/exit_messages.h"
#include "runtime/notices.h"

namespace {

constexpr const char* kConfigFile = "confdat.dat";
// Older copies were written under the name the messages use; read one only when the
// lower-case file is absent. Saves always go to the lower-case name.
constexpr const char* kConfigFileUpper = "CONFDAT.DAT";
constexpr int kZone = 14;

bool AllowedSpeed(long speed) { return speed == 300 || speed == 1200 || speed == 2400 || speed == 9600; }

class Writer {
 public:
  void Number(long value) {
    Put(value < 0 ? "-" : " ");
    Put(Digits(value));
    Put(" ");
    Put(std::string(static_cast<size_t>(kZone - column_ % kZone), ' '));
  }
  void Text(const std::string& text) {
    Put(text.empty() ? "none" : text);
    Put("\r");
    column_ = 0;
    Put(std::string(kZone, ' '));
  }
  void Speed(long value) {
    Put(value < 0 ? "-" : " ");
    Put(Digits(value));
    Put(" \r\n");
  }
  std::string Take() { return std::move(out_); }

 private:
  static std::string Digits(long value) {
    // Through unsigned so the most negative value has a magnitude too.
    unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    return std::to_string(magnitude);
  }
  void Put(const std::string& s) {
    out_ += s;
    column_ += static_cast<long>(s.size());
  }
  std::string out_;
  long column_ = 0;
};

class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}

  // A whole number ending at a blank, comma or CR (or, for the last field, the end of the file)
  // that fits in `bits` bits.
  std::optional<long> Number(int bits) {
    SkipBlanks();
    const size_t start = pos_;
    while (pos_ < data_.size() && data_[pos_] != ' ' && data_[pos_] != ',' && data_[pos_] != '\r') ++pos_;
    const std::optional<long> value = ParseNumber(data_.substr(start, pos_ - start), bits);
    SkipBlanks();
    if (pos_ < data_.size() && data_[pos_] == ',')
      ++pos_;
    else
      SkipLineEnd();
    return value;
  }

  // Text up to a CR; the CR (and an LF right after it) ends it. A text without its CR means the
  // file was cut short.
  std::optional<std::string> Text() {
    SkipBlanks();
    const size_t end = data_.find('\r', pos_);
    if (end == std::string_view::npos) return std::nullopt;
    std::string text(data_.substr(pos_, end - pos_));
    pos_ = end;
    SkipLineEnd();
    return text;
  }

 private:
  static std::optional<long> ParseNumber(std::string_view s, int bits) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i == s.size()) return std::nullopt;
    const long limit = bits == 16 ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max();
    long magnitude = 0;
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return std::nullopt;
      magnitude = magnitude * 10 + (s[i] - '0');
      if (magnitude > limit + 1) return std::nullopt;
    }
    if (!negative && magnitude > limit) return std::nullopt;
    return negative ? -magnitude : magnitude;
  }
  void SkipBlanks() {
    while (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
  }
  void SkipLineEnd() {
    if (pos_ < data_.size() && data_[pos_] == '\r') {
      ++pos_;
      if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    }
  }
  std::string_view data_;
  size_t pos_ = 0;
};

// The typed settings as the file numbers them: yes and tone are 1, no and pulse 2; on reading,
// anything but 1 is no and pulse, as the program always took it.
int FileNumber(bool yes) { return yes ? 1 : 2; }
int FileNumber(DialMethod method) { return method == DialMethod::Tone ? 1 : 2; }

// The eight colours in file order.
constexpr Color AppConfig::*kFileColors[] = {
    &AppConfig::screenLinesColor, &AppConfig::screenBackColor,    &AppConfig::titleTextColor,
    &AppConfig::titleBackColor,   &AppConfig::normalTextColor,    &AppConfig::normalBackColor,
    &AppConfig::highlightTextColor, &AppConfig::highlightBackColor,
};

}  // namespace

std::string FormatConfig(const AppConfig& c) {
  Writer w;
  for (Color AppConfig::*color : kFileColors) w.Number(c.*color);
  w.Number(PortNumber(c.comPort));
  w.Number(FileNumber(c.logCalls));
  w.Number(FileNumber(c.dialMethod));
  w.Number(c.hangupWaitSeconds);
  w.Text(c.dialPrefix);
  w.Text(c.modemSetup);
  w.Number(c.commandDelay);
  w.Number(c.speakerVolume);
  w.Speed(c.modemSpeed);
  return w.Take();
}

bool ParseConfig(std::string_view data, AppConfig& config, long& speed) {
  Reader r(data);
  AppConfig read = config;
  bool ok = true;
  auto number16 = [&]() -> int {
    if (!ok) return 0;
    const std::optional<long> v = r.Number(16);
    ok = v.has_value();
    return static_cast<int>(v.value_or(0));
  };
  auto text = [&](std::string& field) {
    if (!ok) return;
    std::optional<std::string> t = r.Text();
    if (t)
      field = std::move(*t);
    else
      ok = false;
  };
  for (Color AppConfig::*color : kFileColors) read.*color = Color{number16()};
  read.comPort = ComPort{number16()};
  read.logCalls = number16() == 1;
  read.dialMethod = number16() == 1 ? DialMethod::Tone : DialMethod::Pulse;
  read.hangupWaitSeconds = number16();
  text(read.dialPrefix);
  text(read.modemSetup);
  read.commandDelay = number16();
  read.speakerVolume = number16();
  std::optional<long> s;
  if (ok) s = r.Number(32);
  if (!ok || !s) return false;
  // Only a complete record reaches the configuration.
  const long keepSpeed = config.modemSpeed;
  config = read;
  config.modemSpeed = keepSpeed;
  speed = *s;
  return true;
}

void LoadConfig(ConfigFile file, bool speedFromCommandLine) {
  Files& files = file.files;
  const std::string lower = DataFilePath(file.dataDir, kConfigFile);
  const std::string upper = DataFilePath(file.dataDir, kConfigFileUpper);
  files.RemoveStaleTemporaries(lower);
  std::optional<std::string> data;
  const std::string* name = files.Exists(lower) ? &lower : files.Exists(upper) ? &upper : nullptr;
  if (name != nullptr) {
    data = files.ReadAll(*name);
    // An unreadable file gives the defaults silently; a link that is not followed is said at exit.
    const FileFailure failure = files.LastFailure();
    if (!data && failure.refused)
      file.exitMessages.Set(kConfigFile, "cannot read " + *name + ": " + failure.Brief() +
                                             "; the default settings were used");
  }

  long speed = 0;
  AppConfig read = file.config;
  if (data && ParseConfig(*data, read, speed)) {
    if (!speedFromCommandLine) read.modemSpeed = speed;
    if (!AllowedSpeed(read.modemSpeed)) read.modemSpeed = 300;
    if (read.dialPrefix == "none") read.dialPrefix.clear();
    if (read.modemSetup == "none") read.modemSetup.clear();
    file.config = read;
  } else {
    // Missing, unreadable or cut short: every field goes back to its default, silently; the
    // speed stays as start-up set it.
    AppConfig defaults;
    defaults.modemSpeed = AllowedSpeed(file.config.modemSpeed) ? file.config.modemSpeed : 300;
    file.config = defaults;
  }
  // The modem set-up runs on the command loop's first pass.
}

void SaveConfig(ConfigFile file) {
  // The configuration in memory is never touched: "none" exists only in the file.
  Files& files = file.files;
  const std::string path = DataFilePath(file.dataDir, kConfigFile);
  // As phonelis: in place where the folder takes no new file.
  if (!files.Rewrite(path, FormatConfig(file.config))) {
    file.exitMessages.Set(kConfigFile, "cannot save " + path + ": " + files.LastFailure().Brief());
    DiskError(file.screen);
  }
  file.exitMessages.Clear(kConfigFile);
}
