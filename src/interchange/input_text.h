#pragma once
// The first look at an input file: byte-order marks, UTF-16, binary files, other 8-bit sets, and
// its lines as an editor counts them. Read a piece at a time, for files of any size.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"
#include "platform/byte_source.h"

// The lines of a text. A line ends at LF, CR LF, or CR alone (old Macintosh files); CRs before
// an LF belong to that one line end (some phones write CR CR LF), so the numbers are an editor's.
// A UTF-8 byte-order mark is dropped and UTF-16 with one converted. A NUL or a run of control
// bytes makes it a binary file (an error naming its line). A line that is not UTF-8 is read as
// Windows-1252 unless `keepEightBit` (vCard 2.1 names its set per property).
class InputLines {
 public:
  // Longer lines are damage: no field of a phonebook needs them, and they would take the memory.
  static constexpr size_t kMaxLineBytes = 8UL * 1024 * 1024;

  InputLines(ByteSource& source, bool keepEightBit);

  // The next line without its end; the view lasts until the next call. False at the end of the
  // text, and at damage (Failed()).
  bool Next(std::string_view& line);
  // The 1-based number of the line last given.
  int Line() const { return line_; }
  // The first byte of the next line when it has been read already (a line end for an empty
  // one), kNoMoreLines after the last line, kNotRead when telling takes more input. The line
  // last given stays where it is meanwhile.
  static constexpr int kNoMoreLines = -2, kNotRead = -1;
  int PeekByte() const;
  // How the line last given ended: "\n", "\r\n" (also for CR CR LF), "\r", or "" at the end.
  std::string_view LineEnd() const { return lineEnd_; }
  bool Failed() const { return failed_; }
  const ReadError& Error() const { return error_; }
  // Remarks that are not errors ("read as UTF-16", "not UTF-8; read as Windows-1252").
  const std::vector<std::string>& Remarks() const { return remarks_; }

 private:
  bool Fill();  // more text into the buffer; false at the end or on failure
  bool Fail(int line, std::string message);
  void DecodeUtf16(std::string_view bytes);
  bool CheckControls(std::string_view line);

  ByteSource& source_;
  bool keepEightBit_;
  std::string buffer_;   // text (UTF-8 or 8-bit) not yet given out, from `start_`
  size_t start_ = 0;
  std::string raw_;      // bytes as read
  std::string carry_;    // UTF-16 bytes of an unfinished character
  bool started_ = false;
  bool ended_ = false;
  int utf16_ = 0;        // 0: not UTF-16; 1: little-endian; 2: big-endian
  char32_t highSurrogate_ = 0;
  int line_ = 0;
  int pendingBlankLines_ = 0;  // lone CRs in a row: blank lines still to give
  std::string_view lineEnd_;
  size_t seen_ = 0;      // text bytes taken in so far
  int controls_ = 0;
  bool controlsInLine_ = false;  // the line being read has a control byte
  std::string converted_;  // a line read as Windows-1252
  bool failed_ = false;
  ReadError error_;
  std::vector<std::string> remarks_;
};

// A stream (standard input) as bytes, to the same cap as a file.
class StreamBytes : public ByteSource {
 public:
  explicit StreamBytes(std::istream& in) : in_(in) {}
  long Read(char* buffer, size_t size) override;
  std::string Failure() const override { return failure_; }

 private:
  std::istream& in_;
  size_t read_ = 0;
  std::string failure_;
};

// The bytes already looked at (to tell the format), then the rest of the source.
class PrefixedBytes : public ByteSource {
 public:
  PrefixedBytes(std::string prefix, ByteSource& rest) : prefix_(std::move(prefix)), rest_(rest) {}
  long Read(char* buffer, size_t size) override;
  size_t KnownSize() const override { return rest_.KnownSize(); }
  std::string Failure() const override { return rest_.Failure(); }

 private:
  std::string prefix_;
  size_t used_ = 0;
  ByteSource& rest_;
};

// Up to `size` first bytes of a source, for telling its format; false (Failure()) when it fails.
bool ReadHead(ByteSource& source, size_t size, std::string& head);

// All of a text at once, for a reader that keeps a card's bytes as they came (the card model):
// a UTF-8 byte-order mark dropped, UTF-16 converted, a binary file refused. Text that is not
// UTF-8 is read as Windows-1252 unless `keepEightBit`.
struct InputText {
  std::string text;
  bool ok = true;
  ReadError error;
  std::string remark;  // set when the text was converted from another set
};
InputText PrepareInput(std::string_view bytes, bool keepEightBit);
