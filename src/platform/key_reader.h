#pragma once
// Bytes typed at the terminal to its keys: the sequences the terminal description names (cursor
// and function keys) become key codes, everything else characters of the locale's encoding. Pure:
// bytes in, inputs out, so the matching and its waits can be checked without a terminal.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_decoder.h"

class KeyReader {
 public:
  // What each named key sends and its key code (KEY_UP, ...); a code of 0 is a key the program
  // has no use for, dropped whole.
  using KeyTable = std::vector<std::pair<std::string, std::uint32_t>>;
  explicit KeyReader(KeyTable keys);

  void Feed(const char* bytes, std::size_t size);

  // The next whole input, if there is one. A named key's start, or a character's first bytes,
  // wait for the rest; after the escape delay `waited` takes what is there as it is.
  std::optional<TermInput> Next(bool waited = false);

  // Bytes are held that more input could still complete: wait the escape delay, then Next(true).
  bool Incomplete() const { return pos_ < buffer_.size(); }

 private:
  std::optional<TermInput> Character(bool waited);
  KeyTable keys_;
  std::string buffer_;
  std::size_t pos_ = 0;
};
