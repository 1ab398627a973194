/*
 * Copies a file's whole content to or from a string in binary mode, so line ends and zero bytes
 * pass unchanged; writing replaces the old content.
 */
#include "support/file_bytes.h"

#include <filesystem>
#include <fstream>
#include <sstream>

std::string ReadFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool FileExists(const std::string& name) { return std::filesystem::exists(name); }
