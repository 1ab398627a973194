/*
 * Buffers reads and writes on a descriptor; destruction drains pending output but leaves the
 * descriptor open.
 */
#include "platform/descriptor_stream.h"

#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

DescriptorStreamBuf::DescriptorStreamBuf(int fd) : fd_(fd) {
  setp(out_, out_ + sizeof out_);
  setg(in_, in_, in_);
}

DescriptorStreamBuf::~DescriptorStreamBuf() { Drain(); }

bool DescriptorStreamBuf::Drain() {
  // What could not be written is dropped, and said so.
  const bool written = WriteFully(fd_, std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())));
  setp(out_, out_ + sizeof out_);
  return written;
}

// Drain has reset the put area by the time c is stored, so c takes its first slot; an eof c only
// flushes.
DescriptorStreamBuf::int_type DescriptorStreamBuf::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int DescriptorStreamBuf::sync() { return Drain() ? 0 : -1; }

DescriptorStreamBuf::int_type DescriptorStreamBuf::underflow() {
  ssize_t n = 0;
  do {
    n = read(fd_, in_, sizeof in_);
  } while (n < 0 && errno == EINTR);
  // End of input and a read error look the same to the reader.
  if (n <= 0) return traits_type::eof();
  setg(in_, in_, in_ + n);
  return traits_type::to_int_type(*gptr());
}
