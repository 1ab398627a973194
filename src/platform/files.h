#pragma once
#include <optional>
#include <string>
#include <string_view>

// File access for the data files. Names are relative to the current directory.
class Files {
 public:
  virtual ~Files() = default;
  virtual bool Exists(const std::string& name) = 0;
  virtual std::optional<std::string> ReadAll(const std::string& name) = 0;
  // Writes a temporary file beside `name`, flushes it to disk and renames it over `name`, so a
  // failure leaves the previous file whole.
  virtual bool WriteAtomic(const std::string& name, std::string_view data) = 0;
  // Appends (creating the file when missing) and flushes.
  virtual bool Append(const std::string& name, std::string_view data) = 0;
  virtual std::string CurrentDir() = 0;
  virtual bool ChangeDir(const std::string& dir) = 0;
};

class DiskFiles : public Files {
 public:
  bool Exists(const std::string& name) override;
  std::optional<std::string> ReadAll(const std::string& name) override;
  bool WriteAtomic(const std::string& name, std::string_view data) override;
  bool Append(const std::string& name, std::string_view data) override;
  std::string CurrentDir() override;
  bool ChangeDir(const std::string& dir) override;
};
