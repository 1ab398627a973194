#include "interchange/input_text.h"

#include <algorithm>
#include <cstring>
#include <istream>

#include "interchange/text_scan.h"
#include "platform/cp437.h"
#include "platform/text_codec.h"

namespace {

constexpr size_t kChunk = 64 * 1024;

// The first CR or LF from `from` (std::string's find_first_of asks memchr once a byte);
// `controls` is set when a control byte comes before it, so that only such lines are looked at
// again.
size_t FindLineEnd(const std::string& text, size_t from, bool& controls) {
  for (size_t i = text_scan::FindControl(text, from); i < text.size(); i = text_scan::FindControl(text, i + 1)) {
    if (text[i] == '\n' || text[i] == '\r') return i;
    controls = true;
  }
  return std::string::npos;
}

}  // namespace

InputLines::InputLines(ByteSource& source, bool keepEightBit) : source_(source), keepEightBit_(keepEightBit) {}

bool InputLines::Fail(int line, std::string message) {
  failed_ = true;
  error_ = {line, std::move(message)};
  ended_ = true;
  return false;
}

void InputLines::DecodeUtf16(std::string_view bytes) {
  carry_.append(bytes);
  size_t i = 0;
  for (; i + 1 < carry_.size(); i += 2) {
    const auto b0 = static_cast<unsigned char>(carry_[i]), b1 = static_cast<unsigned char>(carry_[i + 1]);
    const char32_t unit = utf16_ == 1 ? static_cast<char32_t>(b0 | (b1 << 8)) : static_cast<char32_t>((b0 << 8) | b1);
    if (highSurrogate_ != 0) {
      if (unit < 0xDC00 || unit > 0xDFFF) {
        Fail(0, "damaged UTF-16 text");
        return;
      }
      AppendUtf8(buffer_, 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
      highSurrogate_ = 0;
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      highSurrogate_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      Fail(0, "damaged UTF-16 text");
      return;
    } else {
      AppendUtf8(buffer_, unit);
      if (unit == 0) {  // nothing past a NUL is read, as in 8-bit text
        carry_.clear();
        return;
      }
    }
  }
  carry_.erase(0, i);
}

bool InputLines::Fill() {
  if (ended_) return false;
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  const size_t before = buffer_.size();
  // Text in UTF-8 (or 8 bits) is read straight into the buffer; the buffer's room is made once,
  // for a chunk beside what is left of a line, so that it is not grown twice over.
  std::string& into = utf16_ != 0 ? raw_ : buffer_;
  const size_t at = utf16_ != 0 ? 0 : before;
  if (into.capacity() < at + kChunk) into.reserve(std::max({at + kChunk, 2 * kChunk, 2 * into.capacity()}));
  into.resize(at + kChunk);
  size_t got = 0;
  // The first read takes at least the three bytes a byte-order mark may need.
  do {
    const long n = source_.Read(into.data() + at + got, kChunk - got);
    if (n < 0) {
      into.resize(at);
      return Fail(0, source_.Failure());
    }
    if (n == 0) {
      ended_ = true;
      break;
    }
    got += static_cast<size_t>(n);
  } while (!started_ && got < 3);
  into.resize(at + got);
  if (!started_) {
    started_ = true;
    const std::string_view bytes = buffer_;  // the first read is the buffer's first bytes
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
      utf16_ = bytes[0] == '\xFF' ? 1 : 2;
      remarks_.emplace_back("read as UTF-16");
      raw_.assign(bytes.substr(2));
      buffer_.clear();
    } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
      buffer_.erase(0, 3);
    }
  }
  if (utf16_ != 0) {
    DecodeUtf16(raw_);
    if (failed_) return false;
    if (before == 0 && seen_ == 0 && buffer_.rfind("\xEF\xBB\xBF", 0) == 0) buffer_.erase(0, 3);
    if (ended_ && (!carry_.empty() || highSurrogate_ != 0)) return Fail(0, "damaged UTF-16 text");
  }
  seen_ += buffer_.size() - before;
  // Text files have no NUL: nothing more is read past one, so a binary file costs no memory, and
  // the lines before it are still read, whatever the pieces the input came in.
  if (buffer_.find('\0', before) != std::string::npos) ended_ = true;
  return buffer_.size() > before || !ended_;
}

bool InputLines::CheckControls(std::string_view line) {
  for (const char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 || c == '\t' || c == '\f' || c == 0x1A) continue;
    if (c == 0) return Fail(line_, "a binary file, not text");
    // A few stray control bytes (Outlook's vertical tabs) do not make a text binary.
    if (++controls_ > 8 && static_cast<size_t>(controls_) * 100 > std::max(source_.KnownSize(), seen_))
      return Fail(line_, "a binary file, not text");
  }
  return true;
}

bool InputLines::Next(std::string_view& line) {
  if (failed_) return false;
  if (pendingBlankLines_ > 0) {
    --pendingBlankLines_;
    ++line_;
    line = {};
    lineEnd_ = "\r";
    return true;
  }
  size_t scanFrom = 0;  // from start_: what is known to hold no line end
  size_t end = 0;
  for (;;) {
    end = FindLineEnd(buffer_, start_ + scanFrom, controlsInLine_);
    if (end == std::string::npos) {
      if (ended_) {
        if (start_ >= buffer_.size()) return false;
        end = buffer_.size();  // the last line, without an end
        break;
      }
      scanFrom = buffer_.size() - start_;
    } else if (buffer_[end] == '\r') {
      size_t after = end;
      while (after < buffer_.size() && buffer_[after] == '\r') ++after;
      if (after < buffer_.size() || ended_) break;
      scanFrom = end - start_;  // what follows the CRs decides: read on
    } else {
      break;
    }
    if (scanFrom > kMaxLineBytes) return Fail(line_ + 1, "a line longer than 8 MB");
    if (!Fill() && failed_) return false;
  }
  if (end - start_ > kMaxLineBytes) return Fail(line_ + 1, "a line longer than 8 MB");
  ++line_;
  std::string_view text(buffer_.data() + start_, end - start_);
  if (end == buffer_.size()) {
    lineEnd_ = "";
    start_ = end;
  } else if (buffer_[end] == '\n') {
    lineEnd_ = "\n";
    start_ = end + 1;
  } else {
    size_t after = end;
    while (after < buffer_.size() && buffer_[after] == '\r') ++after;
    if (after < buffer_.size() && buffer_[after] == '\n') {
      lineEnd_ = "\r\n";
      start_ = after + 1;
    } else {
      lineEnd_ = "\r";
      pendingBlankLines_ = static_cast<int>(after - end) - 1;
      start_ = after;
    }
  }
  if (controlsInLine_ && !CheckControls(text)) return false;
  controlsInLine_ = false;
  if (!keepEightBit_ && !text_scan::IsAscii(text) && !IsValidUtf8(text)) {
    if (!ConvertToUtf8(text, "WINDOWS-1252", converted_) && !ConvertToUtf8(text, "ISO-8859-1", converted_))
      return Fail(line_, "text in an unknown character set");
    text = converted_;
    if (std::find(remarks_.begin(), remarks_.end(), "not UTF-8; read as Windows-1252") == remarks_.end())
      remarks_.emplace_back("not UTF-8; read as Windows-1252");
  }
  line = text;
  return true;
}

int InputLines::PeekByte() const {
  if (failed_) return kNoMoreLines;
  if (pendingBlankLines_ > 0) return '\r';
  if (start_ < buffer_.size()) return static_cast<unsigned char>(buffer_[start_]);
  return ended_ ? kNoMoreLines : kNotRead;
}

ContactsRead ReadAllContacts(ContactReader& reader) {
  ContactsRead out;
  Contact c;
  while (reader.Next(c)) out.contacts.push_back(c);
  out.ok = !reader.Failed();
  out.error = reader.Error();
  out.remarks = reader.Remarks();
  if (!out.ok) out.contacts.clear();
  return out;
}

long StreamBytes::Read(char* buffer, size_t size) {
  if (!in_.good()) return 0;
  in_.read(buffer, static_cast<std::streamsize>(size));
  const auto n = static_cast<size_t>(in_.gcount());
  read_ += n;
  if (read_ > FileBytes::kMaxInputBytes) {
    failure_ = "larger than 64 MB";
    return -1;
  }
  return static_cast<long>(n);
}

long PrefixedBytes::Read(char* buffer, size_t size) {
  if (used_ < prefix_.size()) {
    const size_t n = std::min(size, prefix_.size() - used_);
    std::memcpy(buffer, prefix_.data() + used_, n);
    used_ += n;
    return static_cast<long>(n);
  }
  if (!prefix_.empty()) {
    std::string().swap(prefix_);  // its memory back
    used_ = 0;
  }
  return rest_.Read(buffer, size);
}

bool ReadHead(ByteSource& source, size_t size, std::string& head) {
  head.assign(size, '\0');
  size_t got = 0;
  while (got < size) {
    const long n = source.Read(head.data() + got, size - got);
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  head.resize(got);
  return true;
}

InputText PrepareInput(std::string_view bytes, bool keepEightBit) {
  InputText in;
  MemoryBytes source(bytes);
  InputLines lines(source, keepEightBit);
  // The lines joined again with the ends they came with, so that the text is the file's own.
  std::string_view line;
  while (lines.Next(line)) {
    in.text.append(line);
    in.text.append(lines.LineEnd());
  }
  if (lines.Failed()) {
    in.ok = false;
    in.error = lines.Error();
    in.text.clear();
    return in;
  }
  for (const std::string& remark : lines.Remarks()) in.remark = remark;
  return in;
}
