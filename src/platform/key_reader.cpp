#include "platform/key_reader.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr std::string_view kSgrMouse = "\x1b[<";
constexpr std::string_view kX10Mouse = "\x1b[M";
// A report longer than this is no report: what came is dropped, the rest read as it comes.
constexpr std::size_t kMouseReportMax = 32;

// How a report's button reads: a press or a wheel notch; none for a release, a motion, a wheel
// to the side.
std::optional<MouseButton> PressedButton(long code, bool release) {
  if (release || (code & 32) != 0) return std::nullopt;  // 32: moved with a button held
  const long base = code & ~static_cast<long>(4 | 8 | 16);  // Shift, Meta, Control
  switch (base) {
    case 0: return MouseButton::Left;
    case 1: return MouseButton::Middle;
    case 2: return MouseButton::Right;
    case 64: return MouseButton::WheelUp;
    case 65: return MouseButton::WheelDown;
    default: return std::nullopt;  // 3: an X10 release
  }
}

TermInput Dropped() { return TermInput{}; }  // marks an input that is no input at all

bool IsReportByte(char c) { return c >= 0x30 && c <= 0x3F; }  // digits, ';' and the like

}  // namespace

KeyReader::KeyReader(KeyTable keys, KeyCharset charset)
    : keys_(std::move(keys)), charset_(charset) {
  std::erase_if(keys_, [](const auto& k) { return k.first.empty(); });
}

void KeyReader::Feed(const char* bytes, std::size_t size) {
  // What is read is forgotten, so that a long paste does not pile up.
  buffer_.erase(0, pos_);
  pos_ = 0;
  buffer_.append(bytes, size);
}

std::u32string KeyReader::TakePaste() {
  std::u32string text;
  std::size_t at = 0;
  while (at < pasted_.size()) {
    long cp = -1;
    // A character cut off where the line was cut is left out.
    const std::size_t used = DecodeCharacter(pasted_.data() + at, pasted_.size() - at, false, cp);
    if (used == 0) break;
    at += used;
    if (cp >= 0) text += static_cast<char32_t>(cp);
  }
  pasted_.clear();
  return text;
}

std::optional<TermInput> KeyReader::Next(bool waited) {
  for (;;) {
    if (inPaste_) return PasteBytes(waited);
    if (skippingReport_) {
      while (pos_ < buffer_.size() && IsReportByte(buffer_[pos_])) ++pos_;
      if (pos_ >= buffer_.size() && !waited) return std::nullopt;
      if (pos_ < buffer_.size() && (buffer_[pos_] == 'M' || buffer_[pos_] == 'm')) ++pos_;
      skippingReport_ = false;
    }
    if (pos_ >= buffer_.size()) return std::nullopt;
    const std::string_view rest(buffer_.data() + pos_, buffer_.size() - pos_);
    bool mayGrow = false;
    // The program's own sequences first: the terminal description may name their first bytes as
    // a key of its own (kmous), which would leave the rest to be typed.
    bool special = false;
    for (const std::string_view own : {kPasteStart, kSgrMouse, kX10Mouse}) {
      if (rest.size() >= own.size()) {
        if (rest.substr(0, own.size()) != own) continue;
        special = true;
        if (own == kPasteStart) {
          pos_ += own.size();
          inPaste_ = true;
          lineEnded_ = false;
          pasteLine_.clear();
          break;
        }
        const std::optional<TermInput> report = MouseReport(rest, waited, own == kSgrMouse);
        if (!report) return std::nullopt;
        if (report->event == TermInput::Event::Mouse) return report;
        break;  // dropped: read on
      }
      if (own.substr(0, rest.size()) == rest) mayGrow = true;
    }
    if (special) continue;
    // The longest named key the input starts with; the input may also still grow into a longer.
    std::size_t length = 0;
    std::uint32_t code = 0;
    for (const auto& [sequence, key] : keys_) {
      if (rest.size() >= sequence.size()) {
        if (sequence.size() > length && rest.compare(0, sequence.size(), sequence) == 0) {
          length = sequence.size();
          code = key;
        }
      } else if (sequence.compare(0, rest.size(), rest) == 0) {
        mayGrow = true;
      }
    }
    if (mayGrow && !waited) return std::nullopt;
    if (length == 0) {
      const std::size_t before = pos_;
      std::optional<TermInput> in = Character(waited);
      if (in || pos_ == before) return in;
      continue;  // a byte that is no character in this locale
    }
    pos_ += length;
    if (code != 0) return TermInput{true, code};
  }
}

std::optional<TermInput> KeyReader::MouseReport(std::string_view rest, bool waited, bool sgr) {
  if (!sgr) {
    // ESC [ M and three bytes: button, column and row, each 32 more than its value.
    if (rest.size() < 6) {
      if (!waited) return std::nullopt;
      pos_ += rest.size();  // cut short
      return Dropped();
    }
    pos_ += 6;
    const auto b = static_cast<unsigned char>(rest[3]);
    const auto x = static_cast<unsigned char>(rest[4]);
    const auto y = static_cast<unsigned char>(rest[5]);
    if (b < 32 || x <= 32 || y <= 32) return Dropped();
    const std::optional<MouseButton> button = PressedButton(b - 32, ((b - 32) & 3) == 3);
    if (!button) return Dropped();
    return TermInput{false, MouseInputValue(*button, y - 32, x - 32), TermInput::Event::Mouse};
  }
  // ESC [ < button ; column ; row, then M for a press or m for a release.
  std::size_t i = kSgrMouse.size();
  while (i < rest.size() && i < kMouseReportMax && IsReportByte(rest[i])) ++i;
  if (i >= kMouseReportMax) {
    // Far too long for a report: dropped, and so is the rest of its run as it comes.
    pos_ += i;
    skippingReport_ = true;
    return Dropped();
  }
  if (i >= rest.size()) {
    if (!waited) return std::nullopt;
    pos_ += rest.size();
    return Dropped();
  }
  const char final = rest[i];
  if (final != 'M' && final != 'm') {
    // Garbled: dropped up to where a report would end, when that comes soon after, so that its
    // tail is not typed either.
    const std::size_t m = rest.substr(0, kMouseReportMax).find_first_of("Mm", i);
    pos_ += m != std::string_view::npos ? m + 1 : (final >= 0x40 && final <= 0x7E ? i + 1 : i);
    return Dropped();
  }
  pos_ += i + 1;
  long numbers[3] = {-1, -1, -1};
  int n = 0;
  for (std::size_t k = kSgrMouse.size(); k < i; ++k) {
    const char c = rest[k];
    if (c == ';') {
      if (numbers[n] < 0 || ++n > 2) return Dropped();
      continue;
    }
    if (c < '0' || c > '9') return Dropped();
    numbers[n] = (numbers[n] < 0 ? 0 : numbers[n]) * 10 + (c - '0');
    if (numbers[n] > 9999) return Dropped();
  }
  if (n != 2 || numbers[2] < 0) return Dropped();
  const std::optional<MouseButton> button = PressedButton(numbers[0], final == 'm');
  if (!button || numbers[1] < 1 || numbers[1] > 255 || numbers[2] < 1 || numbers[2] > 255)
    return Dropped();
  return TermInput{false, MouseInputValue(*button, static_cast<int>(numbers[2]), static_cast<int>(numbers[1])),
                   TermInput::Event::Mouse};
}

std::optional<TermInput> KeyReader::PasteBytes(bool waited) {
  const std::string_view rest(buffer_.data() + pos_, buffer_.size() - pos_);
  std::size_t end = rest.find(kPasteEnd);
  std::size_t take = end;
  if (end == std::string_view::npos) {
    // Up to a possible start of the end marker, which the next bytes may complete.
    take = rest.size();
    for (std::size_t keep = std::min(rest.size(), kPasteEnd.size() - 1); keep > 0; --keep) {
      if (rest.substr(rest.size() - keep) == kPasteEnd.substr(0, keep)) {
        take = rest.size() - keep;
        break;
      }
    }
  }
  if (!lineEnded_) {
    const std::string_view part = rest.substr(0, take);
    const std::size_t lineEnd = part.find_first_of("\r\n");
    pasteLine_.append(part.substr(0, std::min(lineEnd, kPasteLineBytes - pasteLine_.size())));
    if (lineEnd != std::string_view::npos || pasteLine_.size() >= kPasteLineBytes) lineEnded_ = true;
  }
  pos_ += take;
  if (end == std::string_view::npos && !waited) return std::nullopt;
  // The end marker, or when the bytes stopped (a cut connection) a start of it, is no text.
  pos_ = end != std::string_view::npos ? pos_ + kPasteEnd.size() : buffer_.size();
  inPaste_ = false;
  pasted_ = std::move(pasteLine_);
  pasteLine_.clear();
  return TermInput{false, 0, TermInput::Event::Paste};
}

std::size_t KeyReader::DecodeCharacter(const char* at, std::size_t left, bool waited,
                                       long& codePoint) const {
  const auto byte = static_cast<unsigned char>(*at);
  if (byte < 0x80 || charset_.kind != KeyCharset::Kind::Locale) {
    if (byte < 0x80) codePoint = byte;
    else if (charset_.kind == KeyCharset::Kind::SingleByte && charset_.upper[byte - 0x80] != 0)
      codePoint = static_cast<long>(charset_.upper[byte - 0x80]);
    else codePoint = -1;
    return 1;
  }
  std::mbstate_t state{};
  wchar_t wc = 0;
  const std::size_t used = std::mbrtowc(&wc, at, left, &state);
  if (used == static_cast<std::size_t>(-2) && !waited) return 0;  // the rest may come
  if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0) {
    // Not a character of the locale: the byte as it is.
    codePoint = byte;
    return 1;
  }
  codePoint = static_cast<long>(static_cast<std::uint32_t>(wc));
  return used;
}

std::optional<TermInput> KeyReader::Character(bool waited) {
  long cp = -1;
  const std::size_t used = DecodeCharacter(buffer_.data() + pos_, buffer_.size() - pos_, waited, cp);
  if (used == 0) return std::nullopt;
  pos_ += used;
  if (cp < 0) return std::nullopt;  // passed over; Next reads on
  return TermInput{false, static_cast<std::uint32_t>(cp)};
}
