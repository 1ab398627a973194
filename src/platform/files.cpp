#include "platform/files.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

// Interim file access; replaced by the full implementation.
bool DiskFiles::Exists(const std::string& name) { return std::filesystem::exists(name); }
std::optional<std::string> DiskFiles::ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
bool DiskFiles::WriteAtomic(const std::string& name, std::string_view data) {
  const std::string tmp = name + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) return false;
  }
  return std::rename(tmp.c_str(), name.c_str()) == 0;
}
bool DiskFiles::Append(const std::string& name, std::string_view data) {
  std::ofstream out(name, std::ios::binary | std::ios::app);
  if (!out) return false;
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}
std::string DiskFiles::CurrentDir() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? "" : p.string();
}
bool DiskFiles::ChangeDir(const std::string& dir) { return chdir(dir.c_str()) == 0; }
