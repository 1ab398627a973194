#pragma once
// Bytes typed at the terminal to its inputs: the sequences the terminal description names (cursor
// and function keys) become key codes, mouse reports (X10 and SGR forms) one event each, a
// bracketed paste one event with its text kept apart, everything else characters of the locale's
// character set. Pure: bytes in, inputs out, so the matching and its waits can be checked without
// a terminal.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/key_decoder.h"

// How bytes beyond ASCII are read.
struct KeyCharset {
  enum class Kind : std::uint8_t {
    Locale,      // the C library's multibyte conversion of the current locale (UTF-8, EUC-JP ...)
    SingleByte,  // one byte a character, by `upper`
    Ascii,       // C/POSIX: such bytes are no characters and type nothing
  };
  Kind kind = Kind::Locale;
  std::array<char32_t, 128> upper{};  // SingleByte: the code point of byte 0x80 + i; 0 for none
};

class KeyReader {
 public:
  // What each named key sends and its key code (KEY_UP, ...); a code of 0 is a key the program
  // has no use for, dropped whole.
  using KeyTable = std::vector<std::pair<std::string, std::uint32_t>>;
  explicit KeyReader(KeyTable keys, KeyCharset charset = {});

  void Feed(const char* bytes, std::size_t size);

  // The next whole input, if there is one. A named key's start, or a character's first bytes,
  // wait for the rest; after the escape delay `waited` takes what is there as it is. Inside a paste
  // `waited` means the bytes stopped: the paste ends as if closed.
  std::optional<TermInput> Next(bool waited = false);

  // Bytes are held that more input could still complete: wait the escape delay (the paste stall
  // inside a paste), then Next(true).
  bool Incomplete() const { return inPaste_ || skippingReport_ || pos_ < buffer_.size(); }
  bool InPaste() const { return inPaste_; }

  // The text of the paste that Next gave last: the characters of its first line (what comes
  // before the first line end, at most kPasteLineBytes bytes of it).
  std::u32string TakePaste();
  static constexpr std::size_t kPasteLineBytes = 512;

 private:
  std::optional<TermInput> Character(bool waited);
  std::optional<TermInput> MouseReport(std::string_view rest, bool waited, bool sgr);
  std::optional<TermInput> PasteBytes(bool waited);
  // One character at `at` by the charset: its length (0: the rest may still come), and the code
  // point, or -1 for bytes that are no character (then skipped).
  std::size_t DecodeCharacter(const char* at, std::size_t left, bool waited, long& codePoint) const;

  KeyTable keys_;
  KeyCharset charset_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool inPaste_ = false;
  bool skippingReport_ = false;  // the rest of a mouse report far too long to be one
  bool lineEnded_ = false;  // the paste's first line is complete; the rest is only passed over
  std::string pasteLine_;
  std::string pasted_;  // the last whole paste's first line
};
