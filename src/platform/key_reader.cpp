#include "platform/key_reader.h"

#include <cwchar>
#include <string_view>

KeyReader::KeyReader(KeyTable keys) : keys_(std::move(keys)) {
  std::erase_if(keys_, [](const auto& k) { return k.first.empty(); });
}

void KeyReader::Feed(const char* bytes, std::size_t size) {
  if (pos_ == buffer_.size()) {
    buffer_.clear();
    pos_ = 0;
  }
  buffer_.append(bytes, size);
}

std::optional<TermInput> KeyReader::Next(bool waited) {
  while (pos_ < buffer_.size()) {
    const std::string_view rest(buffer_.data() + pos_, buffer_.size() - pos_);
    // The longest named key the input starts with; the input may also still grow into a longer.
    std::size_t length = 0;
    std::uint32_t code = 0;
    bool mayGrow = false;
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
    if (length == 0) return Character(waited);
    pos_ += length;
    if (code != 0) return TermInput{true, code};
  }
  return std::nullopt;
}

std::optional<TermInput> KeyReader::Character(bool waited) {
  const char* at = buffer_.data() + pos_;
  const std::size_t left = buffer_.size() - pos_;
  std::mbstate_t state{};
  wchar_t wc = 0;
  std::size_t used = std::mbrtowc(&wc, at, left, &state);
  if (used == static_cast<std::size_t>(-2) && !waited) return std::nullopt;  // the rest may come
  if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0) {
    // Not a character of the locale (or a NUL): the byte as it is.
    used = 1;
    wc = static_cast<wchar_t>(static_cast<unsigned char>(*at));
  }
  pos_ += used;
  return TermInput{false, static_cast<std::uint32_t>(wc)};
}
