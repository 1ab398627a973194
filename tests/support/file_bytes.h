#pragma once
// Whole files as bytes, for tests that set up or look at what the program reads and writes.
#include <string>

std::string ReadFileBytes(const std::string& name);  // empty when the file cannot be read
void WriteFileBytes(const std::string& name, const std::string& bytes);
bool FileExists(const std::string& name);
