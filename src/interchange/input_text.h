#pragma once
// The first look at an input file: byte-order marks, UTF-16, binary files, other 8-bit sets.
#include <string>
#include <string_view>

#include "interchange/contact.h"

struct InputText {
  std::string text;  // UTF-8, unless `keepEightBit` asked to leave it as it came
  bool ok = true;
  ReadError error;
  std::string remark;  // set when the text was converted from another set
};

// Drops a UTF-8 byte-order mark and converts UTF-16 that has one. A NUL or a run of control
// bytes makes it a binary file (an error naming its line). Text that is not UTF-8 is read as
// Windows-1252 unless `keepEightBit` (vCard 2.1 names its set per property).
InputText PrepareInput(std::string_view bytes, bool keepEightBit);

// PrepareInput for a reader whose result has ok, error and remarks: false, with the error in
// `result`, when the bytes are no text to read.
template <class Result>
bool PrepareReaderInput(std::string_view bytes, bool keepEightBit, Result& result, InputText& input) {
  input = PrepareInput(bytes, keepEightBit);
  if (!input.ok) {
    result.ok = false;
    result.error = input.error;
    return false;
  }
  if (!input.remark.empty()) result.remarks.push_back(input.remark);
  return true;
}

// The 1-based line of byte `offset`.
int LineOfOffset(std::string_view text, size_t offset);
