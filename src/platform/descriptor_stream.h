#pragma once
// A stream buffer on a file descriptor, for the command-line commands' standard input and
// output. <iostream>'s own streams would be made at every start of the program, and with them the
// C++ runtime's whole classic locale (some 300 kB of pages); these are made only when a command
// runs. A failed write fails the stream, as std::cout's does.
#include <streambuf>

class DescriptorStreamBuf : public std::streambuf {
 public:
  explicit DescriptorStreamBuf(int fd);
  ~DescriptorStreamBuf() override;
  DescriptorStreamBuf(const DescriptorStreamBuf&) = delete;
  DescriptorStreamBuf& operator=(const DescriptorStreamBuf&) = delete;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;
  int_type underflow() override;

 private:
  bool Drain();

  int fd_;
  char out_[4096];
  char in_[4096];
};
