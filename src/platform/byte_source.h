#pragma once
// Input read a piece at a time, so that a file of any size costs no more memory than its largest
// record: a file, standard input, or bytes already in memory.
#include <cstddef>
#include <string>
#include <string_view>

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `buffer`: how many, 0 at the end, -1 on failure (Failure() says why).
  virtual long Read(char* buffer, size_t size) = 0;
  // The whole size when it is known beforehand (a regular file, bytes in memory), else 0.
  virtual size_t KnownSize() const { return 0; }
  virtual std::string Failure() const { return ""; }
};

class MemoryBytes : public ByteSource {
 public:
  explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}
  long Read(char* buffer, size_t size) override;
  size_t KnownSize() const override { return bytes_.size(); }

 private:
  std::string_view bytes_;
};

// A regular file, or standard input (a pipe, a terminal, a file), read to at most kMaxInputBytes:
// the same cap for both, so that neither can run the machine out of memory or time.
class FileBytes : public ByteSource {
 public:
  static constexpr size_t kMaxInputBytes = 64UL * 1024 * 1024;

  FileBytes() = default;
  ~FileBytes() override;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // False with `error` ("Permission denied", "a folder, not a file", "larger than 64 MB"). A FIFO
  // or a device under a file's name is refused rather than waited on.
  bool Open(const std::string& path, std::string& error);
  void UseStandardInput();

  long Read(char* buffer, size_t size) override;
  size_t KnownSize() const override { return size_; }
  std::string Failure() const override { return failure_; }

 private:
  int fd_ = -1;
  bool own_ = false;
  size_t size_ = 0;
  size_t read_ = 0;
  std::string failure_;
};

// A file written from its start, made when it is not there (a report the user asked for).
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  bool Open(const std::string& path, std::string& error);
  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;
};
